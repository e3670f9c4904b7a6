// The error texts of the library, with passwords masked.
#include "MorvelDatabase.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// Error fed to dump_com_error by the tests below; its description holds a CR LF pair to show that
// line breaks are kept in the record.
const ado::ComError kProviderError(0x80040E14, "ODBC", "first line\r\nsecond line", "42S02", 1);

TEST(ErrorText, ShortTextDropsOnlyLineFeeds) {
  CMorvelDatabase database;
  QString error;
  // No driver answers this name; the failure arrives as the short text.
  ASSERT_FALSE(database.Open(&error, "DSN=no_such_source_anywhere;", "", ""));
  EXPECT_TRUE(error.startsWith("Description = [unixODBC][Driver Manager]")) << error.toStdString();
  EXPECT_TRUE(error.endsWith(", Code meaning = Unspecified error")) << error.toStdString();
}

struct MaskCase {
  const char* connectionString;
  const char* shown;
};

TEST(ErrorText, DatabaseErrorRecordMasksEveryPassword) {
  // Every spelling of the password key in any letter case is masked, a braced value is replaced
  // whole including its ';', and each occurrence is masked, not just the first.
  const MaskCase cases[] = {
      {"DSN=a;UID=u;PWD=secret;", "DSN=a;UID=u;PWD=****;"},
      {"DSN=a;password=secret", "DSN=a;password=****"},
      {"Pwd={se;cret};DSN=a", "Pwd=****;DSN=a"},
      {"DSN=a;PaSsWoRd=x;PWD=y", "DSN=a;PaSsWoRd=****;PWD=****"},
  };
  for (const MaskCase& c : cases) {
    CMorvelDatabase database;
    database.SetConnectionString(c.connectionString);
    database.dump_com_error(kProviderError);
    // The record gives the masked connection string, then the code in lower-case hex, its meaning,
    // the source and the description, each tab-indented.
    QString expected = QStringLiteral("Connection String = %1\nCFerrantDatabase Error\n\tCode = 80040e14\n\t"
                                      "Code meaning = The data source reported an error in the command.\n\t"
                                      "Source = ODBC\n\tDescription = first line\r\nsecond line\n")
                           .arg(c.shown);
    EXPECT_EQ(database.GetLastErrorString(), expected);
    EXPECT_FALSE(database.GetLastErrorString().contains("secret"));
    EXPECT_EQ(database.GetLastError(), 0x80040E14u);
    EXPECT_EQ(database.GetErrorDescription(), "first line\r\nsecond line");
  }
}

// A recordset's record starts with its query where a database's starts with its connection string.
TEST(ErrorText, RecordsetErrorRecordNamesTheQuery) {
  CMorvelRecordset recordset;
  recordset.SetQuery("SELECT * FROM t");
  recordset.dump_com_error(kProviderError);
  EXPECT_TRUE(recordset.GetLastErrorString().startsWith("Query = SELECT * FROM t\nCFerrantDatabase Error\n\tCode = 80040e14\n\t"));
  EXPECT_EQ(recordset.GetLastError(), 0x80040E14u);
}

// On objects never opened, the calls return failure values or throw ado::ComError; Update returns
// true because nothing is pending.
TEST(ErrorText, UnopenedObjectsReportClosedNotCrash) {
  CMorvelDatabase database;
  QString error;
  EXPECT_FALSE(database.Execute("SELECT 1", error));
  EXPECT_TRUE(error.contains("Code meaning = Operation is not allowed when the object is closed.")) << error.toStdString();
  CPreparedParamArray params;
  EXPECT_FALSE(database.ExecutePrepared("SELECT 1", params, error));
  EXPECT_THROW(database.BeginTransaction(), ado::ComError);
  CMorvelRecordset recordset;
  EXPECT_FALSE(recordset.IsOpen());
  // A recordset Open given no connection fails.
  EXPECT_FALSE(recordset.Open(error, "SELECT 1", 0));
  EXPECT_FALSE(recordset.SetFieldValue(0, 5));  // nothing is being edited
  EXPECT_TRUE(recordset.Update());               // nothing to update
  EXPECT_FALSE(recordset.SetBookmark());         // no bookmark kept yet
  EXPECT_FALSE(recordset.Find("id = 1", 0));
}

}  // namespace
