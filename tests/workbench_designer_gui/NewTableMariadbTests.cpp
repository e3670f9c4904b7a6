// The new-table designer on MariaDB through its ODBC driver: upper-case type names, names quoted
// with backquotes, and a default whose backslash the server would read as an escape.
#include "DesignerFixture.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

namespace {

class MariadbDesigner : public DesignerFixture {
 protected:
  void SetUp() override {
    DesignerFixture::SetUp();
    REQUIRE_MARIA();
    loginUser = testenv::mariaServer()->user;
    loginPassword = testenv::mariaServer()->password;
    database = testenv::createMariaDatabase("newtable");
    dsn = "nt" + database.substr(database.find('_'));
    testenv::addMariaDsn(dsn, database);
  }
  std::string Sql(const std::string& sql) { return testenv::mariaSql(database, sql); }

  std::string database;
  std::string dsn;
};

TEST_F(MariadbDesigner, CreatesTablesWhoseDefaultsKeepQuotesAndBackslashes) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  // The session may read backslashes literally: the default then goes as typed.
  Run(*window, "set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
  for (bool escapes : {false, true}) {
    SCOPED_TRACE(escapes ? "backslash escapes" : "no backslash escapes");
    if (escapes) Run(*window, "set session sql_mode = replace(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '')");
    const std::string table = escapes ? "Parts" : "Spare Parts";
    const bool created = DesignFrom(*window, [&](TfrmNewTable& designer) {
      TypeTableName(designer, table);
      TypeCell(designer, 0, kColName, "id");
      Choose(designer, 0, kColType, "INT");
      Choose(designer, 0, kColNull, "not null");
      TypeCell(designer, 1, kColName, "price");
      Choose(designer, 1, kColType, "DECIMAL");
      TypeCell(designer, 1, kColPrecision, "10");
      TypeCell(designer, 1, kColScale, "2");
      TypeCell(designer, 2, kColName, "label");
      Choose(designer, 2, kColType, "VARCHAR");
      TypeCell(designer, 2, kColSize, "20");
      TypeCell(designer, 2, kColDefault, "it's C:\\temp");
      EXPECT_EQ(Script(designer),
                "create table " + std::string(escapes ? "Parts" : "`Spare Parts`") +
                    "(\n\tid\tINT not null,\n\tprice\tDECIMAL(10, 2),\n\tlabel\tVARCHAR(20) default " +
                    (escapes ? "'it''s C:\\\\temp'" : "'it''s C:\\temp'") + "\n)");
      EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
    });
    EXPECT_TRUE(created);
    EXPECT_EQ(Sql("insert into `" + table + "`(id) values (1); select label, price from `" + table + "`"),
              "it's C:\\\\temp\tNULL\n");  // the client writes a backslash as two
  }
}

// Type and null entries typed at a person's pace into the closed lists: a list is searched as the
// letters come, whatever the case of the driver's names, and the cell takes it when left.
TEST_F(MariadbDesigner, TypedListEntriesAreTakenWhenTheListIsLeft) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  DesignFrom(*window, [&](TfrmNewTable& designer) {
    TypeTableName(designer, "typelist");
    TypeIntoGrid(designer, "nm\tvarchar\t20\t\tnot null\tamt\tinteger\t\tnull\n");
    EXPECT_EQ(Script(designer), "create table typelist(\n\tnm\tVARCHAR(20) not null,\n\tamt\tINTEGER null\n)");
    EXPECT_EQ(Create(designer), std::vector<std::string>{"Table successfully created"});
  });
}

}  // namespace
