// The query builder on real widgets over the PostgreSQL ODBC driver: owner-qualified tables and
// a driver that folds unquoted names to lower case.
#include "BuilderFixture.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

namespace {

class PostgresBuilder : public BuilderFixture {};

TEST_F(PostgresBuilder, BuildsPastesAndRunsAJoinedQuery) {
  REQUIRE_PG();
  const std::string database = testenv::createPgDatabase("builder");
  testenv::addPgDsn("pg_" + database, database);
  testenv::pgPsql(database,
                  "create table customers (id int, name varchar(40), \"order\" int);"
                  "create table \"Order Items\" (\"Cust ID\" int, \"Total\" int);" +
                      std::string(kCustomerRows) + ";" + kItemRows);
  loginUser = testenv::pgServer()->user;
  loginPassword = testenv::pgServer()->password;
  TfrmWork* window = OpenWindow("pg_" + database);
  ASSERT_TRUE(window->IsConnected());
  BuildAndRunShopQuery(*window, "public.customers", "public.Order Items",
                       {"select cus.name, cus.\"order\", SUM(\"Ord\".\"Total\")",
                        "from \"public\".customers cus, \"public\".\"Order Items\" \"Ord\"",
                        "where cus.id = \"Ord\".\"Cust ID\"",
                        "\tand (cus.name like 'A%' or cus.name like 'O''B%')",
                        "Group By cus.name, cus.\"order\""});
}

}  // namespace
