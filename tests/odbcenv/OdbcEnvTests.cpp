// The private ODBC set-up every database suite stands on: every driver reachable through it.
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <sql.h>
#include <sqlext.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Connects with SQLConnect (dsn) or SQLDriverConnect (connection string) and reports the outcome.
bool connects(const std::string& dsn, const std::string& user, const std::string& password,
              const std::string& connectionString = {}) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  SQLRETURN rc;
  if (connectionString.empty()) {
    rc = SQLConnect(dbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)user.c_str(), SQL_NTS,
                    (SQLCHAR*)password.c_str(), SQL_NTS);
  } else {
    rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0,
                          nullptr, SQL_DRIVER_NOPROMPT);
  }
  bool ok = SQL_SUCCEEDED(rc);
  if (ok) SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return ok;
}

// Runs the probe twice under one process id (it replaces itself): the second run meets the
// database the first left, with a table in it, and must still get an empty one.
void expectAFreshDatabaseUnderAnEarlierProcessId(const std::string& server) {
  std::string output = testenv::commandOutput(std::string(DATABASE_NAME_PROBE) + " " + server + " 2");
  std::istringstream lines(output);
  std::string firstId, firstName, firstState, secondId, secondName, secondState;
  lines >> firstId >> firstName >> firstState >> secondId >> secondName >> secondState;
  ASSERT_EQ(firstId, secondId) << output;
  EXPECT_EQ(firstState, "fresh") << output;
  EXPECT_EQ(secondState, "fresh") << output;
}

TEST(OdbcTestEnv, SqliteDataSourcesAddedAtRunTimeConnect) {
  testenv::addSqliteDsn("first", testenv::newTempPath(".db"));
  EXPECT_TRUE(connects("first", "", ""));
  testenv::addSqliteDsn("second", testenv::newTempPath(".db"));
  EXPECT_TRUE(connects("second", "", ""));
  EXPECT_FALSE(connects("missing", "", ""));
  EXPECT_TRUE(connects("", "", "", testenv::sqliteConnectionString(testenv::newTempPath(".db"))));
}

TEST(OdbcTestEnv, PostgresDataSourceConnectsWithItsCredentials) {
  REQUIRE_PG();
  auto server = *testenv::pgServer();
  std::string database = testenv::createPgDatabase("envtest");
  testenv::addPgDsn("pg", database);
  EXPECT_TRUE(connects("pg", server.user, server.password));
  EXPECT_FALSE(connects("pg", server.user, "wrong"));
  EXPECT_TRUE(connects("", "", "", testenv::pgConnectionString(database)));
  EXPECT_EQ(testenv::pgPsql(database, "SELECT 40 + 2"), "42\n");
}

TEST(OdbcTestEnv, MariadbDataSourceConnectsWithItsCredentials) {
  REQUIRE_MARIA();
  auto server = *testenv::mariaServer();
  std::string database = testenv::createMariaDatabase("envtest");
  testenv::addMariaDsn("maria", database);
  EXPECT_TRUE(connects("maria", server.user, server.password));
  EXPECT_FALSE(connects("maria", server.user, "wrong"));
  EXPECT_TRUE(connects("", "", "", testenv::mariaConnectionString(database)));
  EXPECT_EQ(testenv::mariaSql(database, "SELECT 40 + 2"), "42\n");
}

// The servers outlive every test process and process ids come back once they wrap: a process under
// an earlier one's id gets an empty database, never the earlier one's with its tables.
TEST(OdbcTestEnv, APostgresDatabaseIsFreshUnderAnEarlierProcessId) {
  REQUIRE_PG();
  expectAFreshDatabaseUnderAnEarlierProcessId("postgres");
}

TEST(OdbcTestEnv, AMariadbDatabaseIsFreshUnderAnEarlierProcessId) {
  REQUIRE_MARIA();
  expectAFreshDatabaseUnderAnEarlierProcessId("mariadb");
}

// A database the server did not create under the name asked for (refused, or cut to the server's
// longest name) is an error, never a name handed back for a test to use.
TEST(OdbcTestEnv, ADatabaseNotCreatedAsNamedIsAnError) {
  REQUIRE_PG();
  REQUIRE_MARIA();
  const std::string overlong(64, 'n');
  EXPECT_THROW(testenv::createPgDatabase(overlong), std::runtime_error);
  EXPECT_THROW(testenv::createMariaDatabase(overlong), std::runtime_error);
}

}  // namespace
