// The query thread on a server's driver (PostgreSQL, or MariaDB when built with
// WORKBENCH_TEST_MARIADB): several result sets, cancel while a statement runs, and a connection
// closed while its script runs.
#include "BatchTestSupport.h"
#include "Glob.h"
#include "Main.h"
#include "OdbcTestEnv.h"
#include "QryThread.h"
#include "TestServer.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using batchtest::TRecordingWindow;
using Lines = std::vector<std::string>;

#if WORKBENCH_TEST_MARIADB
const testenv::TestServer kServer(testenv::ServerKind::Mariadb);
// Several statements in one call need the data source's statement-list option on MariaDB.
constexpr const char* kStatementLists = "OPTION=67108864";
#else
const testenv::TestServer kServer(testenv::ServerKind::Postgres);
constexpr const char* kStatementLists = "";
#endif

class ServerQueryThread : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_SERVER(kServer);
    QueryTerminator = "GO";
    TermOnNewLine = true;
    TermIsCaseSensitive = false;
    RightAlignNums = false;
    database = kServer.CreateDatabase("thread");
    const std::string dsn = "qt" + database.substr(database.find('_'));
    kServer.AddDsn(dsn, database, kStatementLists);
    Sql("CREATE TABLE marks (n INTEGER)");
    db = std::make_unique<TDereviDB>(&window, kServer.User(), kServer.Password(), dsn, true);
    ASSERT_TRUE(db->Connected);
    window.db = db.get();
  }
  void TearDown() override { db.reset(); }

  std::string Sql(const std::string& sql) { return kServer.Sql(database, sql); }
  // Whether this test's sleep statement is running on the server (other tests sleep too).
  bool SleepIsRunning() {
    const std::string sleeping = kServer.SleepStatement(60) + "%";
    return Sql(kServer.IsMariadb()
                   ? "SELECT count(*) FROM information_schema.processlist WHERE db = database() AND "
                     "info LIKE '" + sleeping + "'"
                   : "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                     "state = 'active' AND query LIKE '" + sleeping + "'") == "1\n";
  }
  std::string Marks() { return Sql("SELECT n FROM marks ORDER BY n"); }

  std::string database;
  TRecordingWindow window;
  std::unique_ptr<TDereviDB> db;
};

// On MariaDB the window's suite shows a procedure's result sets; a list of statements sent in one
// call there is cut by the driver itself.
#if !WORKBENCH_TEST_MARIADB
TEST_F(ServerQueryThread, OneStatementWithSeveralResultSets) {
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
#endif

TEST_F(ServerQueryThread, StopAbandonsTheRunningStatementAndEndsTheScript) {
  window.db = db.get();
  db->RunQuery("INSERT INTO marks VALUES (1)\nGO\n" +
               kServer.SleepStatement(60) + " AS slept\nGO\n"
               "INSERT INTO marks VALUES (2)\nGO\n"
               "SELECT n FROM marks\nGO\n"
               "INSERT INTO marks VALUES (3)\n",
               nullptr);
  // Wait until the sleep is running on the server.
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return SleepIsRunning(); }, 30));
  db->Cancel();  // the Stop button: returns without waiting for the worker
  EXPECT_TRUE(db->Cancelled);
  // Far sooner than the sleep would end, the run is over and no later statement has started.
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return !TQryThread::IsRunning(*db); }, 30));
  EXPECT_EQ(Marks(), "1\n");
  EXPECT_EQ(window.events.back(), "finished");
  // The first insert's count, then where the run was stopped.
  EXPECT_EQ(window.lines, (Lines{" ", "1 Row(s) affected ", TQryThread::CancelledText(2, 5)}));
  // The next run starts with the flag clear.
  ASSERT_TRUE(window.Run(*db, "SELECT 5 AS five", false));
  EXPECT_FALSE(db->Cancelled);
  EXPECT_EQ(window.lines.back(), " ");
  EXPECT_EQ(window.lines[window.lines.size() - 2], "1 Row(s) affected ");
}

TEST_F(ServerQueryThread, ClosingTheConnectionCancelsAndWaitsForTheRun) {
  db->RunQuery(kServer.SleepStatement(60) + "\nGO\nINSERT INTO marks VALUES (9)\n", nullptr);
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return SleepIsRunning(); }, 30));
  db.reset();  // on the GUI thread, while the worker runs and reports to the window
  EXPECT_EQ(window.events.back(), "finished");
  EXPECT_EQ(Marks(), "");
}

TEST_F(ServerQueryThread, ClosingTheProgramCancelsAndWaitsForRunningScripts) {
  TMainForm frame({});  // reads the settings: the run's terminator is set again after it
  QueryTerminator = "GO";
  TermOnNewLine = true;
  db->RunQuery(kServer.SleepStatement(60) + "\nGO\nINSERT INTO marks VALUES (4)\n", nullptr);
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return SleepIsRunning(); }, 30));
  EXPECT_TRUE(frame.close());
  EXPECT_FALSE(TQryThread::IsRunning(*db));
  EXPECT_EQ(window.events.back(), "finished");
  EXPECT_EQ(Marks(), "");
}

}  // namespace

namespace {

#if !WORKBENCH_TEST_MARIADB
TEST_F(ServerQueryThread, FunctionBodiesAndLiteralsAreNotCut) {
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
#else
// MariaDB's comments ("#", and "--" only before a blank), backslash escapes and backquoted names:
// no ";" inside them cuts, and each statement goes to the server with its comments.
TEST_F(ServerQueryThread, CommentsLiteralsAndQuotedNamesAreNotCut) {
  QueryTerminator = ";";
  TermOnNewLine = false;
  ASSERT_TRUE(window.Run(*db,
                         "# first; it's a comment\n"
                         "INSERT INTO marks VALUES (6); # six; it's here\n"
                         "INSERT INTO marks VALUES (8--1); -- 8 minus -1 above; this is a comment\n"
                         "SELECT 'a;b\\'c' AS `s;`, \"d;\\\"e\" AS `t``;` /*! , 3 AS v */; -- done;\n",
                         true));
  EXPECT_EQ(window.Errors(), Lines{});
  ASSERT_EQ(window.grids.size(), 1u);
  EXPECT_EQ(window.grids[0].headings, (Lines{"s;", "t`;", "v"}));
  EXPECT_EQ(window.grids[0].rows, (std::vector<Lines>{{"a;b'c", "d;\"e", "3"}}));
  EXPECT_EQ(Marks(), "6\n9\n");
}
#endif

}  // namespace
