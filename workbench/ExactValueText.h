#pragma once
// TExactValueText: the rule by which the paths that write values as text (the text export, the
// batch output and the query window's text, HTML pages, test data from a table) get a column's
// value exactly from its driver's text. Most kinds are exact as the driver gives them; for the
// rest the rule either restores the server's own text (a PostgreSQL uuid is upper-cased by its
// driver) or the value's plain form (MariaDB's BIT(1) comes as a raw byte), or it names the
// driver's text as not the value where the driver gives a stand-in (a PostgreSQL date it cannot
// convert, infinity as a real timestamp, a SQLite double rounded beyond the largest one).
#include <sql.h>

#include <string>
#include <string_view>

class TExactValueText {
 public:
  enum class Kind : unsigned char {
    AsGiven,
    BitByte,            // SQL_BIT: the raw byte 0 or 1 (MariaDB's driver) as "0" or "1"
    PostgresDate,       // the driver's date has a four-digit year and no era: refused
    PostgresTimestamp,  // and infinity comes as 9999-12-31 23:59:59
    PostgresUuid,       // upper-cased by the driver; the server writes lower case
    SqliteDouble,       // 15 significant digits: the largest round beyond any double
  };

  TExactValueText() = default;
  // The rule of `column` (from 1) of `statement`'s result, whose DBMS is `dbmsName`.
  TExactValueText(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName);

  // Why no value of the column is sure to be its driver's text (the PostgreSQL driver gives a date
  // BC as the same date AD), for the column `name`; empty where values are.
  std::string Refusal(const std::string& name) const;
  // Whether the driver's text of every value is the value.
  bool GivesValuesAsTheyAre() const { return kind_ == Kind::AsGiven; }
  // Puts the exact text of the driver's non-NULL text `value` into `value` (in `scratch` where it
  // differs); false when the driver's text is not the value, `reason` then saying why.
  bool Apply(std::string_view& value, std::string& scratch, std::string& reason) const {
    return kind_ == Kind::AsGiven || ApplyRule(value, scratch, reason);
  }

 private:
  bool ApplyRule(std::string_view& value, std::string& scratch, std::string& reason) const;
  Kind kind_ = Kind::AsGiven;
};

// "Row 3, column day: the driver gives \"0000-00-00\", which is not the value: <reason>. Select
// the column as text (CAST(day AS text)) to write it." The line a path fails a row with.
std::string NotTheValueText(long row, const std::string& column, std::string_view value, const std::string& reason);

// Whether the column's display size measures its values: the PostgreSQL driver reports a type it
// has no name for (bit, timetz, interval) with a size that does not (4 for bit(8)).
bool DriverKnowsDisplaySize(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName);
