// ADO-style connection strings become ODBC ones.
#include "QStringPrinter.h"
#include "ado/ConnectionString.h"

#include <gtest/gtest.h>

namespace {

struct TranslationCase {
  const char* ado;
  const char* user;
  const char* password;
  const char* odbc;
};

TEST(ConnectionString, TranslatesAdoKeysAndBracesUnsafeValues) {
  const TranslationCase cases[] = {
      {"Provider=OdbcBridge;Data Source=sales;User ID=sa;Password=pw;", "", "", "DSN=sales;UID=sa;PWD=pw;"},
      {"DRIVER={PostgreSQL};Servername=h;Initial Catalog=db", "", "", "DRIVER={PostgreSQL};Servername=h;Database=db;"},
      {"sales", "", "", "DSN=sales;"},
      {"DSN=a;UID=old;PWD=old", "new", "se;cret", "DSN=a;UID=new;PWD={se;cret};"},
      {"DSN=a", "", " leading blank", "DSN=a;PWD={ leading blank};"},
      {"DSN=a", "", "br}ace", "DSN=a;PWD={br}}ace};"},
      {"DSN=a;PWD={x;y}}z};UID=u", "", "", "DSN=a;PWD={x;y}}z};UID=u;"},
      {"Provider=OdbcBridge;Extended Properties=\"DSN=x;UID=u\"", "", "", "DSN=x;UID=u;"},
      {"dsn=a;DSN=b", "", "", "DSN=b;"},
      {"", "u", "", "UID=u;"},
  };
  for (const TranslationCase& c : cases) {
    EXPECT_EQ(ado::ToOdbcConnectionString(c.ado, c.user, c.password), c.odbc) << c.ado;
  }
}

TEST(ConnectionString, ParsesQuotedAndBracedValues) {
  auto items = ado::ParseConnectionString("A = 1 ;B={x;y};C='it''s';D=\"q\";;E=");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].key, "A");
  EXPECT_EQ(items[0].value, "1");
  EXPECT_EQ(items[1].value, "x;y");
  EXPECT_EQ(items[2].value, "it's");
  EXPECT_EQ(items[3].value, "q");
  EXPECT_EQ(items[4].key, "E");
  EXPECT_TRUE(items[4].value.isEmpty());
}

}  // namespace
