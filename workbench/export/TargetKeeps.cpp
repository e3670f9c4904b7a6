/*
 * Decides, for each target column, which changes a written value could undergo, and checks each
 * value against that rule. TargetRuleOf sorts the server by its DBMS name and the column by its
 * SQL type or, on SQLite, by the affinity of its declared type, then fills a TTargetRule.
 * TargetChange reads a value as the C type it is bound with, runs only the checks the rule turns
 * on, and returns the first reason it finds. Decimal texts are compared through TDecimal, a
 * normalised digit string with an exponent, so "1.50" and "15e-1" count as one number.
 * ValueChangeWarning and MakeTargetStrict deal with the changes the server itself reports after an
 * INSERT.
 */
#include "TargetKeeps.h"

#include "Glob.h"
#include "SourceRoutes.h"
#include "SqlScan.h"
#include "Todbc.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

enum class TTargetServer { Sqlite, Postgres, Mariadb, Other };

// Only the exact names "SQLite" and "PostgreSQL" match those servers. Any name holding "mariadb"
// or "mysql", in any case, is the MySQL family, and every other name is Other.
TTargetServer ServerOf(const std::string& dbmsName) {
  if (dbmsName == "SQLite") return TTargetServer::Sqlite;
  if (dbmsName == "PostgreSQL") return TTargetServer::Postgres;
  std::string name = dbmsName;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name.find("mariadb") != std::string::npos || name.find("mysql") != std::string::npos
             ? TTargetServer::Mariadb
             : TTargetServer::Other;
}

// Takes `text` by value so it can upper-case a copy, which means `word` must be given in upper
// case.
bool Contains(std::string text, const char* word) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text.find(word) != std::string::npos;
}

enum class TAffinity { Integer, Text, Blob, Real, Numeric };

// SQLite's affinity of a declared type, by its own rules in their order.
TAffinity AffinityOf(const std::string& declared) {
  // The order settles overlaps: "FLOATING POINT" holds INT and so is Integer, and a blank or empty
  // type is Blob.
  if (Contains(declared, "INT")) return TAffinity::Integer;
  if (Contains(declared, "CHAR") || Contains(declared, "CLOB") || Contains(declared, "TEXT")) return TAffinity::Text;
  if (Contains(declared, "BLOB") || declared.find_first_not_of(' ') == std::string::npos) return TAffinity::Blob;
  if (Contains(declared, "REAL") || Contains(declared, "FLOA") || Contains(declared, "DOUB")) return TAffinity::Real;
  return TAffinity::Numeric;
}

bool IsExactNumberType(std::int16_t sqlType) {
  return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL || sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT ||
         sqlType == SQL_INTEGER || sqlType == SQL_BIGINT;
}

bool IsDecimalType(std::int16_t sqlType) { return sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL; }


// A plain decimal number: its value is 0.Digits x 10^Exponent, Digits without leading or trailing
// zeros (none: zero).
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  long Exponent = 0;
  // Zeros compare equal whatever their sign or exponent, so -0 matches 0; any other two numbers
  // need the same sign, digits and exponent.
  bool operator==(const TDecimal& other) const {
    return Digits == other.Digits && (Digits.empty() || (Negative == other.Negative && Exponent == other.Exponent));
  }
};

// Where a plain decimal number's significant digits lie in its text: scanned without copying
// them, as the fraction check of every value to an exact column does.
struct TDecimalScan {
  bool Negative = false;
  std::string_view Mantissa;  // the digits and any point
  long FirstSignificant = 0;  // the first non-zero digit's place among the digits
  long Significant = 0;       // digits from it to the last non-zero one; 0: the number is zero
  long Exponent = 0;          // the value is 0.(those digits) x 10^Exponent
};

// Trims blanks, then takes an optional sign, digits with at most one point, and an optional
// exponent. Anything left over, or no digit at all (".", "-"), gives nullopt. Example:
// "-0012.3400e1" has 8 digits, the point after 4, the first non-zero digit at 2 and the last at 5,
// so Significant is 4 and Exponent is 4 + 1 - 2 = 3: 0.1234 x 10^3, that is -123.4.
std::optional<TDecimalScan> ScanDecimal(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  TDecimalScan scan;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) scan.Negative = text[at++] == '-';
  const std::size_t mantissaStart = at;
  long digits = 0, pointAt = -1, firstNonZero = -1, lastNonZero = -1;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      if (c != '0') {
        if (firstNonZero < 0) firstNonZero = digits;
        lastNonZero = digits;
      }
      ++digits;
    } else if (c == '.' && pointAt < 0) {
      pointAt = digits;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  scan.Mantissa = text.substr(mantissaStart, at - mantissaStart);
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    const char* begin = text.data() + at + 1;
    // from_chars accepts a leading '-' but not '+', while ShortestText writes exponents such as
    // "1e+20".
    if (begin < text.data() + text.size() && *begin == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), exponent);
    if (error != std::errc() || end == begin) return std::nullopt;
    at = std::size_t(end - text.data());
  }
  // A second point or any other stray character ends the loop above and is refused here.
  if (at != text.size()) return std::nullopt;
  // A zero leaves Significant and Exponent at 0.
  if (firstNonZero >= 0) {
    scan.FirstSignificant = firstNonZero;
    scan.Significant = lastNonZero - firstNonZero + 1;
    scan.Exponent = (pointAt < 0 ? digits : pointAt) + exponent - firstNonZero;
  }
  return scan;
}

// A zero has none, whatever zeros its text shows.
int FractionDigitsOf(long significant, long exponent) { return int(std::max(0L, significant - exponent)); }

// Copies only the significant digits and skips the point, so "0012.3400" gives Digits "1234" with
// Exponent 2.
std::optional<TDecimal> ParseDecimal(std::string_view text) {
  const std::optional<TDecimalScan> scan = ScanDecimal(text);
  if (!scan) return std::nullopt;
  TDecimal number;
  number.Negative = scan->Negative;
  number.Exponent = scan->Exponent;
  long place = 0;
  for (const char c : scan->Mantissa) {
    if (c == '.') continue;
    if (place >= scan->FirstSignificant && place < scan->FirstSignificant + scan->Significant) number.Digits += c;
    ++place;
  }
  return number;
}

int FractionDigitsOf(const TDecimal& number) { return FractionDigitsOf(long(number.Digits.size()), number.Exponent); }

// An integer of up to 18 digits always fits. One of 19 digits is compared as text against the
// limit, which orders digit strings of equal length as numbers, and the negative limit is one
// larger.
bool FitsInt64(const TDecimal& number) {
  if (FractionDigitsOf(number) > 0) return false;
  if (number.Digits.empty()) return true;
  if (number.Exponent > 19) return false;
  // With no fraction, Exponent is at least the digit count: digits "12" with Exponent 4 are padded
  // to "1200".
  std::string integer = number.Digits + std::string(std::size_t(number.Exponent) - number.Digits.size(), '0');
  const char* largest = number.Negative ? "9223372036854775808" : "9223372036854775807";
  return integer.size() < 19 || integer <= largest;
}

// to_chars without a format gives the shortest text that reads back as the same value; an error
// gives an empty string.
template <typename T>
std::string ShortestText(T value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, error == std::errc() ? end : text);
}

// Why SQLite keeps a text written into a column of numeric affinity other than it is: it keeps a
// 64-bit integer as one (but under REAL affinity), any other number as the nearest double.
std::string SqliteNumberChange(const TTargetRule& rule, std::string_view text) {
  const std::optional<TDecimal> number = ParseDecimal(text);
  // Text that is not a plain number is left alone, and outside REAL affinity an integer that fits
  // in 64 bits is kept as an integer.
  if (!number || (!rule.SqliteDouble && FitsInt64(*number))) return {};
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  const std::string kept = ShortestText(value);
  // SQLite reads the text of a subnormal double as another one.
  if (value != 0 && std::fabs(value) < std::numeric_limits<double>::min())
    return "is a subnormal double, whose text the target reads as another double";
  // The kept double's shortest text must be the same number. "0.1" passes,
  // "0.10000000000000000001" becomes 0.1 and fails, and an overflow to infinity always fails.
  if (std::isfinite(value) && ParseDecimal(kept) == number) return {};
  return "is a number that the target's column keeps as the double " + kept;
}

// memcpy reads the bound buffer whatever its alignment, and a float widens to a double exactly.
double ApproximateValue(std::int16_t cType, const char* data) {
  if (cType == SQL_C_FLOAT) {
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
  }
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The kept number as a double's shortest text, which tells it from the value (0.1 is kept as
// 0.10000000149011612).
std::string SingleChange(float single) {
  return "is a number that the target's single-precision column keeps as " + ShortestText(double(single));
}

const char* const kBeyondSingles = "is a number beyond the target's single-precision column";

// Why a single-precision column keeps a number written as `cType` data other than it is: the
// nearest single-precision number is not the same number, nor, for a decimal text, one of the same
// shortest text; or there is none.
std::string SinglePrecisionChange(std::int16_t cType, const char* data, SQLLEN length) {
  // Infinities and NaN have single-precision equals, so they pass. A finite double passes only if
  // narrowing it to float and widening it back gives the same value.
  if (cType == SQL_C_DOUBLE) {
    const double value = ApproximateValue(cType, data);
    if (!std::isfinite(value)) return {};
    if (std::fabs(value) > std::numeric_limits<float>::max()) return kBeyondSingles;
    const float single = float(value);
    return double(single) == value ? "" : SingleChange(single);
  }
  if (cType == SQL_C_SBIGINT) {
    long long value = 0;
    std::memcpy(&value, data, sizeof value);
    const float single = float(value);
    // Compared as long double because float == long long would convert the integer to float, and
    // the test would then always hold.
    return static_cast<long double>(single) == static_cast<long double>(value) ? "" : SingleChange(single);
  }
  if (cType != SQL_C_CHAR) return {};
  const std::string text(data, std::size_t(length));
  const std::optional<TDecimal> number = ParseDecimal(text);
  if (!number) return {};
  // A text passes when the single's shortest text is the same number ("0.1"). It also passes when
  // the text is a double's shortest text and that double is exactly a single:
  // "0.10000000149011612" reads as 0.1f, whose widened value is that double.
  const double asDouble = std::strtod(text.c_str(), nullptr);
  const float single = std::strtof(text.c_str(), nullptr);
  // strtof overflows to infinity for a text such as "1e39".
  if (!std::isfinite(single)) return kBeyondSingles;
  const bool doubleText = ParseDecimal(ShortestText(asDouble)) == number;
  if (ParseDecimal(ShortestText(single)) == number || (doubleText && double(single) == asDouble)) return {};
  return SingleChange(single);
}

// Trailing zeros do not count. With 2 digits allowed, "1.2300" has Significant 3 and Exponent 1,
// which is 2 fraction digits and passes; "1.234" has 3 and fails.
std::string FractionChange(int maxDigits, std::string_view text) {
  const std::optional<TDecimalScan> number = ScanDecimal(text);
  if (!number || FractionDigitsOf(number->Significant, number->Exponent) <= maxDigits) return {};
  return "has more fraction digits than the target's column keeps (" + std::to_string(maxDigits) + ")";
}

}  // namespace

bool IsApproximateCType(std::int16_t cType) { return cType == SQL_C_DOUBLE || cType == SQL_C_FLOAT; }

// True only for SQLite columns of text affinity.
bool KeepsDoublesAsShortText(const std::string& dbmsName, const TDBFields& target) {
  return ServerOf(dbmsName) == TTargetServer::Sqlite && AffinityOf(target.TypeName) == TAffinity::Text;
}

std::string ApproximateText(std::int16_t cType, const char* data) {
  const double value = ApproximateValue(cType, data);
  // Spelled as PostgreSQL, the one server that keeps them, spells them.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // A float is written with its own shortest text, "0.1", rather than the widened double's
  // "0.10000000149011612".
  if (cType == SQL_C_FLOAT) return ShortestText(float(value));
  return ShortestText(value);
}

bool IsBinaryType(std::int16_t sqlType) {
  return sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

// The SQLite branch returns early, so a SQLite rule never sets MaxFractionDigits or
// SinglePrecision.
TTargetRule TargetRuleOf(const std::string& dbmsName, const TDBFields& target, std::int16_t cType) {
  TTargetRule rule;
  const TTargetServer server = ServerOf(dbmsName);
  if (server == TTargetServer::Sqlite) {
    // Set only for doubles and floats, the only bound forms that can carry NaN or -0.
    rule.NoNaN = rule.NoNegativeZero = IsApproximateCType(cType);
    const TAffinity affinity = AffinityOf(target.TypeName);
    const bool numeric = affinity == TAffinity::Integer || affinity == TAffinity::Real || affinity == TAffinity::Numeric;
    // Only text bound into a column of integer, real or numeric affinity is checked as a number.
    rule.SqliteNumber = cType == SQL_C_CHAR && numeric;
    rule.SqliteDouble = affinity == TAffinity::Real;
    // Bytes are bound as bytes, which its driver keeps whole in a column of any kind.
    rule.NulTextProblem = "holds a NUL character, where the target's driver ends the text";
    return rule;
  }
  rule.NoNegativeZero = server == TTargetServer::Mariadb && IsApproximateCType(cType);
  if (server == TTargetServer::Postgres) rule.NulTextProblem = "holds a NUL character, which the target cannot hold";
  // Its driver ends bytes written into a column not of bytes (text, point, ...) at their first NUL.
  if (server == TTargetServer::Postgres && !IsBinaryType(target.SQLType))
    rule.NulBytesProblem = "holds a NUL byte, which the target's column, not one of bytes, cannot hold";
  rule.SinglePrecision = target.SQLType == SQL_REAL && cType != SQL_C_FLOAT &&
                         (server == TTargetServer::Postgres || server == TTargetServer::Mariadb);
  // A fraction limit applies when text or an approximate number goes into an exact column.
  // PostgreSQL is left out for integer columns and for a numeric that may be unconstrained.
  // Integer columns allow 0 digits, and a negative Decimals counts as 0.
  if (IsExactNumberType(target.SQLType) && (cType == SQL_C_CHAR || IsApproximateCType(cType)) &&
      !(server == TTargetServer::Postgres && (!IsDecimalType(target.SQLType) || MayBeUnconstrainedNumeric(target))))
    rule.MaxFractionDigits = IsDecimalType(target.SQLType) ? std::max<int>(target.Decimals, 0) : 0;
  return rule;
}

std::string TargetChange(const TTargetRule& rule, std::int16_t cType, const char* data, SQLLEN length) {
  // A negative length, such as SQL_NULL_DATA, marks no bytes to check.
  if (length < 0) return {};
  // The checks run in this order, and the first reason found is returned.
  if (rule.SinglePrecision) {
    const std::string why = SinglePrecisionChange(cType, data, length);
    if (!why.empty()) return why;
  }
  if (IsApproximateCType(cType)) {
    const double value = ApproximateValue(cType, data);
    if (rule.NoNaN && std::isnan(value)) return "is NaN, which the target keeps as NULL";
    if (rule.NoNegativeZero && value == 0 && std::signbit(value)) return "is -0, which the target keeps as 0";
    // The fraction check reads the double's shortest text, widened from a float when cType is
    // SQL_C_FLOAT.
    return rule.MaxFractionDigits >= 0 && std::isfinite(value) ? FractionChange(rule.MaxFractionDigits, ShortestText(value)) : "";
  }
  const std::string_view text(data, std::size_t(length));
  if (cType == SQL_C_BINARY && !rule.NulBytesProblem.empty() && text.find('\0') != std::string_view::npos)
    return rule.NulBytesProblem;
  // Any other C type, integers included, has no check past this point.
  if (cType != SQL_C_CHAR) return {};
  if (!rule.NulTextProblem.empty() && text.find('\0') != std::string_view::npos) return rule.NulTextProblem;
  // On SQLite the number check takes the place of the fraction check, which SQLite rules never
  // turn on.
  if (rule.SqliteNumber) return SqliteNumberChange(rule, text);
  return rule.MaxFractionDigits >= 0 ? FractionChange(rule.MaxFractionDigits, text) : "";
}

std::optional<TDBError> ValueChangeWarning(SQLHSTMT statement) {
  // Reads diagnostic records from 1 until SQLGetDiagRec stops succeeding, and returns the first
  // one that names a changed value; warnings of any other kind are skipped.
  for (SQLSMALLINT record = 1;; ++record) {
    // Five characters of SQLSTATE plus the NUL.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRec(SQL_HANDLE_STMT, statement, record, state, &native, message, sizeof message, &length);
    if (!SQL_SUCCEEDED(rc)) return std::nullopt;
    TDBError warning;
    warning.SQLState = reinterpret_cast<const char*>(state);
    warning.Message = DropIncompleteTail(reinterpret_cast<const char*>(message));
    warning.NativeError = native;
    const std::string& code = warning.SQLState;
    if (code == "01004" || code == "01S07" || code == "22001" || code == "22003" ||
        warning.Message.find("Data truncated") != std::string::npos)
      return warning;
  }
}

bool MakeTargetStrict(TDereviDB& target) {
  // Only the MySQL dialect needs the mode; other servers report true without running a statement.
  if (SqlDialectOf(target.GetDBMSName()) != TSqlDialect::MySql) return true;
  // NULLIF turns an empty mode into NULL, which CONCAT_WS skips. So '' becomes 'STRICT_ALL_TABLES'
  // and 'ANSI' becomes 'ANSI,STRICT_ALL_TABLES', keeping the modes already set.
  return target.ExecDerevi("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES')");
}
