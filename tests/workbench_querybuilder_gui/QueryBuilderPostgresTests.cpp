// The query builder on real widgets over the PostgreSQL ODBC driver: owner-qualified tables and
// a driver that folds unquoted names to lower case.
#include "BuilderFixture.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

namespace {

// Adds nothing to BuilderFixture; it only groups the PostgreSQL tests.
class PostgresBuilder : public BuilderFixture {};

TEST_F(PostgresBuilder, BuildsPastesAndRunsAJoinedQuery) {
  REQUIRE_PG();
  const std::string database = testenv::createPgDatabase("builder");
  // The DSN is the database's own name with "pg_" in front.
  testenv::addPgDsn("pg_" + database, database);
  testenv::pgPsql(database,
                  "create table customers (id int, name varchar(40), \"order\" int);"
                  "create table \"Order Items\" (\"Cust ID\" int, \"Total\" int);" +
                      std::string(kCustomerRows) + ";" + kItemRows);
  loginUser = testenv::pgServer()->user;
  loginPassword = testenv::pgServer()->password;
  TfrmWork* window = OpenWindow("pg_" + database);
  ASSERT_TRUE(window->IsConnected());
  // Tables are named with their owner, and the owner "public" is quoted in the statement. The
  // alias Ord comes in double quotes, since the driver would fold it to lower case unquoted, while
  // the lower-case cus, customers and name stay bare.
  BuildAndRunShopQuery(*window, "public.customers", "public.Order Items",
                       {"select cus.name, cus.\"order\", SUM(\"Ord\".\"Total\")",
                        "from \"public\".customers cus, \"public\".\"Order Items\" \"Ord\"",
                        "where cus.id = \"Ord\".\"Cust ID\"",
                        "\tand (cus.name like 'A%' or cus.name like 'O''B%')",
                        "Group By cus.name, cus.\"order\""});
}

// Schema "a.b" and table "c.d": the chooser, the window and the statement keep owner and
// name apart, and the statement runs.
TEST_F(PostgresBuilder, DotsInASchemaAndATableNameKeepThemApart) {
  REQUIRE_PG();
  const std::string database = testenv::createPgDatabase("dots");
  testenv::addPgDsn("pg_" + database, database);
  testenv::pgPsql(database,
                  "create schema \"a.b\"; create table \"a.b\".\"c.d\" (id int);"
                  "insert into \"a.b\".\"c.d\" values (7)");
  loginUser = testenv::pgServer()->user;
  loginPassword = testenv::pgServer()->password;
  TfrmWork* window = OpenWindow("pg_" + database);
  ASSERT_TRUE(window->IsConnected());
  // Emptied so the text run afterwards holds only what the builder pastes.
  window->Form()->txtQuery->setText("");
  UseBuilder(*window, [&](TfrmWizard& wizard) {
    ASSERT_EQ(wizard.TableWindows().size(), 1u);
    // The chooser's entry "a.b.c.d" has three dots, yet the model keeps owner "a.b" and name "c.d"
    // apart.
    EXPECT_EQ(wizard.Model().tables[0].name, (TObjectName{"a.b", "c.d"}));
    // The title is the owner and name joined by a dot, then the alias in brackets. The alias is
    // all of "c.d", dot included.
    EXPECT_EQ(wizard.TableWindows()[0]->windowTitle(), "a.b.c.d (c.d)");
    Tick(*wizard.TableWindows()[0], 0);
    // The names holding a dot are quoted in both the select and from lines, while id stays bare.
    EXPECT_EQ(Lines(wizard), std::vector<std::string>({"select \"c.d\".id", "from \"a.b\".\"c.d\" \"c.d\"", ""}));
    QTest::mouseClick(wizard.Form()->btnClose, Qt::LeftButton);
  }, AddTables({"a.b.c.d"}));
  ResultInGrid = true;
  Run(*window, window->Form()->txtQuery->text().toStdString());
  // The one row inserted, 7, comes back through the pasted statement.
  EXPECT_EQ(ResultRows(*window), std::multiset<std::string>{"7"});
}

}  // namespace
