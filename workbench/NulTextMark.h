#pragma once
// TNulTextMark: how a SQLite result tells the text paths which text holds a NUL. The SQLite
// driver ends a text at its first NUL and gives no sign of it, as text or as bytes, so a query is
// read inside one that adds a last column, named kNulMarkName, holding the number of the first
// column whose text holds a NUL (NULL where none does; RunForExactText). A text file holds no
// NUL: a path refuses such a row by its row and column instead of writing the text cut. A SQLite
// result read without the mark (a statement that cannot be read inside a query) may hold such a
// text in any column, so the paths that write text refuse it before its first row.
#include <sql.h>

#include <string>
#include <string_view>
#include <vector>

class TBlockFetch;

inline constexpr char kNulMarkName[] = "(first text with a NUL)";
// A buffer that holds the mark's value, a column's number, as text.
inline constexpr SQLLEN kNulMarkBytes = 8;

class TNulTextMark {
 public:
  TNulTextMark() = default;
  // The mark of `statement`'s current result of `columnCount` columns, whose DBMS is `dbmsName`.
  TNulTextMark(SQLHSTMT statement, SQLSMALLINT columnCount, const std::string& dbmsName);

  // The result's columns without the mark: the ones a path shows.
  SQLSMALLINT Shown() const { return shown_; }
  // Whether the result ends in the mark (it is then column Shown(), from 0).
  bool Marked() const { return marked_; }
  // Why no value of the result is written, for its columns `names`: a SQLite result without the
  // mark; empty where its values may be written.
  std::string Refusal(const std::vector<std::string>& names) const;
  // The line row `row` fails with where the mark's value is `mark` (a column's number from 1), for
  // the columns `names`.
  static std::string RowRefusal(long row, std::string_view mark, const std::vector<std::string>& names);
  // The line row `number`, row `row` of `block`, fails with; empty where no text of it holds a NUL.
  std::string RowRefusal(const TBlockFetch& block, SQLULEN row, long number, const std::vector<std::string>& names) const;

 private:
  SQLSMALLINT shown_ = 0;
  bool marked_ = false;
  bool unmarkedSqlite_ = false;
};
