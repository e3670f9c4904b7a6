/*
 * Decides, per result column, how the driver's text of each value is made exact. The constructor
 * reads the column's concise ODBC type once and picks a kind from that type and the DBMS name.
 * ApplyRule then rewrites or refuses each value by that kind. Refusal gives the message for a
 * whole column and NotTheValueText the message for one row. DriverKnowsDisplaySize tells whether a
 * PostgreSQL column's reported display size can be used.
 */
#include "ExactValueText.h"

#include "DriverValueTexts.h"
#include "TodbcExecute.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>

namespace {

bool IsPostgres(const std::string& dbmsName) { return dbmsName == "PostgreSQL"; }
// SQLite keeps whatever a column is given: its driver's text of a BOOLEAN is what was stored.
bool IsSqlite(const std::string& dbmsName) { return dbmsName == "SQLite"; }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

TExactValueText::TExactValueText(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName) {
  SQLLEN type = 0;
  // The result of the call is not checked: if it fails, type stays 0, matches none of the tests
  // below, and the column keeps AsGiven.
  SQLColAttribute(statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
  // BIT is tested first and applies to every DBMS except SQLite, so a BIT column never reaches the
  // PostgreSQL or double tests.
  if (type == SQL_BIT && !IsSqlite(dbmsName)) kind_ = Kind::BitByte;
  else if (IsPostgres(dbmsName) && (type == SQL_TYPE_DATE || type == SQL_DATE)) kind_ = Kind::PostgresDate;
  else if (IsPostgres(dbmsName) && (type == SQL_TYPE_TIMESTAMP || type == SQL_TIMESTAMP)) kind_ = Kind::PostgresTimestamp;
  else if (IsPostgres(dbmsName) && type == SQL_GUID) kind_ = Kind::PostgresUuid;
  else if (RoundsDoubles(dbmsName) && (type == SQL_FLOAT || type == SQL_REAL || type == SQL_DOUBLE)) kind_ = Kind::SqliteDouble;
}

bool TExactValueText::ApplyRule(std::string_view& value, std::string& scratch, std::string& reason) const {
  switch (kind_) {
    case Kind::BitByte:
      // Only the single bytes 0 and 1 are rewritten, and any other text passes unchanged. The
      // explicit length of 1 is needed because a plain "\0" literal would make an empty view.
      if (value == std::string_view("\0", 1)) value = "0";
      else if (value == "\x01") value = "1";
      return true;
    case Kind::PostgresDate:
      reason = "the PostgreSQL driver gives a date without its era and with four year digits";
      // Every value of a date column is refused, with the same reason that Refusal states for the
      // whole column.
      return false;
    case Kind::PostgresTimestamp:
      if (HasZeroMonthOrDay(value))
        reason = "the PostgreSQL driver gives a month or day 00 for a timestamp beyond the year 9999";
      else if (value == "9999-12-31 23:59:59")
        reason = "the PostgreSQL driver gives infinity as this timestamp";
      else if (value.substr(0, 5) == "9999-" && EndsWith(value, " BC"))
        reason = "the PostgreSQL driver gives -infinity as this timestamp";
      // reason is only set in the branches above, so the result is true exactly when no case
      // matched; the caller's reason must therefore come in empty.
      return reason.empty();
    case Kind::PostgresUuid:
      // The lower-cased copy is built in scratch so that value, a view, can point at it after the
      // call returns; scratch must outlive every use of value.
      scratch.assign(value);
      std::transform(scratch.begin(), scratch.end(), scratch.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      value = scratch;
      return true;
    case Kind::SqliteDouble:
      if (RoundsBeyondDoubles(value))
        reason = "the SQLite driver rounds a double to 15 significant digits, this one beyond the largest double";
      return reason.empty();
    case Kind::AsGiven: break;
  }
  return true;
}

std::string TExactValueText::Refusal(const std::string& name) const {
  // Only the date kind refuses a whole column; every other kind returns an empty text.
  if (kind_ != Kind::PostgresDate) return {};
  return "Column " + name + ": the PostgreSQL driver gives a date without its era and with four year digits, "
         "so a date BC would be written as the same date AD; no value of it is written. Select the column as "
         "text (CAST(" + name + " AS text)) to write it.";
}

std::string NotTheValueText(long row, const std::string& column, std::string_view value, const std::string& reason) {
  return "Row " + std::to_string(row) + ", column " + column + ": the driver gives \"" + std::string(value) +
         "\", which is not the value: " + reason + ". Select the column as text (CAST(" + column +
         " AS text)) to write it.";
}

bool DriverKnowsDisplaySize(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName) {
  if (!IsPostgres(dbmsName)) return true;
  // The buffer is zeroed so that a failed call leaves an empty name, which counts as a display
  // size that cannot be used.
  char name[64] = {};
  SQLSMALLINT length = 0;
  SQLColAttribute(statement, column, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr);
  const std::string_view typeName(name);
  return !typeName.empty() && typeName != "unknown";
}
