#pragma once
// What a transfer's target would keep of a value other than the value itself, without an error:
// SQLite keeps NaN as NULL and a double -0 as 0, a number written into a column of numeric
// affinity as a double when it is not a 64-bit integer, a double written into a column of text
// affinity as its text of 15 digits, and its driver ends a text at a NUL; MariaDB keeps a double
// -0 as 0, and both server families round a number to the fraction digits of an exact column and
// to single precision in a single-precision one; PostgreSQL holds no NUL in a text, nor in bytes
// written into a text column (a numeric(28,6) column is taken for one of any scale: its driver
// describes that one so).
// Each rule is chosen once per column; a value is then checked before its row is written.
#include "DBCatalog.h"

#include <sql.h>

#include <cstdint>
#include <string>
#include <string_view>

class TDereviDB;

struct TTargetRule {
  bool NoNaN = false;
  bool NoNegativeZero = false;
  int MaxFractionDigits = -1;  // -1: any
  bool SqliteNumber = false;   // a text number becomes an integer or a double
  bool SqliteDouble = false;   // ... a double always (REAL affinity)
  bool SqliteText = false;     // a double becomes its text of 15 significant digits
  bool SinglePrecision = false;  // a number becomes the nearest single-precision one
  std::string NulProblem;      // why a text or bytes with a NUL cannot go; empty: they can
  bool Any() const {
    return NoNaN || NoNegativeZero || MaxFractionDigits >= 0 || SqliteNumber || SqliteText || SinglePrecision ||
           !NulProblem.empty();
  }
};

bool IsBinaryType(std::int16_t sqlType);

// The rule of `target`'s column (a column of the DBMS `dbmsName`) for values written as `cType`.
TTargetRule TargetRuleOf(const std::string& dbmsName, const TDBFields& target, std::int16_t cType);

// Puts a MySQL-family target's session in strict mode: out of it the server keeps a value it
// cannot hold cut or converted, with a warning its driver does not pass on; in it the server
// refuses the row. False where the session refused the mode; other servers refuse such a value.
bool MakeTargetStrict(TDereviDB& target);

// Why the target would keep the value (`cType` data of `length` bytes) changed; empty when it
// keeps it whole.
std::string TargetChange(const TTargetRule& rule, std::int16_t cType, const char* data, SQLLEN length);
