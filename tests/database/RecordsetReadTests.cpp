// Opening recordsets and reading them the way the broker does: count, loop, field info, text.
#include "DriverFixture.h"

#include <QStringList>

namespace {

using RecordsetReadTest = DriverTest;

// Tests that open recordsets over tables built by the fixture, then read them through the same
// calls the broker uses: record and field counts, a row loop, field info and text values. ReadAll
// drives that loop. It checks IsEof before each row, fetches every field as text by index, joins a
// row's values with '|', and calls MoveNext until the end. The recordset is left at EOF
// afterwards, so a second read would need a repositioning call first. Each test opens its own
// database through OpenDatabase, after the fixture's CreateItems or Run calls have made its
// tables.
QStringList ReadAll(CMorvelRecordset& recordset) {
  QStringList rows;
  while (!recordset.IsEof()) {
    QStringList values;
    for (long i = 0; i < recordset.GetFieldCount(); ++i) {
      QString value;
      EXPECT_TRUE(recordset.GetFieldValue(static_cast<int>(i), value, ""));
      values << value;
    }
    rows << values.join('|');
    recordset.MoveNext();
  }
  return rows;
}

TEST_F(RecordsetReadTest, ReadsEveryRowAndFieldAsTheBrokerDoes) {
  CreateItems(4);
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, name, amount, created FROM items ORDER BY id", 0))
      << error.toStdString();
  // CreateItems(4) gives four rows, and the SELECT names four columns. Both counts are known as
  // soon as Open returns, before any row is read.
  EXPECT_EQ(recordset.GetRecordCount(), 4);
  EXPECT_EQ(recordset.GetFieldCount(), 4);
  // SQLite stores 3.0 as the integer 3 and hands DECIMAL columns over as text.
  const QString three = IsSqlite() ? "3" : "3.";
  // Amounts run 1.5 per id: 1.5, 3, 4.5, 6. Only the whole values differ by driver, as "3"/"6" on
  // SQLite and "3."/"6." elsewhere. Row 3 reads an empty name.
  const QString six = IsSqlite() ? "6" : "6.";
  EXPECT_EQ(ReadAll(recordset), QStringList({"1|name1|1.5|2018-01-01 13:05:09", "2|name2|" + three + "|2018-01-02 13:05:09",
                                              "3||4.5|2018-01-03 13:05:09", "4|name4|" + six + "|2018-01-04 13:05:09"}));
  EXPECT_TRUE(recordset.IsEof());
  // Moving past the end is not a quiet false: it throws ado::ComError.
  EXPECT_THROW(recordset.MoveNext(), ado::ComError);
  recordset.Close();
  EXPECT_FALSE(recordset.IsOpen());
}

TEST_F(RecordsetReadTest, ValuesComeBackWholeAndExactlyAsStored) {
  const QString longText = QString("\u00e9").repeated(1500) + "end";  // 3003 UTF-8 bytes
  struct Case {
    QString sql;  // a SELECT of one value
    QString text;
  };
  // MariaDB casts to CHAR and SIGNED only.
  const QString text = IsMaria() ? "CHAR" : "VARCHAR", bigint = IsMaria() ? "SIGNED" : "BIGINT";
  std::vector<Case> cases = {
      {"SELECT CAST('" + longText + "' AS " + text + "(3100))", longText},
      {"SELECT CAST(9223372036854775807 AS " + bigint + ")", "9223372036854775807"},
      {"SELECT CAST(-9007199254740993 AS " + bigint + ")", "-9007199254740993"},
  };
  if (!IsSqlite()) {
    // (SQLite turns a computed DECIMAL into a double itself.)
    cases.push_back({"SELECT CAST('12345678901234567890123456789.123456789' AS DECIMAL(38,9))",
                     "12345678901234567890123456789.123456789"});
  }
  if (IsPostgres()) {
    // Wider than the driver's announced size, so the value is read again whole.
    cases.push_back({"SELECT CAST('" + longText + "' AS VARCHAR)", longText});
    // A NUMERIC with 300 integer digits plus ".5" is far beyond double precision, so any rounding
    // would show in the text.
    cases.push_back({"SELECT CAST(repeat('9', 300) || '.5' AS NUMERIC)", QString("9").repeated(300) + ".5"});
  }
  auto database = OpenDatabase();
  for (const Case& c : cases) {
    CMorvelRecordset recordset;
    QString error, value;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), c.sql, 0)) << error.toStdString();
    ASSERT_TRUE(recordset.GetFieldValue(0, value, ""));
    EXPECT_EQ(value, c.text) << c.sql.left(60).toStdString();
  }
}

TEST_F(RecordsetReadTest, ANonIntegerInAnIntegerColumnIsNotCut) {
  if (!IsSqlite()) GTEST_SKIP() << "the servers refuse or round a non-integer in an INTEGER column";
  Run("CREATE TABLE loose (n INTEGER, m INTEGER)");
  // SQLite keeps 1.5 as a real even in an INTEGER column, so reading n as an integer would give 1.
  Run("INSERT INTO loose VALUES (1.5, 9223372036854775807)");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error, n, m;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT n, m FROM loose", 0)) << error.toStdString();
  ASSERT_TRUE(recordset.GetFieldValue(0, n, ""));
  ASSERT_TRUE(recordset.GetFieldValue(1, m, ""));
  EXPECT_EQ(n, "1.5");
  EXPECT_EQ(m, "9223372036854775807");
}

TEST_F(RecordsetReadTest, OpenTrimsLeadingBlanksAndTellsQueriesFromTables) {
  CreateItems(2);
  auto database = OpenDatabase();
  QString error;
  CMorvelRecordset byQuery;
  // A select statement opens as a query whatever the mode.
  ASSERT_TRUE(byQuery.Open(error, database->GetActiveConnection(), "  select id from items", 2)) << error.toStdString();
  // GetQuery returns the text with its leading blanks removed.
  EXPECT_EQ(byQuery.GetQuery(), "select id from items");
  EXPECT_EQ(byQuery.GetRecordCount(), 2);

  CMorvelRecordset byTable;
  // With mode 2 a bare table name opens the whole table: all four columns of items.
  ASSERT_TRUE(byTable.Open(error, database->GetActiveConnection(), "items", 2)) << error.toStdString();
  EXPECT_EQ(byTable.GetFieldCount(), 4);
  EXPECT_EQ(byTable.GetRecordCount(), 2);

  // "select" followed by a tab is no selection: with mode 2 it is taken for a table name.
  CMorvelRecordset tabbed;
  EXPECT_FALSE(tabbed.Open(error, database->GetActiveConnection(), "select\tid from items", 2));
  // The failed Open fills error with the driver's message, which begins "Description = ".
  EXPECT_TRUE(error.startsWith("Description = "));
  ASSERT_TRUE(tabbed.Open(error, database->GetActiveConnection(), "select\tid from items", 0)) << error.toStdString();

  CMorvelRecordset unknownMode;
  error = "untouched";
  // Mode 7 is not one Open knows. It returns false and leaves error as it was.
  EXPECT_FALSE(unknownMode.Open(error, database->GetActiveConnection(), "items", 7));
  EXPECT_EQ(error, "untouched");
}

TEST_F(RecordsetReadTest, KeepsTheConnectionOfItsDatabase) {
  CreateItems(1);
  auto database = OpenDatabase();
  auto other = OpenDatabase();
  CMorvelRecordset recordset(database.get());
  QString error;
  // The recordset was built with database, so the connection passed here is not the one it keeps.
  ASSERT_TRUE(recordset.Open(error, other->GetActiveConnection(), "SELECT * FROM items", 0));
  EXPECT_EQ(recordset.GetActiveConnection(), database->GetActiveConnection());
  // The overload without a connection uses the connection kept from the database given at
  // construction.
  ASSERT_TRUE(recordset.Open(error, "SELECT name FROM items", 0));
  EXPECT_EQ(recordset.GetFieldCount(), 1);
}

TEST_F(RecordsetReadTest, FailuresAreCaughtIntoTheErrorText) {
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  EXPECT_FALSE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM missing_table", 0));
  EXPECT_TRUE(error.startsWith("Description = ")) << error.toStdString();
  // The whole error text stays on one line.
  EXPECT_FALSE(error.contains('\n'));
  // After a failed Open, nothing usable is open, and IsEof throws instead of answering.
  EXPECT_THROW(recordset.IsEof(), ado::ComError);
}

TEST_F(RecordsetReadTest, PreparedSelectionBindsTextsAndNulls) {
  CreateItems(5);
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  CPreparedParamArray params;
  // The first parameter binds "2" and the second binds an empty text. No row matches the name
  // test, so only id > 2 remains: 3, 4 and 5.
  params.Add({"#ID#", "2", "Y", "1", "0"});  // out, success and failure are ignored here
  params.Add({"", "", "", "", ""});
  QString error = "stale";
  ASSERT_TRUE(recordset.ExecutePrepared(database->GetActiveConnection(),
                                        "SELECT id FROM items WHERE id > ? OR name = ? ORDER BY id", params, error))
      << error.toStdString();
  // A successful execution empties the error text, even one that held "stale" before.
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(ReadAll(recordset), QStringList({"3", "4", "5"}));

  // A second execution on the same object binds only its own parameters.
  CPreparedParamArray one;
  one.Add({"", "name1", "", "", ""});
  ASSERT_TRUE(recordset.ExecutePrepared(database->GetActiveConnection(), "SELECT id FROM items WHERE name = ?", one, error))
      << error.toStdString();
  EXPECT_EQ(ReadAll(recordset), QStringList({"1"}));

  // A failed prepared execution reports through error in the same "Description = " form as Open.
  EXPECT_FALSE(recordset.ExecutePrepared(database->GetActiveConnection(), "SELECT * FROM nowhere WHERE a = ?", one, error));
  EXPECT_TRUE(error.startsWith("Description = "));
}

TEST_F(RecordsetReadTest, FieldInfoDescribesEachField) {
  const QString longName = QStringLiteral("a_column_name_of_forty_characters_long_x");
  ASSERT_EQ(longName.size(), 40);
  Run(QStringLiteral("CREATE TABLE described (n INTEGER NOT NULL, label VARCHAR(30), %1 VARCHAR(5), price %2)")
          .arg(longName, DecimalType()));
  Run("INSERT INTO described VALUES (1, 'abcdef', 'x', 12.25)");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT * FROM described", 0)) << error.toStdString();

  CMorvelFieldInfo info;
  ASSERT_TRUE(recordset.GetFieldInfo(0, &info));
  EXPECT_EQ(info.Name(), "n");
  EXPECT_EQ(info.type, ado::adInteger);
  EXPECT_EQ(info.definedSize, 4);
  // For an INTEGER column the defined and actual sizes are both 4 bytes.
  EXPECT_EQ(info.actualSize, 4);
  ASSERT_TRUE(recordset.GetFieldInfo("label", &info));
  EXPECT_EQ(info.type, ado::adVarChar);
  EXPECT_EQ(info.definedSize, 30);
  // definedSize comes from VARCHAR(30), while actualSize is the length of the current value
  // 'abcdef', which is 6.
  EXPECT_EQ(info.actualSize, 6);
  EXPECT_TRUE(info.attributes & ado::adFldIsNullable);
  ASSERT_TRUE(recordset.GetFieldInfo(2, &info));
  EXPECT_EQ(info.Name(), longName.left(29));
  ASSERT_TRUE(recordset.GetFieldInfo(3, &info));
  // The SQLite driver reports DECIMAL columns as VARCHAR.
  EXPECT_EQ(info.type, IsSqlite() ? ado::adVarChar : ado::adNumeric);

  recordset.MoveNext();
  ASSERT_TRUE(recordset.GetFieldInfo(1, &info));
  // The only row has been passed, so no current value exists: actualSize drops to 0 and
  // definedSize stays 30.
  EXPECT_EQ(info.actualSize, 0);
  EXPECT_EQ(info.definedSize, 30);
  // An unknown field is an error kept for GetLastError, not an exception.
  EXPECT_FALSE(recordset.GetFieldInfo(9, &info));
  // Index 9 is past the four fields, and the code is ado::kItemNotFound.
  EXPECT_EQ(recordset.GetLastError(), ado::kItemNotFound);
  EXPECT_FALSE(recordset.GetFieldInfo("nope", &info));
  // The error text quotes the missing field's name.
  EXPECT_TRUE(recordset.GetLastErrorString().contains("\"nope\"")) << recordset.GetLastErrorString().toStdString();
}

}  // namespace
