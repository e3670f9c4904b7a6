// Servers that go away mid-run, and commits that fail after the destination's: the run ends at
// once with one line for the loss, rows already delivered are never lost, and a row that will
// arrive twice is named.
#include "ExecutorTestSupport.h"
#include "PgTestServer.h"
#include "PrivateServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace executortest {
namespace {

// Kills the private destination server partway through a 10000-row job and checks that the first
// run stops there, while a second run, after a restart, completes the table with no gap and no
// repeat.
TEST(LostServer, TheRunEndsAtTheLossAndTheNextRunDeliversEveryRowExactlyOnce) {
  REQUIRE_PG();
  // The destination runs on its own server, so killing it leaves the source database, which is
  // needed for the checks and for the second run, reachable.
  PrivatePgServer server;
  ASSERT_TRUE(server.Started());
  TestDatabase source(Engine::Postgres, "lostsrc");
  ASSERT_EQ(source.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), moved INTEGER NOT NULL DEFAULT 0);"
                       "INSERT INTO src (id, name) SELECT i, 'n' || i FROM generate_series(1, 10000) i;"),
            "");
  // dst has no key, so a row delivered twice would stay as two rows and show in the final count(*)
  // against count(DISTINCT id).
  ASSERT_EQ(server.Sql("CREATE TABLE dst (id INTEGER, name VARCHAR(20))"), "");
  ST_Job job;
  MoveRowsToFarAway(job, 2, source.ConnectionString(), server.ConnectionString());

  LogRecorder first;
  // Set once the kill is sent, so later commit lines, if any, cannot send a second signal.
  bool killed = false;
  first.onLine = [&](const LogLine& line) {
    // The kill is tied to the commit line's count reaching 5000, so the loss falls between the
    // 5000th delivery and the next one.
    if (!killed && line.text == QStringLiteral("No. 2 Job Destination DB Commit") && first.Count(line.text) == 5000) {
      killed = server.Kill(SIGQUIT);
    }
  };
  // A run cut short by the loss returns 0, where the completed second run returns 1.
  EXPECT_EQ(RunJob(job, first), 0);
  ASSERT_TRUE(killed);
  // One "connection lost" line for the whole run, not one per unread row; on failure only the last
  // 3000 characters of the log are printed.
  EXPECT_EQ(first.CountContaining(QStringLiteral("connection lost")), 1) << first.Dump().right(3000).toStdString();
  EXPECT_TRUE(first.HasLevel2Containing(QStringLiteral("No. 2 Job Destination database [far_away] connection lost (SQLSTATE ")));
  // 5001 read against 5000 delivered: the one failed row is the one in flight when the server went
  // away.
  EXPECT_EQ(first.Count(QStringLiteral("No. 2 Job Run Summary: rows read = 5001, delivered = 5000, failed = 1")), 1)
      << first.Dump().right(3000).toStdString();
  // Nothing was tried after the loss.
  EXPECT_EQ(first.CountContaining(QStringLiteral("Destination DB Execute Fail")), 1);
  // The marks match the deliveries exactly: the failed row stays unmarked, so the next run reads
  // it again.
  EXPECT_EQ(source.Run("SELECT count(*) FROM src WHERE moved = 1"), "5000\n");

  server.StartAgain();
  LogRecorder second;
  // The second run reads only the 5000 unmarked rows, including the one that failed.
  EXPECT_EQ(RunJob(job, second), 1) << second.Dump().right(3000).toStdString();
  // 10000 rows, 10000 distinct ids, from 1 to 10000: every source row arrived once across the two
  // runs.
  EXPECT_EQ(server.Sql("SELECT count(*), count(DISTINCT id), min(id), max(id) FROM dst"), "10000|10000|1|10000\n");
  EXPECT_EQ(source.Run("SELECT count(*) FROM src WHERE moved = 1"), "10000\n");
  EXPECT_EQ(second.Count(QStringLiteral("No. 2 Job Run Summary: rows read = 5000, delivered = 5000, failed = 0")), 1);
}

// The mark's deferred constraint fails at its commit, after the destination's commit: row 2 is
// delivered but not marked, and comes again on the next run.
TEST(DuplicateDelivery, AMarkThatFailsAtCommitNamesTheRowThatWillComeAgain) {
  REQUIRE_PG();
  TestDatabase source(Engine::Postgres, "dupsrc");
  // A PostgreSQL source with a SQLite destination, so the destination commit and the mark commit
  // are separate transactions.
  TestDatabase destination(Engine::Sqlite, "dupdst");
  // allowed holds 1 and 3 only, and the deferred reference is checked at commit. The mark's UPDATE
  // for row 2 therefore succeeds, and only its commit fails.
  ASSERT_EQ(source.Run("CREATE TABLE allowed (id INTEGER PRIMARY KEY);"
                       "INSERT INTO allowed VALUES (1), (3);"
                       "CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), moved INTEGER NOT NULL DEFAULT 0, "
                       "checked INTEGER REFERENCES allowed (id) DEFERRABLE INITIALLY DEFERRED);"
                       "INSERT INTO src (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c');"),
            "");
  // dst keeps every arrival. dst_once has a primary key, so the same row cannot be held twice.
  ASSERT_EQ(destination.Run("CREATE TABLE dst (id INTEGER, name VARCHAR(20));"
                            "CREATE TABLE dst_once (id INTEGER PRIMARY KEY, name VARCHAR(20));"),
            "");
  ST_Job job;
  // The job number is the prefix of every log line, "No. 6 Job".
  job.number = 6;
  job.sourceConnection = source.ConnectionString();
  job.sourceQuery = QStringLiteral("SELECT id, name FROM src WHERE moved = 0 ORDER BY id");
  job.destConnection = destination.ConnectionString();
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#name#')"), {}});
  // The idempotent form: a row that arrives again changes nothing.
  job.destQueries.push_back(
      {QStringLiteral("INSERT INTO dst_once (id, name) VALUES (#id#, '#name#') ON CONFLICT DO NOTHING"), {}});
  // Setting checked to the row's own id is what breaks the deferred reference for id 2 alone.
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1, checked = #id# WHERE id = #id#");

  LogRecorder first;
  // Returns 1 although a row failed: a failed mark does not end the run the way a lost server
  // does.
  EXPECT_EQ(RunJob(job, first), 1);
  const QString named = QStringLiteral("No. 6 Job Mark DB Commit Error = [ ");
  ASSERT_EQ(first.CountContaining(named), 1) << first.Dump().toStdString();
  for (const LogLine& line : first.Lines()) {
    if (line.text.startsWith(named)) {
      EXPECT_EQ(line.level, 2);
      // The line names the row by its placeholder values, so the repeat can be traced.
      EXPECT_TRUE(line.text.endsWith(QStringLiteral("delivered but not marked, will be sent again: #id#=2")))
          << line.text.toStdString();
    }
  }
  // delivered counts only rows that were both delivered and marked: row 2 is in dst but is counted
  // as failed.
  EXPECT_EQ(first.Count(QStringLiteral("No. 6 Job Run Summary: rows read = 3, delivered = 2, failed = 1")), 1);
  EXPECT_EQ(source.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(destination.Run("SELECT id FROM dst ORDER BY id"), "1\n2\n3\n");

  // With 2 allowed, row 2's mark can commit on the next run.
  ASSERT_EQ(source.Run("INSERT INTO allowed VALUES (2)"), "");
  LogRecorder second;
  EXPECT_EQ(RunJob(job, second), 1);
  // Only row 2 is unmarked, so it is the only row read again, and dst now holds it twice.
  EXPECT_EQ(destination.Run("SELECT id FROM dst ORDER BY id"), "1\n2\n2\n3\n") << "delivered at least once";
  EXPECT_EQ(destination.Run("SELECT id FROM dst_once ORDER BY id"), "1\n2\n3\n") << "the idempotent query holds it once";
  EXPECT_EQ(source.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|1\n3|1\n");
}

}  // namespace
}  // namespace executortest
