#pragma once
// What the lean loops do on SQLite to write what the program writes: its driver ends a text at
// its first NUL and gives no sign of it, so a query runs inside one that adds a last column naming
// the first column whose text holds a NUL (the same SQL text the program builds), and such a row
// is refused by its row and column instead of written cut.
#include <sql.h>

#include <string>
#include <vector>

// A buffer that holds the mark's value, a column's number, as text.
inline constexpr SQLLEN kNulMarkBytes = 8;

struct TLeanNulMark {
  // The data source is SQLite: a result without the mark may hold a cut text in any column.
  bool Sqlite = false;
  // The result ends in the mark column.
  bool Marked = false;
  // The result's columns without the mark.
  SQLSMALLINT Shown = 0;
};

// Runs `select` on `statement` of `connection` as the program's text paths run it: on SQLite
// inside the marking query where that prepares, else as it is. Ends the process when it fails.
TLeanNulMark ExecuteWithNulMark(SQLHDBC connection, SQLHSTMT statement, const std::string& select);

// The program's line for a SQLite result without the mark, its first column named `firstName`.
std::string UnmarkedSqliteRefusal(const std::string& firstName);

// The program's line for row `row` whose mark is `mark` (a column's number from 1), the columns
// named `names`.
std::string NulTextRowRefusal(long row, const char* mark, const std::vector<std::string>& names);
