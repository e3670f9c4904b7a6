// What the SQLite driver does differently: no output parameters, no procedures, data sources by
// name.
#include "DriverFixture.h"

#include "OdbcTestEnv.h"

#include <cstdint>

namespace {

using SqliteTest = DriverTest;

TEST_F(SqliteTest, AnOutputCheckWithoutOutputParametersFails) {
  CreateItems(0);
  auto database = OpenDatabase();
  CPreparedParamArray params;
  params.Add({"", "1", "", "", ""});
  params.Add({"@OUT", "", "Y", "0", "1"});
  QString result;
  // The statement runs, but the driver gives nothing back, so the check cannot succeed.
  EXPECT_FALSE(database->ExecutePrepared("INSERT INTO items (id, name) VALUES (?, @OUT)", params, result));
  EXPECT_EQ(result, "Procedure out parameter @OUT value ");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM items WHERE id = 1"), "1");
}

// Exposes the error the command keeps without an accessor.
class InspectedCommand : public CMorvelCommand {
 public:
  using CMorvelCommand::CMorvelCommand;
  std::uint32_t ErrorCode() const { return lastErrorCode_; }
};

// The driver takes a query timeout and keeps none: a statement still running when its time is up is
// cancelled, whichever way it runs, and writes nothing.
TEST_F(SqliteTest, ALongStatementStopsAtTheCommandTimeout) {
  CreateItems(1);
  // A billion rows counted: about a minute and a half.
  const QString rows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) ";
  const QString count = rows.arg(1000000000) + "SELECT count(*) FROM c";
  const QString insert = rows.arg(1000000000) + "INSERT INTO items (id) SELECT x + 1 FROM c WHERE x = 999999999";
  auto database = OpenDatabase();
  database->SetCommandTimeout(1);
  QString error;
  EXPECT_FALSE(database->Execute(insert, error));
  EXPECT_TRUE(error.contains("command timeout")) << error.toStdString();
  EXPECT_EQ(database->GetLastSqlState(), "HYT00");
  CMorvelRecordset recordset;
  EXPECT_FALSE(recordset.Open(error, database->GetActiveConnection(), count, 0));
  EXPECT_TRUE(error.contains("command timeout")) << error.toStdString();
  InspectedCommand command(database.get(), count, ado::adCmdText);
  EXPECT_FALSE(command.Execute());
  EXPECT_EQ(command.ErrorCode(), ado::kTimeoutExpired);
  InspectedCommand bound(database.get(), QString(insert).replace("1000000000", "?"), ado::adCmdText);
  ASSERT_TRUE(bound.AddParameter("last", ado::adInteger, ado::adParamInput, 4, 1000000000L));
  EXPECT_FALSE(bound.Execute());
  EXPECT_EQ(bound.ErrorCode(), ado::kTimeoutExpired);
  CPreparedParamArray params;
  params.Add({"", "1000000000", "", "", ""});
  QString result;
  EXPECT_FALSE(database->ExecutePrepared(QString(insert).replace("1000000000", "?"), params, result));
  EXPECT_EQ(database->GetLastSqlState(), "HYT00") << result.toStdString();
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM items"), QByteArray("1"));
  // The connection goes on, and a statement that ends in time is kept.
  EXPECT_TRUE(database->Execute(rows.arg(100) + "INSERT INTO items (id) SELECT x + 100 FROM c WHERE x = 100", error))
      << error.toStdString();
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM items"), QByteArray("2"));
}

// The watcher of timeouts sleeps until the earliest deadline it knows: a later statement with a
// shorter timeout than the one before must still wake it in time.
TEST_F(SqliteTest, AShortTimeoutAfterALongerOneStillStopsItsStatement) {
  CreateItems(1);
  auto database = OpenDatabase();
  QString error;
  database->SetCommandTimeout(600);
  ASSERT_TRUE(database->Execute("UPDATE items SET name = 'x'", error)) << error.toStdString();
  database->SetCommandTimeout(1);
  CMorvelRecordset recordset;
  EXPECT_FALSE(recordset.Open(error, database->GetActiveConnection(),
                              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                              "SELECT count(*) FROM c",
                              0));
  EXPECT_TRUE(error.contains("command timeout")) << error.toStdString();
}

TEST_F(SqliteTest, StoredProcedureModeReportsTheDriversRefusal) {
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  EXPECT_FALSE(recordset.Open(error, database->GetActiveConnection(), "no_procedures_here", 3));
  EXPECT_TRUE(error.startsWith("Description = ")) << error.toStdString();
}

TEST_F(SqliteTest, OpensADataSourceByNameWithAdoKeys) {
  testenv::addSqliteDsn("morvel_named", databaseName_.toStdString());
  CreateItems(2);
  CMorvelDatabase database;
  QString error;
  ASSERT_TRUE(database.Open(&error, "Provider=OdbcBridge;Data Source=morvel_named;", "", "")) << error.toStdString();
  CMorvelRecordset recordset(&database);
  ASSERT_TRUE(recordset.Open(error, "items", 2)) << error.toStdString();
  EXPECT_EQ(recordset.GetRecordCount(), 2);
}

TEST_F(SqliteTest, CatalogQueriesListTables) {
  CreateItems(1);
  Run("CREATE VIEW item_names AS SELECT name FROM items");
  auto database = OpenDatabase();
  CMorvelRecordset recordset(database.get());
  ASSERT_TRUE(recordset.OpenSchema(ado::adSchemaTables, ",,%,'TABLE','VIEW'")) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(recordset.GetRecordCount(), 2);
}

}  // namespace

namespace {

TEST_F(SqliteTest, TinyIntegersHaveTexts) {
  Run("CREATE TABLE tiny (t TINYINT)");
  Run("INSERT INTO tiny VALUES (-7)");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error, value;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT t FROM tiny", 0)) << error.toStdString();
  CMorvelFieldInfo info;
  recordset.GetFieldInfo(0, &info);
  EXPECT_EQ(info.type, ado::adTinyInt);
  ASSERT_TRUE(recordset.GetFieldValue(0, value, ""));
  EXPECT_EQ(value, "-7");
}

}  // namespace

namespace {

TEST_F(SqliteTest, ARowAddedToATableWithoutRowidIsReportedAsWrittenOnce) {
  Run("CREATE TABLE codes (code VARCHAR(10) PRIMARY KEY, label VARCHAR(20)) WITHOUT ROWID");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT code, label FROM codes", 0)) << error.toStdString();
  ASSERT_TRUE(recordset.AddNew());
  ASSERT_TRUE(recordset.SetFieldValue("code", QString("A1")));
  ASSERT_TRUE(recordset.SetFieldValue("label", QString("first")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM codes"), "1");
  QString label;
  ASSERT_TRUE(recordset.GetFieldValue("label", label, ""));
  EXPECT_EQ(label, "first");
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("label", QString("renamed")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(Scalar("SELECT label FROM codes WHERE code = 'A1'"), "renamed");
}

// SQLite keeps a date or time as the text it was given; another program may have written it
// without seconds, with a "T" or with more fraction digits than the driver reads. The row is
// still found by it.
TEST_F(SqliteTest, TimesStoredInAnotherTextFormLocateTheirRows) {
  Run("CREATE TABLE shifts (id INTEGER PRIMARY KEY, starts TIME, who VARCHAR(10))");
  Run("INSERT INTO shifts VALUES (1, '06:00', 'ann')");
  Run("INSERT INTO shifts VALUES (2, '14:30:15.250000', 'bob')");
  Run("CREATE TABLE loose (starts TIME, seen TIMESTAMP, day DATE, who VARCHAR(10))");
  Run("INSERT INTO loose VALUES ('06:00', '2024-01-02T10:00', '2024-01-02 00:00:00', 'ann')");
  Run("INSERT INTO loose VALUES ('14:30:15.250000', '2024-01-02 10:00:00.250000', '2024-01-03', 'bob')");
  auto database = OpenDatabase();
  QString error;
  {
    // Keyed: the changed time is compared with what was read before it is written.
    CMorvelRecordset recordset;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, starts, who FROM shifts ORDER BY id", 0))
        << error.toStdString();
    recordset.Edit();
    ASSERT_TRUE(recordset.SetFieldValue("starts", QDateTime(QDate(1899, 12, 30), QTime(7, 0))));
    ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  }
  EXPECT_EQ(Scalar("SELECT '' || starts FROM shifts WHERE id = 1"), "07:00:00");  // as stored
  {
    // Keyless: every value locates the row.
    CMorvelRecordset recordset;
    ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT starts, seen, day, who FROM loose ORDER BY who", 0))
        << error.toStdString();
    for (const char* who : {"ann2", "bob2"}) {
      recordset.Edit();
      ASSERT_TRUE(recordset.SetFieldValue("who", QString(who)));
      ASSERT_TRUE(recordset.Update()) << who << ": " << recordset.GetLastErrorString().toStdString();
      recordset.MoveNext();
    }
  }
  EXPECT_EQ(Scalar("SELECT group_concat(starts || '=' || who, ' ') FROM loose"), "06:00=ann2 14:30:15.250000=bob2");
  // A row changed meanwhile is still refused.
  Run("UPDATE loose SET starts = '06:01' WHERE who = 'ann2'");
  CMorvelRecordset recordset;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT starts, who FROM loose ORDER BY who", 0))
      << error.toStdString();
  Run("UPDATE loose SET starts = '06:02' WHERE who = 'ann2'");
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("who", QString("cid")));
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM loose WHERE who = 'cid'"), "0");
}

TEST_F(SqliteTest, DecimalsTheDriverCallsDoublesCompareByEveryDigit) {
  // The driver describes NUMERIC(38,10) as a double but writes the stored digits.
  Run("CREATE TABLE amounts (id INTEGER PRIMARY KEY, n NUMERIC(38,10))");
  Run("INSERT INTO amounts VALUES (1, 12345678901234567)");
  Run("INSERT INTO amounts VALUES (2, 12345678901234568)");
  Run("INSERT INTO amounts VALUES (3, 1.5)");
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, n FROM amounts ORDER BY id", 0)) << error.toStdString();
  struct Case {
    const char* criteria;
    long id;
  } cases[] = {{"n = 12345678901234568", 2}, {"n = 12345678901234567", 1}, {"n > 12345678901234567", 2}, {"n = 1.5", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.criteria);
    ASSERT_TRUE(recordset.FindFirst(c.criteria));
    long id = 0;
    ASSERT_TRUE(recordset.GetFieldValue("id", id));
    EXPECT_EQ(id, c.id);
    ASSERT_TRUE(recordset.SetFilter(c.criteria));
    EXPECT_EQ(recordset.GetRecordCount(), 1);
    ASSERT_TRUE(recordset.SetFilter(QString()));
  }
  QString text;
  recordset.MoveFirst();
  ASSERT_TRUE(recordset.GetFieldValue("n", text, ""));
  EXPECT_EQ(text, "12345678901234567");
  // Written back, the value keeps its digits too.
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("n", QString("98765432109876543")));
  ASSERT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT n FROM amounts WHERE id = 1"), QByteArray("98765432109876543"));
}

}  // namespace

// The driver reads a real to 15 significant digits: a value with more cannot be told from its
// neighbours, so an edit that compares it is refused with the reason and writes nothing.
TEST_F(SqliteTest, ARealWithMoreDigitsThanTheDriverReadsIsNotOverwritten) {
  Run("CREATE TABLE longreal (id INTEGER PRIMARY KEY, c DOUBLE PRECISION, tag VARCHAR(10))");
  // Written as a sum: the driver would round the literal 0.30000000000000004 itself.
  Run("INSERT INTO longreal VALUES (1, 0.1 + 0.2, 'a')");
  ASSERT_EQ(PlainValue("SELECT COUNT(*) FROM longreal WHERE c = 0.1 + 0.2 AND c <> 0.3"), QByteArray("1"));
  auto database = OpenDatabase();
  CMorvelRecordset recordset;
  QString error;
  ASSERT_TRUE(recordset.Open(error, database->GetActiveConnection(), "SELECT id, c, tag FROM longreal", 0)) << error.toStdString();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("c", 0.5));
  EXPECT_FALSE(recordset.Update());
  EXPECT_EQ(recordset.GetLastError(), ado::kRowChanged);
  EXPECT_TRUE(recordset.GetLastErrorString().contains("more digits than the SQLite driver reads"))
      << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT COUNT(*) FROM longreal WHERE c = 0.1 + 0.2"), QByteArray("1"));
  // A column beside it is written: the key locates the row, and the real is not compared.
  recordset.CancelUpdate();
  recordset.Edit();
  ASSERT_TRUE(recordset.SetFieldValue("tag", QString("b")));
  EXPECT_TRUE(recordset.Update()) << recordset.GetLastErrorString().toStdString();
  EXPECT_EQ(PlainValue("SELECT tag FROM longreal WHERE c = 0.1 + 0.2"), QByteArray("b"));
}
