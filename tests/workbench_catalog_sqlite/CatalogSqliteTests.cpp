// Catalog reads through the SQLite3 ODBC driver: no owners, no procedures.
#include "CatalogFixture.h"
#include "OdbcTestEnv.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

class SqliteDriver final : public CatalogDriver {
 public:
  std::unique_ptr<TDereviDB> Connect(MessageReceiver* owner) override {
    static int databases = 0;
    std::string dsn = "catalog" + std::to_string(++databases);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    // The driver takes any user; a user keeps the login dialog away.
    auto db = std::make_unique<TDereviDB>(owner, "tester", "", dsn, true);
    if (!db->Connected) return db;
    for (const auto& sql : CommonFixtureSchema()) EXPECT_TRUE(Execute(*db, sql)) << sql;
    EXPECT_TRUE(Execute(*db, R"(CREATE TABLE "Notes" ("Body" LONGVARCHAR, "Price" DECIMAL(10,2)))"));
    return db;
  }
  bool Available() override { return true; }
  std::vector<std::string> ExtraTables() const override { return {"Notes"}; }
  std::string Owner() const override { return ""; }
  std::vector<FixtureColumn> OrdersColumns() const override {
    // As this driver reports them: the declared type text, odd sizes and scales included.
    return {{"OrderID", "INTEGER", SQL_INTEGER, 9, 10, true},
            {"CustID", "INTEGER", SQL_INTEGER, 9, 10, true},
            {"Amount", "DECIMAL(10,2)", SQL_VARCHAR, 2, 10, true},
            {"b", "VARCHAR(10)", SQL_VARCHAR, 10, 10, true},
            {"a", "INTEGER", SQL_INTEGER, 9, 10, true}};
  }
  bool ReportsDescendingIndexes() const override { return false; }
  std::string TypeAfterCreateParams() const override { return "integer"; }
  std::string OrdersDependents() const override { return ""; }
};

class SqliteCatalogTest : public CatalogTest {};

}  // namespace

std::unique_ptr<CatalogDriver> MakeCatalogDriver() { return std::make_unique<SqliteDriver>(); }

namespace {

TEST_F(SqliteCatalogTest, NoOwnersSoNamesArePlain) {
  EXPECT_FALSE(db->OwnerQualified);
  std::vector<std::string> owners = {"kept"};
  ASSERT_TRUE(db->GetOwners(owners));
  EXPECT_THAT(owners, ElementsAre("kept"));

  TDBTableList list;
  ASSERT_TRUE(db->GetTableList(1, list, "  ", ""));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Owner, "");
  EXPECT_EQ(db->GetTableFromList(list, "BigOrders"), list[0].get());
  EXPECT_THAT(progress.texts, ElementsAre("Retrieving info for: BigOrders"));
}

TEST_F(SqliteCatalogTest, OtherFiltersPassTheirTypeLists) {
  // An empty type list is left to the driver, which lists everything.
  std::vector<std::string> names;
  ASSERT_TRUE(db->GetTableNames(9, &names, "", ""));
  EXPECT_THAT(names, UnorderedElementsAre("Customers", "NoKey", "Orders", "my_tab", "myXtab",
                                          "Notes", "BigOrders"));
  ASSERT_TRUE(db->GetTableNames(3, &names, "", ""));
  EXPECT_THAT(names, IsEmpty());
  ASSERT_TRUE(db->GetTableNames(2, &names, "", "Cust%"));
  EXPECT_THAT(names, ElementsAre("Customers"));
}

TEST_F(SqliteCatalogTest, NamesOfMoreThan255BytesAreReadWhole) {
  std::string name;
  for (int i = 0; i < 130; ++i) name += "\xC3\xA4";  // 260 bytes of a two-byte character
  ASSERT_TRUE(CatalogDriver::Execute(*db, "CREATE TABLE \"" + name + "\" (\"c\" INTEGER)"));
  std::vector<std::string> names;
  ASSERT_TRUE(db->GetTableNames(0, &names, "", "\xC3\xA4%"));
  ASSERT_EQ(names.size(), 1u);
  // A cut name would name another table or none.
  EXPECT_EQ(names[0], name);
}

TEST_F(SqliteCatalogTest, NoProcedures) {
  TDBProcList procedures;
  ASSERT_TRUE(db->GetProcedures(procedures, ""));
  EXPECT_THAT(procedures, IsEmpty());
}

TEST_F(SqliteCatalogTest, ColumnTypeByNameBeforeAnEarlierTypeOfTheSameDataType) {
  // The driver lists "text" before "longvarchar", both long character types.
  TDBTypeInfo type;
  ASSERT_TRUE(db->getColumnInfo("Notes", "Body", type));
  EXPECT_STREQ(type.TypeName, "longvarchar");
  // "DECIMAL(10,2)" is not a type of the list; its data type (VARCHAR here) picks the first one.
  ASSERT_TRUE(db->getColumnInfo("Notes", "Price", type));
  EXPECT_EQ(type.DataType, SQL_VARCHAR);
  EXPECT_STREQ(type.TypeName, "varchar");
}

TEST_F(SqliteCatalogTest, LongResultColumnsAreMarked) {
  const std::string select = R"(SELECT "Body", "Price" FROM "Notes")";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
      db->hStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(select.c_str())), SQL_NTS)));
  std::vector<TDBFields> fields;
  ASSERT_TRUE(db->GetResultColumns(fields, nullptr));
  SQLFreeStmt(db->hStmt, SQL_CLOSE);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_TRUE(fields[0].IsLong);
  EXPECT_EQ(fields[0].CType, SQL_C_CHAR);
  EXPECT_FALSE(fields[1].IsLong);
}

}  // namespace
