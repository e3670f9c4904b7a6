// A MariaDB destination killed mid-run: the run ends at the loss, and every row the run committed
// there is still there when the server comes back, so the next run delivers the rest exactly once.
// The server flushes its log at every commit (--durable); the suite's shared server does not, and
// would lose the last second's commits to a kill.
#include "ExecutorTestSupport.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PrivateServer.h"

#include <gtest/gtest.h>

#include <csignal>

namespace executortest {
namespace {

class PrivateMariaServer : public PrivateServer {
 public:
  PrivateMariaServer() : PrivateServer(MARIA_TEST_SERVER_SCRIPT, "SABREL_MARIA", "mysqld.pid", {"--durable"}) {}
  std::string ConnectionString() const {
    return std::string("DRIVER={") + testenv::kMariaDriver + "};SERVER=127.0.0.1;PORT=" + Port() +
           ";DATABASE=sabrel_test;UID=sabrel;PWD=sabrel;CHARSET=utf8mb4;";
  }
  std::string Sql(const std::string& sql) const {
    return RunProgram({"mariadb", "--no-defaults", "-S", Dir() + "/mysqld.sock", "-u", "root", "-N", "-B",
                       "sabrel_test", "-e", sql});
  }
};

TEST(LostMariadbServer, RowsCommittedBeforeAKillAreKeptAndTheNextRunDeliversTheRestOnce) {
  REQUIRE_MARIA();
  constexpr int kRows = 1000;
  constexpr int kKillAt = 500;
  PrivateMariaServer server;
  ASSERT_TRUE(server.Started());
  TestDatabase source(Engine::Sqlite, "lostmsrc");
  ASSERT_EQ(source.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), moved INTEGER NOT NULL DEFAULT 0);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(kRows) + ") INSERT INTO src (id, name) SELECT i, 'n' || i FROM n;"),
            "");
  ASSERT_EQ(server.Sql("CREATE TABLE dst (id INTEGER, name VARCHAR(20)) ENGINE=InnoDB"), "");
  testenv::installOdbcIni();
  ST_Job job;
  MoveRowsToFarAway(job, 3, source.ConnectionString(), server.ConnectionString());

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

}  // namespace
}  // namespace executortest
