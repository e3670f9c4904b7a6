// The query thread on the PostgreSQL driver: several result sets, cancel while a statement runs,
// and a connection closed while its script runs.
#include "BatchTestSupport.h"
#include "Glob.h"
#include "Main.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "QryThread.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using batchtest::TRecordingWindow;
using Lines = std::vector<std::string>;

class PostgresQueryThread : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PG();
    QueryTerminator = "GO";
    TermOnNewLine = true;
    TermIsCaseSensitive = false;
    RightAlignNums = false;
    server = *testenv::pgServer();
    database = testenv::createPgDatabase("thread");
    testenv::addPgDsn(database, database);
    testenv::pgPsql(database, "CREATE TABLE marks (n INTEGER)");
    db = std::make_unique<TDereviDB>(&window, server.user, server.password, database, true);
    ASSERT_TRUE(db->Connected);
    window.db = db.get();
  }
  void TearDown() override { db.reset(); }

  // Whether this test's pg_sleep statement is running on the server (other tests sleep too).
  bool SleepIsRunning() {
    return testenv::pgPsql(database,
                           "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND state = 'active' AND query LIKE "
                           "'SELECT pg_sleep%'") == "1\n";
  }
  std::string Marks() { return testenv::pgPsql(database, "SELECT n FROM marks ORDER BY n"); }

  testenv::PgServer server;
  std::string database;
  TRecordingWindow window;
  std::unique_ptr<TDereviDB> db;
};

TEST_F(PostgresQueryThread, OneStatementWithSeveralResultSets) {
  ASSERT_TRUE(window.Run(*db, "SELECT 1 AS a; INSERT INTO marks VALUES (7); SELECT CAST('x' AS VARCHAR(3)) AS b\n", false));
  EXPECT_TRUE(window.onGuiThread);
  const Lines expected = {"a           ", "----------- ", "1           ", " ",
                          "1 Row(s) affected ", " ", " ", "1 Row(s) affected ",
                          "b   ", "--- ", "x   ", " ", "1 Row(s) affected ", " "};
  EXPECT_EQ(window.lines, expected);

  ASSERT_TRUE(window.Run(*db, "SELECT 1 AS a; SELECT 2 AS b", true));
  ASSERT_EQ(window.grids.size(), 2u);
  EXPECT_EQ(window.grids[0].rows, (std::vector<Lines>{{"1"}}));
  EXPECT_EQ(window.grids[1].rows, (std::vector<Lines>{{"2"}}));
}

TEST_F(PostgresQueryThread, StopAbandonsTheRunningStatementAndTheRestStillRuns) {
  window.db = db.get();
  db->RunQuery("INSERT INTO marks VALUES (1)\nGO\n"
               "SELECT pg_sleep(60) AS slept\nGO\n"
               "INSERT INTO marks VALUES (2)\nGO\n"
               "SELECT n FROM marks\nGO\n"
               "INSERT INTO marks VALUES (3)\n",
               nullptr);
  // Wait until the sleep is running on the server.
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return SleepIsRunning(); }, 30));
  db->Cancel();  // the Stop button: returns without waiting for the worker
  EXPECT_TRUE(db->Cancelled);
  // Far sooner than the sleep would end, the run is over and every later statement has run.
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return !TQryThread::IsRunning(*db); }, 30));
  EXPECT_EQ(Marks(), "1\n2\n3\n");
  EXPECT_EQ(window.events.back(), "finished");
  // Only the first insert's count was shown; the cancelled and later results were not read.
  EXPECT_EQ(window.lines, (Lines{" ", "1 Row(s) affected "}));
  // The next run starts with the flag clear.
  ASSERT_TRUE(window.Run(*db, "SELECT 5 AS five", false));
  EXPECT_FALSE(db->Cancelled);
  EXPECT_EQ(window.lines.back(), " ");
  EXPECT_EQ(window.lines[window.lines.size() - 2], "1 Row(s) affected ");
}

TEST_F(PostgresQueryThread, ClosingTheConnectionCancelsAndWaitsForTheRun) {
  db->RunQuery("SELECT pg_sleep(60)\nGO\nINSERT INTO marks VALUES (9)\n", nullptr);
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return SleepIsRunning(); }, 30));
  db.reset();  // on the GUI thread, while the worker runs and reports to the window
  EXPECT_EQ(window.events.back(), "finished");
  EXPECT_EQ(Marks(), "9\n");
}

TEST_F(PostgresQueryThread, ClosingTheProgramCancelsAndWaitsForRunningScripts) {
  TMainForm frame({});  // reads the settings: the run's terminator is set again after it
  QueryTerminator = "GO";
  TermOnNewLine = true;
  db->RunQuery("SELECT pg_sleep(60)\nGO\nINSERT INTO marks VALUES (4)\n", nullptr);
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return SleepIsRunning(); }, 30));
  EXPECT_TRUE(frame.close());
  EXPECT_FALSE(TQryThread::IsRunning(*db));
  EXPECT_EQ(window.events.back(), "finished");
  EXPECT_EQ(Marks(), "4\n");
}

}  // namespace

namespace {

TEST_F(PostgresQueryThread, FunctionBodiesAndLiteralsAreNotCut) {
  QueryTerminator = ";";
  TermOnNewLine = false;
  ASSERT_TRUE(window.Run(*db,
                         "CREATE FUNCTION twice(n integer) RETURNS integer AS $$\n"
                         "BEGIN RETURN n * 2; END; $$ LANGUAGE plpgsql;\n"
                         "DO $body$ BEGIN INSERT INTO marks VALUES (twice(3)); END $body$;\n"
                         "SELECT twice(21) AS t, CAST('a;b' AS VARCHAR(5)) AS \"s;\"; -- done;\n",
                         true));
  EXPECT_EQ(window.Errors(), Lines{});
  ASSERT_EQ(window.grids.size(), 1u);
  EXPECT_EQ(window.grids[0].headings, (Lines{"t", "s;"}));
  EXPECT_EQ(window.grids[0].rows, (std::vector<Lines>{{"42", "a;b"}}));
  EXPECT_EQ(Marks(), "6\n");
}

}  // namespace
