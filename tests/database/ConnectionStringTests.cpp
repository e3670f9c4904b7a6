// ADO-style connection strings become ODBC ones.
#include "QStringPrinter.h"
#include "ado/ConnectionString.h"
#include "ConnectionStringMask.h"

#include <gtest/gtest.h>

namespace {

// One row of the translation table: the ADO-style input, the user and password passed beside it,
// and the ODBC string expected back; as the cases show, an empty user or password leaves the
// string's own value in place.
struct TranslationCase {
  const char* ado;
  const char* user;
  const char* password;
  const char* odbc;
};

TEST(ConnectionString, TranslatesAdoKeysAndBracesUnsafeValues) {
  // Traced cases: Data Source becomes DSN, User ID becomes UID and Password becomes PWD, and
  // Provider is dropped. A bare "sales" becomes a DSN. A given user or password replaces UID/PWD
  // and is braced when it holds ';', a leading blank or '}', with '}' doubled to "}}". Extended
  // Properties are unwrapped into the outer string. A key repeated in any letter case keeps the
  // last value. Every result ends with ';'.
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
    // Streaming c.ado names the failing input in the test output.
    EXPECT_EQ(ado::ToOdbcConnectionString(c.ado, c.user, c.password), c.odbc) << c.ado;
  }
}

TEST(ConnectionString, ParsesQuotedAndBracedValues) {
  // Blanks around keys and values are trimmed, braces hide the ';', '' inside single quotes is one
  // quote, and the empty item ";;" gives no entry, so five items come back; "E=" gives a key with
  // an empty value.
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

// A value written by the builder is read back as that value, and the items after it stay
// items of their own: an appended password never ends up inside a user name or a driver name.
TEST(ConnectionString, BuiltStringsParseBackIntoTheItemsThatBuiltThem) {
  const QString values[] = {
      "\"quoted", "'single", "\"both\"", "'x'", "{brace", "}close", "{whole}", "semi;colon", ";", "a=b",
      "=", " blank", "blank ", "in side", "\"a;PWD=evil\"", "'", "\"", "{", "}}", "plain",
  };
  for (const QString& value : values) {
    // The form the parser must unwrap back to the value: wrapped in braces with each '}' doubled,
    // e.g. "}}" becomes "{}}}}}".
    const QString braced = "{" + QString(value).replace("}", "}}") + "}";
    // The same value goes in as driver, database and, through the user argument, UID, beside a
    // password holding ';'. A value quoted wrongly would split into extra items or swallow the
    // next one, and the count of 4 would fail.
    const QString built = ado::ToOdbcConnectionString("Driver=" + braced + ";Database=" + braced, value, "pw;d");
    const std::vector<ado::ConnectionItem> items = ado::ParseConnectionString(built);
    ASSERT_EQ(items.size(), 4u) << value.toStdString() << " -> " << built.toStdString();
    const std::pair<QString, QString> expected[] = {{"Driver", value}, {"Database", value}, {"UID", value}, {"PWD", "pw;d"}};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(items[i].key, expected[i].first) << built.toStdString();
      EXPECT_EQ(items[i].value, expected[i].second) << built.toStdString();
    }
  }
}

// Whatever the connection would send as the password never survives the mask, however the
// string is written.
TEST(ConnectionString, TheMaskHidesEveryPasswordTheConnectionSends) {
  // The password hides behind CR LF, single quotes around ';', Extended Properties, nested braces
  // with a doubled '}', vertical-tab and form-feed blanks with a lower-case key, and a doubled '"'
  // inside double quotes.
  const char* strings[] = {
      "Driver={SQLite3};Database=x.db;\r\nPWD=secret1;",
      "DSN=x;PWD='se;cret2'",
      "DSN=x;Extended Properties=\"PWD=secret3\"",
      "DSN=x;Extended Properties={UID=u;Password={sec;ret4}}}",
      "DSN=x;\v password\f= secret5 ;UID=u",
      "Provider=p;Data Source=x;Password=\"se\"\"cret6\"",
  };
  for (const char* text : strings) {
    QString sent;
    // Takes the PWD the translated string would actually send; with several, the last one parsed
    // wins.
    for (const ado::ConnectionItem& item : ado::ParseConnectionString(ado::ToOdbcConnectionString(text, "", "")))
      if (item.key == "PWD") sent = item.value;
    ASSERT_FALSE(sent.isEmpty()) << text;
    QString masked = QString::fromStdString(MaskConnectionString(text));
    EXPECT_FALSE(masked.contains(sent)) << text << " -> " << masked.toStdString();
    // The marker must appear too, so an output with the password simply removed does not pass.
    EXPECT_TRUE(masked.contains("****")) << text;
  }
}

}  // namespace
