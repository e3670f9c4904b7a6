// What the SQLite driver does differently: no output parameters, no procedures, data sources by
// name.
#include "DriverFixture.h"

#include "OdbcTestEnv.h"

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
