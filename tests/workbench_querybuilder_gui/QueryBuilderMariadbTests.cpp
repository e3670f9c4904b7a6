// The query builder on real widgets over the MariaDB ODBC driver: databases are catalogs with no
// owners, and names are quoted with backquotes.
#include "BuilderFixture.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

namespace {

class MariadbBuilder : public BuilderFixture {};

TEST_F(MariadbBuilder, BuildsPastesAndRunsAJoinedQuery) {
  REQUIRE_MARIA();
  const std::string database = testenv::createMariaDatabase("builder");
  const std::string dsn = "qb" + database.substr(database.find('_'));
  testenv::addMariaDsn(dsn, database);
  // The shared rows quote names the standard way.
  testenv::mariaSql(database,
                    "set session sql_mode = concat(@@sql_mode, ',ANSI_QUOTES');"
                    "create table customers (id int, name varchar(40), `order` int);"
                    "create table `Order Items` (`Cust ID` int, `Total` int);" +
                        std::string(kCustomerRows) + ";" + kItemRows);
  loginUser = testenv::mariaServer()->user;
  loginPassword = testenv::mariaServer()->password;
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  BuildAndRunShopQuery(*window, "customers", "Order Items",
                       {"select cus.name, cus.`order`, SUM(Ord.Total)",
                        "from customers cus, `Order Items` Ord",
                        "where cus.id = Ord.`Cust ID`",
                        "\tand (cus.name like 'A%' or cus.name like 'O''B%')",
                        "Group By cus.name, cus.`order`"});
}

}  // namespace
