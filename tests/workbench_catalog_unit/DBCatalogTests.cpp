// The helpers behind the catalog reads: type lists, search patterns, C types, qualified names.
#include "DBCatalog.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

namespace {

// Filters 0 to 4 each map to a fixed list of quoted type names joined by bare commas; every other
// filter tried here, 5, 9 and the negative one alike, gives an empty string.
TEST(TableTypeList, EachFilterHasItsListWithoutBlanksAfterCommas) {
  const std::pair<int, const char*> cases[] = {
      {0, "'TABLE'"},         {1, "'VIEW'"}, {2, "'TABLE','SYSTEM TABLE'"},
      {3, "'SYSTEM TABLE'"},  {4, "'TABLE','VIEW'"},
      {5, ""},                {9, ""},       {-1, ""},
  };
  for (const auto& [filter, list] : cases) EXPECT_EQ(TableTypeList(filter), list) << filter;
}

// The escape string goes before each '_', each '%' and each escape already in the name, so "a\b"
// with "\" becomes "a\\b"; with an empty escape the name comes back as it is, wildcards included.
TEST(EscapeSearchPattern, WildcardsAndTheEscapeMatchOnlyThemselves) {
  struct Case {
    const char* name;
    const char* escape;
    const char* pattern;
  };
  const Case cases[] = {
      {"my_tab", "\\", "my\\_tab"},
      {"100%", "\\", "100\\%"},
      {"a\\b", "\\", "a\\\\b"},
      {"_%_", "\\", "\\_\\%\\_"},
      {"Plain", "\\", "Plain"},
      {"", "\\", ""},
      {"my_tab", "!", "my!_tab"},
      {"my_tab", "", "my_tab"},  // a driver without an escape gets the name as it is
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeSearchPattern(c.name, c.escape), c.pattern) << c.name;
}

// Numeric, decimal, bigint and all character types, wide ones included, bind as SQL_C_CHAR and are
// read as text; the raw codes 9 to 11 map to the date, time and timestamp C types, and
// SQL_TYPE_TIMESTAMP, SQL_GUID and 0 fall back to SQL_C_DEFAULT.
TEST(CTypeForSQLType, EachSqlTypeBindsAsItsCType) {
  const std::pair<int, int> cases[] = {
      {SQL_CHAR, SQL_C_CHAR},         {SQL_NUMERIC, SQL_C_CHAR},
      {SQL_DECIMAL, SQL_C_CHAR},      {SQL_VARCHAR, SQL_C_CHAR},
      {SQL_BIGINT, SQL_C_CHAR},       {SQL_LONGVARCHAR, SQL_C_CHAR},
      {SQL_INTEGER, SQL_C_LONG},      {SQL_SMALLINT, SQL_C_SHORT},
      {SQL_FLOAT, SQL_C_DOUBLE},      {SQL_DOUBLE, SQL_C_DOUBLE},
      {SQL_REAL, SQL_C_FLOAT},        {9, SQL_C_DATE},
      {10, SQL_C_TIME},               {11, SQL_C_TIMESTAMP},
      {SQL_BIT, SQL_C_BIT},           {SQL_TINYINT, SQL_C_TINYINT},
      {SQL_BINARY, SQL_C_BINARY},     {SQL_VARBINARY, SQL_C_BINARY},
      {SQL_LONGVARBINARY, SQL_C_BINARY},
      {SQL_WCHAR, SQL_C_CHAR},        {SQL_WVARCHAR, SQL_C_CHAR},
      {SQL_WLONGVARCHAR, SQL_C_CHAR},
      {SQL_TYPE_TIMESTAMP, SQL_C_DEFAULT}, {SQL_GUID, SQL_C_DEFAULT},
      {0, SQL_C_DEFAULT},
  };
  for (const auto& [sqlType, cType] : cases) EXPECT_EQ(CTypeForSQLType(sqlType), cType) << sqlType;
  // Pins SQL_C_DEFAULT to 99, so the fallback cases above compare against a fixed number.
  EXPECT_EQ(SQL_C_DEFAULT, 99);
}

// Only the given quote character is doubled inside a part: with a backquote, "`List`" becomes
// "``List```" while double quotes stay single. A blank owner drops out with its dot, a dot inside
// a part stays within its quotes, and a quote of one blank leaves the name bare.
TEST(QuotedTableName, EachPartIsQuotedWithItsQuotesDoubled) {
  struct Case {
    const char* owner;
    const char* name;
    const char* quote;
    const char* quoted;
  };
  const Case cases[] = {
      {"public", "Orders", "\"", "\"public\".\"Orders\""},
      {"", "Views", "\"", "\"Views\""},
      {"  ", "Views", "`", "`Views`"},
      {"", "Tom's \"Big\" `List`", "\"", "\"Tom's \"\"Big\"\" `List`\""},
      {"", "Tom's \"Big\" `List`", "`", "`Tom's \"Big\" ``List```"},
      {"my.s", "a.b", "\"", "\"my.s\".\"a.b\""},
      {"", "plain", " ", "plain"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuotedTableName(c.owner, c.name, c.quote), c.quoted) << c.name << " " << c.quote;
}

// Owners that are empty or only blanks are left out together with the dot; unlike QuotedTableName,
// nothing is quoted.
TEST(QualifiedObjectName, BlankOwnersAreLeftOut) {
  EXPECT_EQ(QualifiedObjectName("public", "Orders"), "public.Orders");
  EXPECT_EQ(QualifiedObjectName("", "Orders"), "Orders");
  EXPECT_EQ(QualifiedObjectName("  ", "Orders"), "Orders");
}

}  // namespace
