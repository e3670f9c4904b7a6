#pragma once
// What a transfer's target would keep of a value other than the value itself, without an error:
// SQLite keeps NaN as NULL and a double -0 as 0, a number written into a column of numeric
// affinity as a double when it is not a 64-bit integer, and its driver ends a text at a NUL (a
// double goes into its column of text affinity as text: it would keep 15 digits); MariaDB keeps a double
// -0 as 0, and both server families round a number to the fraction digits of an exact column and
// to single precision in a single-precision one; PostgreSQL holds no NUL in a text, nor in bytes
// written into a text column (a numeric(28,6) column is taken for one of any scale: its driver
// describes that one so).
// Each rule is chosen once per column; a value is then checked before its row is written.
#include "DBCatalog.h"

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TDereviDB;
struct TDBError;

struct TTargetRule {
  bool NoNaN = false;
  bool NoNegativeZero = false;
  int MaxFractionDigits = -1;  // -1: any
  bool SqliteNumber = false;   // a text number becomes an integer or a double
  bool SqliteDouble = false;   // ... a double always (REAL affinity)
  bool SinglePrecision = false;  // a number becomes the nearest single-precision one
  std::string NulTextProblem;   // why a text with a NUL cannot go; empty: it can
  std::string NulBytesProblem;  // why bytes with a NUL cannot go; empty: they can
  bool Any() const {
    return NoNaN || NoNegativeZero || MaxFractionDigits >= 0 || SqliteNumber || SinglePrecision ||
           !NulTextProblem.empty() || !NulBytesProblem.empty();
  }
};

bool IsBinaryType(std::int16_t sqlType);
bool IsApproximateCType(std::int16_t cType);

// Whether `target`, a column of the DBMS `dbmsName`, keeps a double written into it as its text
// of 15 significant digits (a SQLite column of text affinity), which may read as another double:
// a double goes there as ApproximateText.
bool KeepsDoublesAsShortText(const std::string& dbmsName, const TDBFields& target);

// The shortest text that reads as the same number as `cType` data (SQL_C_DOUBLE or SQL_C_FLOAT).
std::string ApproximateText(std::int16_t cType, const char* data);

// The rule of `target`'s column (a column of the DBMS `dbmsName`) for values written as `cType`.
TTargetRule TargetRuleOf(const std::string& dbmsName, const TDBFields& target, std::int16_t cType);

// Puts a MySQL-family target's session in strict mode: out of it the server keeps a value it
// cannot hold cut or converted, with a warning its driver does not pass on; in it the server
// refuses the row. False where the session refused the mode; other servers refuse such a value.
bool MakeTargetStrict(TDereviDB& target);

// The warning with which the last call on `statement`, an INSERT that succeeded with info, says the
// target kept a value cut or converted (01004, 01S07, 22001, 22003, or MariaDB's "Data
// truncated"): its state and message; none for any other warning. Such a row is failed, naming it.
std::optional<TDBError> ValueChangeWarning(SQLHSTMT statement);

// Why the target would keep the value (`cType` data of `length` bytes) changed; empty when it
// keeps it whole.
std::string TargetChange(const TTargetRule& rule, std::int16_t cType, const char* data, SQLLEN length);
