// The query builder on real widgets over the MariaDB ODBC driver: databases are catalogs with no
// owners, and names are quoted with backquotes.
#include "BuilderFixture.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"

namespace {

// Adds nothing to BuilderFixture; it only groups the MariaDB tests apart from those of the other
// drivers.
class MariadbBuilder : public BuilderFixture {};

TEST_F(MariadbBuilder, BuildsPastesAndRunsAJoinedQuery) {
  REQUIRE_MARIA();
  // The DSN is "qb" plus the database's name from its first underscore on: a database
  // "t_builder_1" gives "qb_builder_1". A name with no underscore makes find return npos, and
  // substr then throws std::out_of_range.
  const std::string database = testenv::createMariaDatabase("builder");
  const std::string dsn = "qb" + database.substr(database.find('_'));
  testenv::addMariaDsn(dsn, database);
  // The shared rows quote names the standard way.
  testenv::mariaSql(database,
                    "set session sql_mode = concat(@@sql_mode, ',ANSI_QUOTES');"
                    "create table customers (id int, name varchar(40), `order` int);"
                    "create table `Order Items` (`Cust ID` int, `Total` int);" +
                        std::string(kCustomerRows) + ";" + kItemRows);
  // The test server's credentials go into the fixture before the window is opened on the DSN.
  loginUser = testenv::mariaServer()->user;
  loginPassword = testenv::mariaServer()->password;
  TfrmWork* window = OpenWindow(dsn);
  // An ASSERT here ends the test, so nothing below runs on a window without a connection.
  ASSERT_TRUE(window->IsConnected());
  // Only the reserved word order and the names holding a blank come in backquotes; customers,
  // name, Total and the aliases stay bare. The apostrophe of O'Brien is doubled in the literal.
  BuildAndRunShopQuery(*window, "customers", "Order Items",
                       {"select cus.name, cus.`order`, SUM(Ord.Total)",
                        "from customers cus, `Order Items` Ord",
                        "where cus.id = Ord.`Cust ID`",
                        "\tand (cus.name like 'A%' or cus.name like 'O''B%')",
                        "Group By cus.name, cus.`order`"});
}

// Without NO_BACKSLASH_ESCAPES the server reads "\t", "\n" and a closing "\'" as escapes: values
// holding backslashes must still match themselves.
TEST_F(MariadbBuilder, ValuesWithBackslashesMatchThemselves) {
  REQUIRE_MARIA();
  const std::string database = testenv::createMariaDatabase("slash");
  const std::string dsn = "qs" + database.substr(database.find('_'));
  testenv::addMariaDsn(dsn, database);
  // Read with escapes, '\\' is one backslash, so the first two rows store C:\temp\new.txt and
  // ends\. In the third, \t and \n become a tab and a line feed, so it never equals the typed
  // value and is left out of the expected result.
  testenv::mariaSql(database,
                    "create table files (path varchar(60));"
                    R"(insert into files values ('C:\\temp\\new.txt'), ('ends\\'), ('C:\temp\new.txt'))");
  loginUser = testenv::mariaServer()->user;
  loginPassword = testenv::mariaServer()->password;
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  // Emptied so the text run afterwards holds only what the builder pastes.
  window->Form()->txtQuery->setText("");
  UseBuilder(*window, [&](TfrmWizard& wizard) {
    // AddTables({"files"}) has made exactly one table window.
    ASSERT_EQ(wizard.TableWindows().size(), 1u);
    Tick(*wizard.TableWindows()[0], 0);
    Ui::TfrmWizard& form = *wizard.Form();
    // The criteria grid's column 1: row 0 the field, row 1 the operator, rows 2 and 3 two values
    // of the same criterion. The result holding both rows shows that either value matches.
    Choose(*form.grdCriteria, 1, 0, "fil.path");
    Choose(*form.grdCriteria, 1, 1, "Equals");
    TypeValue(*form.grdCriteria, 1, 2, R"(C:\temp\new.txt)");
    TypeValue(*form.grdCriteria, 1, 3, R"(ends\)");
    // Closing with the button is what pastes the built statement into txtQuery.
    QTest::mouseClick(form.btnClose, Qt::LeftButton);
  }, AddTables({"files"}));
  // Set so that ResultRows has a result grid to read.
  ResultInGrid = true;
  Run(*window, window->Form()->txtQuery->text().toStdString());
  EXPECT_EQ(ResultRows(*window), (std::multiset<std::string>{R"(C:\temp\new.txt)", R"(ends\)"}));
}

}  // namespace
