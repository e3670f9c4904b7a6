// What a transfer's target would keep of a value other than the value, by server and column.
#include "TargetKeeps.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Sets only the name, type name, SQL type, size and decimals of a target column; every other field
// keeps its default.
TDBFields TargetColumn(const char* typeName, std::int16_t sqlType, std::int32_t size = 0, std::int16_t decimals = 0) {
  TDBFields column;
  column.Name = "c";
  column.TypeName = typeName;
  column.SQLType = sqlType;
  column.ColumnSize = size;
  column.Decimals = decimals;
  return column;
}

// A case names the server, the target column, the exact bytes written, and whether TargetChange
// must give a reason.
struct TextCase {
  const char* name;
  const char* dbms;
  TDBFields column;
  std::string value;
  bool changed;
};

// A text written into a column: kept as it is, or changed (and so refused).
TEST(TargetKeeps, TextsAreKeptOrNamedAsChanged) {
  const TDBFields sqliteInteger = TargetColumn("INTEGER", SQL_INTEGER);
  const TDBFields sqliteReal = TargetColumn("REAL", SQL_DOUBLE);
  // Type names tell SQLite columns apart: REAL and NUMERIC(38,10) both report SQL_DOUBLE, yet the
  // cases below treat them differently.
  const TDBFields sqliteNumeric = TargetColumn("NUMERIC(38,10)", SQL_DOUBLE);
  const TDBFields sqliteText = TargetColumn("VARCHAR(20)", SQL_VARCHAR);
  const TDBFields mariaDecimal = TargetColumn("DECIMAL", SQL_DECIMAL, 5, 2);
  const TDBFields mariaInteger = TargetColumn("INT", SQL_INTEGER, 10);
  const TDBFields pgNumeric = TargetColumn("numeric", SQL_NUMERIC, 10, 2);
  // The driver reports size 28 and scale 6 here, yet 1.0000001 with seven fraction digits is
  // expected unchanged. This PostgreSQL numeric is not judged by that scale.
  const TDBFields pgUnconstrained = TargetColumn("numeric", SQL_NUMERIC, 28, 6);
  const TDBFields pgText = TargetColumn("text", SQL_LONGVARCHAR);
  const TextCase cases[] = {
      {"the largest 64-bit integer", "SQLite", sqliteInteger, "9223372036854775807", false},
      {"the smallest 64-bit integer", "SQLite", sqliteInteger, "-9223372036854775808", false},
      // 2^63 is a double exactly; one more is none.
      {"2^63, beyond the 64-bit integers", "SQLite", sqliteInteger, "9223372036854775808", false},
      {"2^63 + 1", "SQLite", sqliteInteger, "9223372036854775809", true},
      {"an integer in exponent form", "SQLite", sqliteInteger, "1e3", false},
      {"a double's shortest text", "SQLite", sqliteInteger, "3.141592653589793", false},
      {"more digits than a double keeps", "SQLite", sqliteNumeric, "3.1415926535897932384", true},
      {"an exact number of 38 digits", "SQLite", sqliteNumeric, "9999999999999999999999999999.9999999999", true},
      {"a subnormal double", "SQLite", sqliteReal, "5e-324", true},
      {"beyond the largest double", "SQLite", sqliteReal, "1e400", true},
      {"a 64-bit integer under REAL affinity", "SQLite", sqliteReal, "9223372036854775807", true},
      {"a small integer under REAL affinity", "SQLite", sqliteReal, "12", false},
      {"a text in a number column", "SQLite", sqliteInteger, "12abc", false},
      {"an empty text in a number column", "SQLite", sqliteInteger, "", false},
      {"many digits in a text column", "SQLite", sqliteText, "3.1415926535897932384", false},
      {"a text with a NUL into SQLite", "SQLite", sqliteText, std::string("a\0b", 3), true},
      {"a fraction beyond the scale", "MariaDB", mariaDecimal, "1.005", true},
      {"trailing zeros within the scale", "MariaDB", mariaDecimal, "1.50000", false},
      {"a fraction in exponent form", "MariaDB", mariaDecimal, "1e-3", true},
      {"an integer in exponent form within the scale", "MariaDB", mariaDecimal, "1.25e1", false},
      {"a fraction into an integer column", "MariaDB", mariaInteger, "1.5", true},
      {"a zero written with fraction zeros into an integer column", "MariaDB", mariaInteger, "0.000", false},
      {"a negative zero with more fraction zeros than the scale", "MariaDB", mariaDecimal, "-0.0000", false},
      {"a fraction behind zeros beyond the scale", "MariaDB", mariaDecimal, "0.001", true},
      {"a text into an integer column (the server judges)", "MariaDB", mariaInteger, "12abc", false},
      {"a fraction beyond a numeric's scale", "PostgreSQL", pgNumeric, "1.005", true},
      {"a numeric its driver describes as numeric(28,6)", "PostgreSQL", pgUnconstrained, "1.0000001", false},
      {"a text with a NUL into PostgreSQL", "PostgreSQL", pgText, std::string("a\0b", 3), true},
      {"a text without one", "PostgreSQL", pgText, "plain", false},
  };
  // Every case derives its rule from the server name, the column and SQL_C_CHAR. The value is then
  // passed with its full length, so an embedded NUL counts. A non-empty reason means changed and
  // is printed when a case fails.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTargetRule rule = TargetRuleOf(c.dbms, c.column, SQL_C_CHAR);
    const std::string why = TargetChange(rule, SQL_C_CHAR, c.value.data(), SQLLEN(c.value.size()));
    EXPECT_EQ(!why.empty(), c.changed) << why;
  }
}

// A double written into a column: SQLite keeps NaN as NULL and -0 as 0, MariaDB -0 as 0;
// PostgreSQL keeps both.
TEST(TargetKeeps, DoublesAreKeptOrNamedAsChanged) {
  const struct {
    const char* dbms;
    double value;
    bool changed;
  } cases[] = {
      {"SQLite", std::nan(""), true},       {"SQLite", -0.0, true},     {"SQLite", 1.5, false},
      {"SQLite", INFINITY, false},          {"MariaDB", -0.0, true},    {"MariaDB", 0.0, false},
      {"PostgreSQL", std::nan(""), false}, {"PostgreSQL", -0.0, false},
  };
  // One SQL_DOUBLE column serves all three servers, so each difference between cases comes from
  // the server name alone.
  const TDBFields column = TargetColumn("double", SQL_DOUBLE);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + " " + std::to_string(c.value));
    const TTargetRule rule = TargetRuleOf(c.dbms, column, SQL_C_DOUBLE);
    // The double goes as its raw bytes with sizeof as the length, the way a bound SQL_C_DOUBLE
    // parameter is passed.
    const std::string why =
        TargetChange(rule, SQL_C_DOUBLE, reinterpret_cast<const char*>(&c.value), SQLLEN(sizeof c.value));
    EXPECT_EQ(!why.empty(), c.changed) << why;
  }
}

template <typename T>
std::string BytesOf(T value) {
  // Copies the value's object bytes into a string, so binary C values sit in the same case table
  // as texts.
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A value written as its C type into a column of another kind: a single-precision column keeps
// the nearest such number, and PostgreSQL's driver ends bytes written into a text column at their
// first NUL.
TEST(TargetKeeps, ValuesIntoColumnsOfAnotherKindAreKeptOrNamedAsChanged) {
  const TDBFields pgReal = TargetColumn("float4", SQL_REAL);
  const TDBFields mariaFloat = TargetColumn("FLOAT", SQL_REAL);
  const TDBFields pgText = TargetColumn("text", SQL_LONGVARCHAR);
  const TDBFields pgBytea = TargetColumn("bytea", SQL_LONGVARBINARY);
  // Here the C type varies per case, and the same type is used both to build the rule and to check
  // the value.
  const struct {
    const char* name;
    const char* dbms;
    TDBFields column;
    std::int16_t cType;
    std::string value;
    bool changed;
  } cases[] = {
      {"a double a single keeps", "PostgreSQL", pgReal, SQL_C_DOUBLE, BytesOf(-1.5), false},
      {"2^63 as a double, which a single keeps", "PostgreSQL", pgReal, SQL_C_DOUBLE, BytesOf(-9223372036854775808.0), false},
      {"a double a single rounds", "PostgreSQL", pgReal, SQL_C_DOUBLE, BytesOf(0.1), true},
      {"a double beyond the singles", "MariaDB", mariaFloat, SQL_C_DOUBLE, BytesOf(1e300), true},
      {"a single", "PostgreSQL", pgReal, SQL_C_FLOAT, BytesOf(0.1f), false},
      {"a 64-bit integer a single rounds", "PostgreSQL", pgReal, SQL_C_SBIGINT, BytesOf(9223372036854775807LL), true},
      {"an integer a single keeps", "MariaDB", mariaFloat, SQL_C_SBIGINT, BytesOf(16777216LL), false},
      {"a decimal text of a single's shortest text", "PostgreSQL", pgReal, SQL_C_CHAR, "0.1", false},
      {"a decimal text with more digits than a single keeps", "PostgreSQL", pgReal, SQL_C_CHAR, "0.123456789", true},
      {"a decimal text beyond the singles", "PostgreSQL", pgReal, SQL_C_CHAR, "1e39", true},
      {"an infinite double (the server judges)", "PostgreSQL", pgReal, SQL_C_DOUBLE, BytesOf(std::numeric_limits<double>::infinity()), false},
      {"bytes with a NUL into a text column", "PostgreSQL", pgText, SQL_C_BINARY, std::string("\x00\xff", 2), true},
      {"bytes without one into a text column (the server judges)", "PostgreSQL", pgText, SQL_C_BINARY, "\xff", false},
      {"bytes with a NUL into a binary column", "PostgreSQL", pgBytea, SQL_C_BINARY, std::string("\x00\xff", 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule depends on the C type as well as the server and column. The same pgText column
    // passes bytes without a NUL but reports bytes with one.
    const TTargetRule rule = TargetRuleOf(c.dbms, c.column, c.cType);
    const std::string why = TargetChange(rule, c.cType, c.value.data(), SQLLEN(c.value.size()));
    EXPECT_EQ(!why.empty(), c.changed) << why;
  }
  // A SQLite source column read as text whose row holds bytes: they go bound as bytes, which
  // SQLite keeps whole in a column of any kind.
  const TTargetRule readAsText = TargetRuleOf("SQLite", TargetColumn("INTEGER", SQL_INTEGER), SQL_C_CHAR);
  // The rule is built for SQL_C_CHAR, but the value is checked as SQL_C_BINARY, so no reason is
  // given. The same rule with SQL_C_CHAR and a NUL still reports a change.
  EXPECT_EQ(TargetChange(readAsText, SQL_C_BINARY, "\0\xff", 2), "");
  EXPECT_NE(TargetChange(readAsText, SQL_C_CHAR, "a\0b", 3), "");
}

// Only a SQLite column of text affinity keeps a double as its text of 15 digits; a double goes
// there as the shortest text that reads as it.
TEST(TargetKeeps, ADoubleGoesAsItsShortestTextWhereTheColumnWouldKeepFewerDigits) {
  const struct {
    const char* dbms;
    TDBFields column;
    bool asText;
  } columns[] = {
      {"SQLite", TargetColumn("TEXT", SQL_LONGVARCHAR), true},
      {"SQLite", TargetColumn("VARCHAR(20)", SQL_VARCHAR), true},
      {"SQLite", TargetColumn("REAL", SQL_DOUBLE), false},
      {"SQLite", TargetColumn("NUMERIC", SQL_DOUBLE), false},
      {"SQLite", TargetColumn("", SQL_LONGVARBINARY), false},
      {"PostgreSQL", TargetColumn("text", SQL_LONGVARCHAR), false},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(std::string(c.dbms) + " " + c.column.TypeName);
    // Only the SQLite TEXT and VARCHAR(20) columns answer true. REAL, NUMERIC, an empty type name
    // and a PostgreSQL text column all answer false.
    EXPECT_EQ(KeepsDoublesAsShortText(c.dbms, c.column), c.asText);
  }
  // ApproximateText reads a double or a float from raw bytes, by C type, and writes the shortest
  // text that reads back as the same value. So 0.30000000000000004 needs its 17 digits, while the
  // single 0.1 prints as "0.1", not as its wider double value.
  EXPECT_EQ(ApproximateText(SQL_C_DOUBLE, BytesOf(0.30000000000000004).data()), "0.30000000000000004");
  EXPECT_EQ(ApproximateText(SQL_C_DOUBLE, BytesOf(1.7976931348623157e308).data()), "1.7976931348623157e+308");
  EXPECT_EQ(ApproximateText(SQL_C_FLOAT, BytesOf(0.1f).data()), "0.1");
  // The sign of zero survives as "-0". NaN and infinities are written out as words, with the sign
  // on "-Infinity".
  EXPECT_EQ(ApproximateText(SQL_C_DOUBLE, BytesOf(-0.0).data()), "-0");
  EXPECT_EQ(ApproximateText(SQL_C_DOUBLE, BytesOf(std::numeric_limits<double>::quiet_NaN()).data()), "NaN");
  EXPECT_EQ(ApproximateText(SQL_C_FLOAT, BytesOf(-std::numeric_limits<float>::infinity()).data()), "-Infinity");
}

}  // namespace
