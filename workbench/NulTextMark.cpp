/*
 * Detects the NUL-mark column of SQLite results and turns its values into refusal messages. For
 * SQLite, the constructor checks whether the last column is named kNulMarkName; if so, that column
 * is excluded from shown_, which then also indexes it. A result without the mark sets
 * unmarkedSqlite_, for which Refusal returns a message.
 */
#include "NulTextMark.h"

#include "BlockFetch.h"

#include <sqlext.h>

#include <charconv>

TNulTextMark::TNulTextMark(SQLHSTMT statement, SQLSMALLINT columnCount, const std::string& dbmsName)
    : shown_(columnCount) {
  if (dbmsName != "SQLite" || columnCount <= 0) return;
  char name[sizeof kNulMarkName + 1] = {};
  SQLSMALLINT length = 0;
  SQLColAttribute(statement, SQLUSMALLINT(columnCount), SQL_DESC_NAME, name, sizeof name, &length, nullptr);
  marked_ = std::string_view(name) == kNulMarkName;
  unmarkedSqlite_ = !marked_;
  // shown_ is now columnCount - 1, the 0-based index of the mark column.
  if (marked_) --shown_;
}

std::string TNulTextMark::Refusal(const std::vector<std::string>& names) const {
  if (!unmarkedSqlite_ || names.empty()) return {};
  return "Column " + names.front() +
         ": the SQLite driver ends a text at its first NUL character and gives no sign of it, and this "
         "statement cannot be read inside a query that finds such a text, so no value of it is written. "
         "Read the values with a query (SELECT ...) to write them.";
}

std::string TNulTextMark::RowRefusal(long row, std::string_view mark, const std::vector<std::string>& names) {
  std::size_t column = 0;
  // The mark holds a 1-based column number. Mark "2" with names {a, b} gives "b"; unparsable "x"
  // leaves column 0, so "x" is shown.
  std::from_chars(mark.data(), mark.data() + mark.size(), column);
  const std::string name = column >= 1 && column <= names.size() ? names[column - 1] : std::string(mark);
  return "Row " + std::to_string(row) + ", column " + name +
         ": the text holds a NUL character, and the SQLite driver gives it cut there, so it is not "
         "written. Select the column as a blob (CAST(" + name + " AS BLOB)) to write it as its hexadecimal literal.";
}

std::string TNulTextMark::RowRefusal(const TBlockFetch& block, SQLULEN row, long number,
                                     const std::vector<std::string>& names) const {
  // An empty string means the row holds no cut text.
  if (!marked_ || block.IsNull(row, shown_)) return {};
  return RowRefusal(number, block.Value(row, shown_), names);
}
