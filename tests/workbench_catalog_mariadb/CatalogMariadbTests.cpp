// Catalog reads through the MariaDB ODBC driver: databases are catalogs, there are no owners, and
// names are quoted with backquotes.
#include "CatalogFixture.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

class MariaDriver final : public CatalogDriver {
 public:
  std::unique_ptr<TDereviDB> Connect(MessageReceiver* owner) override {
    static int databases = 0;
    database = testenv::createMariaDatabase("catalog");
    std::string dsn = "catalogmaria" + std::to_string(++databases);
    testenv::addMariaDsn(dsn, database);
    auto server = *testenv::mariaServer();
    auto db = std::make_unique<TDereviDB>(owner, server.user, server.password, dsn, true);
    if (!db->Connected) return db;
    // The shared statements quote names the standard way; backquotes quote in this mode too.
    EXPECT_TRUE(Execute(*db, "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
    for (const auto& sql : CommonFixtureSchema()) EXPECT_TRUE(Execute(*db, sql)) << sql;
    return db;
  }
  bool Available() override { return testenv::mariaServer().has_value(); }
  std::vector<std::string> ExtraTables() const override { return {}; }
  std::string Owner() const override { return ""; }
  std::vector<FixtureColumn> OrdersColumns() const override {
    // The Unicode driver reports text columns as wide characters.
    return {{"OrderID", "INT", SQL_INTEGER, 10, 0, false},
            {"CustID", "INT", SQL_INTEGER, 10, 0, true},
            {"Amount", "DECIMAL", SQL_DECIMAL, 10, 2, true},
            {"b", "VARCHAR", SQL_WVARCHAR, 10, 0, true},
            {"a", "INT", SQL_INTEGER, 10, 0, true}};
  }
  bool ReportsDescendingIndexes() const override { return true; }
  std::string TypeAfterCreateParams() const override { return "INTEGER"; }
  // The server keeps an index of its own for the foreign key column CustID.
  std::size_t OrdersIndexCount() const override { return 4; }
  std::string OrdersDependents() const override { return ""; }

  std::string database;
};

class MariaCatalogTest : public CatalogTest {
 protected:
  MariaDriver& Maria() { return static_cast<MariaDriver&>(*driver); }
};

}  // namespace

std::unique_ptr<CatalogDriver> MakeCatalogDriver() { return std::make_unique<MariaDriver>(); }

namespace {

TEST_F(MariaCatalogTest, DatabasesAreCatalogsSoNamesArePlainAndQuotedWithBackquotes) {
  EXPECT_FALSE(db->OwnerQualified);
  EXPECT_EQ(db->IdentifierQuote, "`");
  std::vector<std::string> owners = {"kept"};
  ASSERT_TRUE(db->GetOwners(owners));
  EXPECT_THAT(owners, ElementsAre("kept"));

  TDBTableList list;
  ASSERT_TRUE(db->GetTableList(1, list, "  ", ""));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Owner, "");
  EXPECT_EQ(list[0]->Name, "BigOrders");
  // Only the connection's own database is read: another database's tables stay out.
  testenv::mariaSql(testenv::createMariaDatabase("other"), "CREATE TABLE elsewhere (x INT)");
  TDBTableList tables;
  ASSERT_TRUE(db->GetTableList(0, tables, "", ""));
  for (const auto& table : tables) EXPECT_NE(table->Name, "elsewhere");
}

TEST_F(MariaCatalogTest, NamesNeedingQuotesAreReadByTheirOwnText) {
  ASSERT_TRUE(CatalogDriver::Execute(*db, "CREATE TABLE `odd name` (`the col` INT, `é` VARCHAR(3))"));
  TDBTableList list;
  ASSERT_TRUE(db->GetTableList(0, list, "", ""));
  TDBTables* odd = db->GetTableFromList(list, "odd name");
  ASSERT_NE(odd, nullptr);
  db->FillColumnInformation(*odd);
  ASSERT_TRUE(odd->FieldList.has_value());
  std::vector<std::string> names;
  for (const auto& field : *odd->FieldList) names.push_back(field.Name);
  EXPECT_THAT(names, ElementsAre("the col", "\xC3\xA9"));
  EXPECT_THAT(BoxTexts(), IsEmpty());
}

}  // namespace
