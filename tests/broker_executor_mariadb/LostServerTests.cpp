// A MariaDB destination killed mid-run: the run ends at the loss, and every row the run committed
// there is still there when the server comes back, so the next run delivers the rest exactly once.
// The server flushes its log at every commit (--durable); the suite's shared server does not, and
// would lose the last second's commits to a kill.
#include "ExecutorTestSupport.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PrivateServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace executortest {
namespace {

// Fills `source` with the table src of `rows` rows, none moved yet, makes the empty table dst on
// `server` and sets `job` (number `number`) to move the rows there.
void PrepareMove(TestDatabase& source, PrivateMariaServer& server, int rows, int number, ST_Job& job) {
  ASSERT_EQ(source.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), moved INTEGER NOT NULL DEFAULT 0);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(rows) + ") INSERT INTO src (id, name) SELECT i, 'n' || i FROM n;"),
            "");
  ASSERT_EQ(server.Sql("CREATE TABLE dst (id INTEGER, name VARCHAR(20)) ENGINE=InnoDB"), "");
  testenv::installOdbcIni();
  MoveRowsToFarAway(job, number, source.ConnectionString(), server.ConnectionString());
}

TEST(LostMariadbServer, RowsCommittedBeforeAKillAreKeptAndTheNextRunDeliversTheRestOnce) {
  REQUIRE_MARIA();
  constexpr int kRows = 1000;
  constexpr int kKillAt = 500;
  PrivateMariaServer server;
  ASSERT_TRUE(server.Started());
  TestDatabase source(Engine::Sqlite, "lostmsrc");
  ST_Job job;
  ASSERT_NO_FATAL_FAILURE(PrepareMove(source, server, kRows, 3, job));

  LogRecorder first;
  bool killed = false;
  first.onLine = [&](const LogLine& line) {
    if (!killed && line.text == QStringLiteral("No. 3 Job Destination DB Commit") && first.Count(line.text) == kKillAt)
      killed = server.Kill(SIGKILL);
  };
  RunJob(job, first);
  ASSERT_TRUE(killed);
  EXPECT_EQ(first.CountContaining(QStringLiteral("connection lost")), 1) << first.Dump().right(3000).toStdString();
  const std::string moved = source.Run("SELECT count(*) FROM src WHERE moved = 1");
  EXPECT_EQ(moved, std::to_string(kKillAt) + "\n");

  server.StartAgain();
  // Every row marked moved is in the destination after the kill.
  EXPECT_EQ(server.Sql("SELECT count(*) FROM dst"), moved);
  LogRecorder second;
  RunJob(job, second);
  EXPECT_EQ(server.Sql("SELECT count(*), count(DISTINCT id), min(id), max(id) FROM dst"),
            std::to_string(kRows) + "\t" + std::to_string(kRows) + "\t1\t" + std::to_string(kRows) + "\n")
      << second.Dump().right(3000).toStdString();
  EXPECT_EQ(source.Run("SELECT count(*) FROM src WHERE moved = 1"), std::to_string(kRows) + "\n");
}

// The destination server stops while the row's commit is on its way and is killed before it
// answers: whether the row was committed no one can say, and the line says so and names it,
// instead of calling it rolled back.
TEST(LostMariadbServer, ACommitTheServerNeverAnsweredIsNamedWithItsOutcomeUnknown) {
  REQUIRE_MARIA();
  constexpr int kRows = 20;
  constexpr int kStopAt = 7;
  PrivateMariaServer server;
  ASSERT_TRUE(server.Started());
  TestDatabase source(Engine::Sqlite, "unansweredsrc");
  ST_Job job;
  ASSERT_NO_FATAL_FAILURE(PrepareMove(source, server, kRows, 4, job));

  LogRecorder first;
  std::thread killer;
  std::atomic<bool> killed{false};
  first.onLine = [&](const LogLine& line) {
    // The row's last statement is done: its commits come next.
    if (!killer.joinable() && line.text == QStringLiteral("No. 4 Job Mark DB Execute Success") &&
        first.Count(line.text) == kStopAt) {
      ASSERT_TRUE(server.Pause());
      killer = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        killed = server.Kill(SIGKILL);
      });
    }
  };
  EXPECT_EQ(RunJob(job, first), 0);
  ASSERT_TRUE(killer.joinable());
  killer.join();
  ASSERT_TRUE(killed);
  const QString dump = first.Dump().right(3000);
  EXPECT_TRUE(first.HasLevel2Containing(QStringLiteral("No. 4 Job Destination DB Commit Error = [ ")) &&
              first.HasLevel2Containing(QStringLiteral(" ] outcome unknown, the server did not answer: row 7 (#id#=7) "
                                                       "may have been delivered: it stays unmarked, is sent again with "
                                                       "the next run and may arrive twice")))
      << dump.toStdString();
  EXPECT_TRUE(first.HasLevel2Containing(QStringLiteral("No. 4 Job Destination database [far_away] connection lost "
                                                       "(SQLSTATE ")) &&
              first.HasLevel2Containing(QStringLiteral("the run ends, the row whose commit went unanswered is named above")))
      << dump.toStdString();
  EXPECT_EQ(first.CountContaining(QStringLiteral("not committed")), 0) << dump.toStdString();
  EXPECT_EQ(first.CountContaining(QStringLiteral("rolled back")), 0) << dump.toStdString();
  EXPECT_EQ(source.Run("SELECT count(*) FROM src WHERE moved = 1"), std::to_string(kStopAt - 1) + "\n");

  server.StartAgain();
  LogRecorder second;
  EXPECT_EQ(RunJob(job, second), 1) << second.Dump().right(3000).toStdString();
  EXPECT_EQ(server.Sql("SELECT count(*), count(DISTINCT id) FROM dst"),
            std::to_string(kRows) + "\t" + std::to_string(kRows) + "\n")
      << "the server never read the commit: the row arrives once";
  EXPECT_EQ(source.Run("SELECT count(*) FROM src WHERE moved = 1"), std::to_string(kRows) + "\n");
}

}  // namespace
}  // namespace executortest
