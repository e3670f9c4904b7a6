// Catalog reads through the PostgreSQL ODBC driver: owners (schemas), procedures and a server
// that goes away.
#include "CatalogFixture.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <gmock/gmock.h>

#include <chrono>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

namespace {

// Each connection gets a new database registered under its own DSN, then the shared schema plus
// PostgreSQL-only objects that the tests below read.
class PostgresDriver final : public CatalogDriver {
 public:
  std::unique_ptr<TDereviDB> Connect(MessageReceiver* owner) override {
    // The counter keeps DSN names distinct within the run: the first connection registers
    // catalogpg1, the next catalogpg2.
    static int databases = 0;
    database = testenv::createPgDatabase("catalog");
    std::string dsn = "catalogpg" + std::to_string(++databases);
    testenv::addPgDsn(dsn, database);
    // Dereferences the optional server; Available reports whether one is there.
    auto server = *testenv::pgServer();
    auto db = std::make_unique<TDereviDB>(owner, server.user, server.password, dsn, true);
    // A failed connection is returned without a schema, so the caller can check Connected itself.
    if (!db->Connected) return db;
    for (const auto& sql : CommonFixtureSchema()) EXPECT_TRUE(Execute(*db, sql)) << sql;
    // The extra objects are add_tax (two parameters and a result) for the procedure test, and
    // "sales"."Items", whose foreign key reaches public Orders from another owner. They also
    // include the pair "my_s" and "myXs", which a pattern treating "_" as a wildcard would both
    // match.
    const char* extra[] = {
        R"(CREATE FUNCTION "add_tax"("price" NUMERIC, "rate" INTEGER) RETURNS NUMERIC
           AS 'SELECT $1 * (1 + $2 / 100.0)' LANGUAGE SQL)",
        R"(CREATE SCHEMA "sales")",
        R"(CREATE TABLE "sales"."Items" ("ItemID" INTEGER PRIMARY KEY,
                                         "OrderRef" INTEGER REFERENCES "Orders"("OrderID")))",
        // "_" in an owner name must not match "myXs".
        R"(CREATE SCHEMA "my_s")",
        R"(CREATE SCHEMA "myXs")",
        R"(CREATE TABLE "my_s"."t1" ("c" INTEGER))",
        R"(CREATE TABLE "myXs"."t2" ("c" INTEGER))",
        R"(CREATE FUNCTION "my_s"."f1"() RETURNS INTEGER AS 'SELECT 1' LANGUAGE SQL)",
        R"(CREATE FUNCTION "myXs"."f2"() RETURNS INTEGER AS 'SELECT 2' LANGUAGE SQL)",
    };
    for (const char* sql : extra) EXPECT_TRUE(Execute(*db, sql)) << sql;
    return db;
  }
  bool Available() override { return testenv::pgServer().has_value(); }
  std::vector<std::string> ExtraTables() const override { return {}; }
  std::string Owner() const override { return "public"; }
  // Orders as this driver describes it, with PostgreSQL's own type names int4, numeric and varchar
  // beside their ODBC types.
  std::vector<FixtureColumn> OrdersColumns() const override {
    return {{"OrderID", "int4", SQL_INTEGER, 10, 0, false},
            {"CustID", "int4", SQL_INTEGER, 10, 0, true},
            {"Amount", "numeric", SQL_NUMERIC, 10, 2, true},
            {"b", "varchar", SQL_VARCHAR, 10, 0, true},  // NULL scale after Amount's 2
            {"a", "int4", SQL_INTEGER, 10, 0, true}};
  }
  bool ReportsDescendingIndexes() const override { return true; }
  std::string TypeAfterCreateParams() const override { return "date"; }
  // Items.OrderRef references Orders.OrderID, created among the extra objects.
  std::string OrdersDependents() const override { return "Items.OrderRef"; }

  std::string database;
};

class PostgresCatalogTest : public CatalogTest {
 protected:
  // The static_cast relies on MakeCatalogDriver creating a PostgresDriver.
  PostgresDriver& Pg() { return static_cast<PostgresDriver&>(*driver); }
};

}  // namespace

std::unique_ptr<CatalogDriver> MakeCatalogDriver() { return std::make_unique<PostgresDriver>(); }

namespace {

TEST_F(PostgresCatalogTest, OwnersAreListedOnceEach) {
  EXPECT_TRUE(db->OwnerQualified);
  // The list already holds "public", so the count of 1 shows GetOwners adds no second copy of a
  // name it already has.
  std::vector<std::string> owners = {"public"};
  ASSERT_TRUE(db->GetOwners(owners));
  EXPECT_EQ(std::count(owners.begin(), owners.end(), "public"), 1);
  EXPECT_THAT(owners, Contains("sales"));
  EXPECT_THAT(owners, Contains("my_s"));
  EXPECT_THAT(owners, Contains("myXs"));
  EXPECT_THAT(owners, Not(Contains("")));
}

TEST_F(PostgresCatalogTest, OwnerNamesMatchLiterally) {
  std::vector<std::string> names;
  // "my_s" must match only itself, giving t1 and not myXs's t2; the procedures below are filtered
  // the same way.
  ASSERT_TRUE(db->GetTableNames(0, &names, "my_s", ""));
  EXPECT_THAT(names, ElementsAre("my_s.t1"));

  TDBProcList procedures;
  ASSERT_TRUE(db->GetProcedures(procedures, "my_s"));
  ASSERT_EQ(procedures.size(), 1u);
  EXPECT_EQ(procedures[0]->Name, "f1");
  EXPECT_EQ(procedures[0]->Owner, "my_s");
}

TEST_F(PostgresCatalogTest, WithoutOwnerEveryOwnersTablesAreListed) {
  std::vector<std::string> names;
  // An empty owner spans all owners, so "t%" finds tables in both my_s and myXs; a blank owner " "
  // also spans all owners, finding sales.Items.
  ASSERT_TRUE(db->GetTableNames(0, &names, "", "t%"));
  EXPECT_THAT(names, UnorderedElementsAre("my_s.t1", "myXs.t2"));
  ASSERT_TRUE(db->GetTableNames(0, &names, " ", "Items"));
  EXPECT_THAT(names, ElementsAre("sales.Items"));
}

TEST_F(PostgresCatalogTest, LookupsNeedTheOwner) {
  TDBTableList tables;
  ASSERT_TRUE(db->GetTableList(4, tables, "", ""));
  TDBTables* items = db->GetTableFromList(tables, "sales.Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Owner, "sales");
  // A bare name is not found when tables are owner-qualified, and the lookup shows "Table not
  // found" in a box.
  EXPECT_EQ(db->GetTableFromList(tables, "Items"), nullptr);
  EXPECT_THAT(BoxTexts(), ElementsAre("Table not found"));

  db->FillKeyInformation(*items);
  EXPECT_EQ(items->PrimaryKeys, "ItemID");
  // Foreign keys read as "column (table.column)".
  EXPECT_EQ(items->ForeignKeys, "OrderRef (Orders.OrderID)");
}

TEST_F(PostgresCatalogTest, ProcedureParametersAndResult) {
  TDBProcList procedures;
  ASSERT_TRUE(db->GetProcedures(procedures, "public"));
  ASSERT_EQ(procedures.size(), 1u);
  EXPECT_EQ(procedures[0]->Name, "add_tax");
  // Listed procedures start selected, and their fields stay unread until FillProcedureDetail.
  EXPECT_TRUE(procedures[0]->Selected);
  EXPECT_FALSE(procedures[0]->Fields.has_value());
  EXPECT_THAT(progress.texts, ElementsAre("Retrieving info for: public.add_tax"));

  TDBProcs* addTax = db->GetProcFromList(procedures, "public.add_tax");
  ASSERT_EQ(addTax, procedures[0].get());
  // Filling twice still gives three fields, so a second read replaces the fields instead of
  // appending to them.
  for (int read = 0; read < 2; ++read) {
    db->FillProcedureDetail(addTax);
    ASSERT_TRUE(addTax->Fields.has_value());
    ASSERT_EQ(addTax->Fields->size(), 3u);
  }
  const auto& fields = *addTax->Fields;
  // The return value comes first, then the parameters in declaration order.
  EXPECT_EQ(fields[0].ColumnType, SQL_RETURN_VALUE);
  EXPECT_EQ(fields[0].TypeName, "numeric");
  EXPECT_EQ(fields[1].Name, "price");
  EXPECT_EQ(fields[1].ColumnType, SQL_PARAM_INPUT);
  EXPECT_EQ(fields[1].DataType, SQL_NUMERIC);
  EXPECT_EQ(fields[2].Name, "rate");
  EXPECT_EQ(fields[2].TypeName, "int4");
  EXPECT_EQ(fields[2].DataType, SQL_INTEGER);
  EXPECT_EQ(fields[2].ColumnSize, 10);
}

TEST_F(PostgresCatalogTest, MissingProcedureIsOnlyLogged) {
  db->FillProcedureDetail(nullptr);
  EXPECT_THAT(BoxTexts(), IsEmpty());
}

TEST_F(PostgresCatalogTest, TextResultColumnsAreLong) {
  ASSERT_TRUE(CatalogDriver::Execute(*db, R"(CREATE TABLE "Doc" ("Body" TEXT))"));
  const std::string select = R"(SELECT "Body" FROM "Doc")";
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
      db->hStmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(select.c_str())), SQL_NTS)));
  std::vector<TDBFields> fields;
  ASSERT_TRUE(db->GetResultColumns(fields, nullptr));
  // Closes the cursor so hStmt can run the next statement.
  SQLFreeStmt(db->hStmt, SQL_CLOSE);
  ASSERT_EQ(fields.size(), 1u);
  // A TEXT column is reported as SQL_LONGVARCHAR and marked long.
  EXPECT_EQ(fields[0].SQLType, SQL_LONGVARCHAR);
  EXPECT_TRUE(fields[0].IsLong);
}

TEST_F(PostgresCatalogTest, ReadsEndCleanlyWhenTheServerGoesAway) {
  TDBTableList tables;
  ASSERT_TRUE(db->GetTableList(0, tables, "public", ""));
  TDBTables* orders = db->GetTableFromList(tables, "public.Orders");
  ASSERT_NE(orders, nullptr);
  // A value set beforehand, to show that a failed key read leaves it unchanged.
  orders->PrimaryKeys = "kept";
  // Ends every other session on the test database, including this connection, but not psql's own.
  testenv::pgPsql(Pg().database,
                  "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                      Pg().database + "' AND pid <> pg_backend_pid()");
  // Cleared so the check below sees only errors raised after the server dropped the connection.
  db->ErrorList.clear();

  TDBTableList again;
  EXPECT_FALSE(db->GetTableList(0, again, "public", ""));
  EXPECT_THAT(again, IsEmpty());
  EXPECT_FALSE(db->ErrorList.empty());

  // After the failure FieldList is set but empty, and the index and key reads end without raising
  // boxes.
  db->FillColumnInformation(*orders);
  ASSERT_TRUE(orders->FieldList.has_value());
  EXPECT_THAT(*orders->FieldList, IsEmpty());
  db->FillIndexInformation(orders);
  db->FillKeyInformation(*orders);
  EXPECT_EQ(orders->PrimaryKeys, "kept");
  TDBProcList procedures;
  EXPECT_FALSE(db->GetProcedures(procedures, "public"));
  EXPECT_THAT(procedures, IsEmpty());
  // Quiet connection: the failures are listed, never shown in boxes.
  EXPECT_THAT(BoxTexts(), IsEmpty());
}

}  // namespace
