// Block fetches on the PostgreSQL driver fit the driver's own fetch size, wherever the data
// source or the connection string sets it.
#include "BatchTestSupport.h"
#include "BlockFetch.h"
#include "FetchBlockRows.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "Todbc.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace {

// Each test gets data sources of its own, made with NewDataSource, but all of them point at one
// shared database: it is static and is created only in the first SetUp, then reused by every later
// test in the process.
class PostgresFetchBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PG();
    server = *testenv::pgServer();
    if (database.empty()) database = testenv::createPgDatabase("fetchblock");
  }

  // A data source of its own with `settings` (lines of "Key=Value").
  static std::string NewDataSource(const std::string& settings) {
    // The counter is static, so names never repeat across tests and cases in one process: the
    // first call makes "fetchblock1", the next "fetchblock2".
    static int counter = 0;
    const std::string name = "fetchblock" + std::to_string(++counter);
    testenv::addPgDsn(name, database, settings);
    return name;
  }

  testenv::PgServer server;
  static inline std::string database;
};

TEST_F(PostgresFetchBlock, TheDriverFetchSizeComesFromTheConnectionStringOrElseTheDataSource) {
  struct Case {
    const char* dataSource;
    const char* connectionString;
    SQLULEN rows;
  };
  // Here 0 means the whole result comes at once. The connection string wins over the data source:
  // Fetch=1000 in the entry with Fetch=300 in the string gives 300. The lower-case key still turns
  // fetching off, and Fetch=0 falls back to 100.
  const Case cases[] = {
      {"UseDeclareFetch=1\nFetch=1000", "", 1000},
      {"UseDeclareFetch=1", "", 100},  // the driver's own default
      {"Fetch=1000", "", 0},           // the whole result at once
      {"UseDeclareFetch=0\nFetch=1000", "", 0},
      {"", "UseDeclareFetch=1;Fetch=500;", 500},
      {"UseDeclareFetch=1\nFetch=1000", "Fetch=300;", 300},
      {"UseDeclareFetch=1\nFetch=1000", "usedeclarefetch=0;", 0},
      {"", "B6=1;A7=250;", 250},  // the driver's short names
      {"UseDeclareFetch=1\nFetch=0", "", 100},
  };
  SQLHENV environment = SQL_NULL_HENV;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)));
  // An ODBC 3 environment needs its version set before SQLAllocHandle can make a connection on it.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataSource) + " | " + c.connectionString);
    const std::string text = "DSN=" + NewDataSource(c.dataSource) + ";UID=" + server.user +
                             ";PWD=" + server.password + ";" + c.connectionString;
    SQLHDBC connection = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)));
    EXPECT_EQ(DriverFetchRows(connection, text), c.rows);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
  }
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

TEST_F(PostgresFetchBlock, TheBatchBlocksAreWholeFetchesOfTheDriver) {
  struct Case {
    const char* dataSource;
    std::vector<SQLULEN> blocks;  // of 2,500 rows read with up to 1,024 rows a block
  };
  // A block is the largest whole number of driver fetches within 1,024 rows. For Fetch=300 that is
  // 3 × 300 = 900, so 2,500 rows come as 900 + 900 + 700. Without fetch settings the 1,024 cap
  // alone cuts them into 1024 + 1024 + 452.
  const Case cases[] = {
      {"UseDeclareFetch=1\nFetch=1000", {1000, 1000, 500}},
      {"UseDeclareFetch=1\nFetch=300", {900, 900, 700}},
      {"UseDeclareFetch=1\nFetch=5000", {1000, 1000, 500}},  // 5,000 / 5 rows
      {"", {1024, 1024, 452}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataSource);
    TDereviDB db(server.user, server.password, NewDataSource(c.dataSource), "");
    ASSERT_TRUE(db.Connected);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
        db.hStmt, (SQLCHAR*)"SELECT n FROM generate_series(1, 2500) AS n", SQL_NTS)));
    std::vector<SQLULEN> blocks;
    // generate_series starts at 1, so each value must be one more than the last. This shows that
    // no row is skipped or repeated across the block boundaries.
    SQLULEN expected = 1;
    {
      // The braces end the block's life before the cursor is closed with SQL_CLOSE below.
      TBlockFetch block(db.hStmt, {16}, 4 << 20, 1024, db.DriverRowsPerFetch);
      ASSERT_TRUE(SQL_SUCCEEDED(block.Bind()));
      while (SQL_SUCCEEDED(block.Next())) {
        blocks.push_back(block.Rows());
        for (SQLULEN r = 0; r < block.Rows(); ++r)
          ASSERT_EQ(block.Value(r, 0), std::to_string(expected++));
      }
    }
    EXPECT_EQ(blocks, c.blocks);
    SQLFreeStmt(db.hStmt, SQL_CLOSE);
  }
}

TEST_F(PostgresFetchBlock, ACutValueIsReadWholeFromItsOwnRowOfTheBlock) {
  // With Fetch=3 the six rows span two driver fetches. The empty settings read the whole result at
  // once.
  for (const char* settings : {"", "UseDeclareFetch=1\nFetch=3"}) {
    SCOPED_TRACE(settings);
    batchtest::ExpectCutValuesReadWholeFromTheirRows(
        "DSN=" + NewDataSource(settings) + ";UID=" + server.user + ";PWD=" + server.password + ";",
        "SELECT v FROM (VALUES (1, 'short'), (2, 'a much longer value here'), (3, NULL), (4, 'x'), "
        "(5, 'another long value, ten+'), (6, 'y')) AS t(n, v) ORDER BY n",
        true);
  }
}

}  // namespace
