// The job executor with PostgreSQL on one or both sides: the shared scenarios, connections that
// die mid-job, and locks that pre and source steps on one database take from each other.
#include "ExecutorScenarios.h"
#include "HostileValueScenarios.h"

#include "PgTestServer.h"

#include <chrono>
#include <future>

namespace executortest {
namespace {

// The shared scenarios, each route with PostgreSQL on at least one side.
INSTANTIATE_TEST_SUITE_P(Routes, ExecutorScenario,
                         ::testing::Values(Route{Engine::Postgres, Engine::Sqlite, "PostgresToSqlite"},
                                           Route{Engine::Sqlite, Engine::Postgres, "SqliteToPostgres"},
                                           Route{Engine::Postgres, Engine::Postgres, "PostgresToPostgres"}),
                         RouteName);

// Every shared hostile case goes into SQLite and into PostgreSQL with both readings of
// backslashes.
INSTANTIATE_TEST_SUITE_P(Cases, HostileValue,
                         ::testing::ValuesIn(HostileParams(kHostileCases, {Destination::Sqlite, Destination::PgConforming,
                                                                           Destination::PgBackslashes})),
                         HostileParamName);

// Rows 1 to 4 move from src to dst; the test ends one side's connection while row 2 is on its way.
class KilledConnection : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    REQUIRE_PG();
    source = std::make_unique<TestDatabase>(GetParam().source, "killsrc");
    destination = std::make_unique<TestDatabase>(GetParam().destination, "killdst");
    ASSERT_EQ(source->Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(20), moved INTEGER NOT NULL DEFAULT 0);"
                          "INSERT INTO src (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');"),
              "");
    ASSERT_EQ(destination->Run("CREATE TABLE dst (id INTEGER PRIMARY KEY, name VARCHAR(20));"), "");
    job.number = 5;
    job.sourceConnection = source->ConnectionString();
    job.sourceQuery = QStringLiteral("SELECT id, name FROM src WHERE moved = 0 ORDER BY id");
    job.destConnection = destination->ConnectionString();
    job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#name#')"), {}});
    job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  }

  std::unique_ptr<TestDatabase> source;
  std::unique_ptr<TestDatabase> destination;
  ST_Job job;
};

TEST_P(KilledConnection, EndsTheRunAtTheRowLosesNothingAndTheNextRunGoesOn) {
  // Only the PostgreSQL side can have its connections ended. The other side is SQLite in both
  // instantiations, so it decides which database is the victim.
  const bool killSource = GetParam().source == Engine::Postgres;
  const TestDatabase& victim = killSource ? *source : *destination;
  // When the source dies, the trigger is row 2's mark, logged just before it runs. When the
  // destination dies, it is row 2's insert. Row 1 is then fully delivered and marked in both
  // cases.
  const QString trigger = killSource ? QStringLiteral("No. 5 Job  Mark DB Execute Query = [ UPDATE src SET moved = 1 WHERE id = 2 ]")
                                     : QStringLiteral("No. 5 Job  Destination DB Execute Query = [ INSERT INTO dst (id, name) VALUES (2, 'b') ]");
  LogRecorder log;
  bool killed = false;
  log.onLine = [&](const LogLine& line) {
    if (!killed && line.text == trigger) {
      // Ends the victim's connections from inside the log callback. The executor's next call on
      // that connection, the very statement just logged, then meets a lost connection.
      victim.TerminateConnections();
      killed = true;
    }
  };
  // A run ended by a lost connection returns 0. Row 1 is delivered and row 2 fails, and the run
  // stops before reading row 3, which gives "rows read = 2, delivered = 1, failed = 1".
  EXPECT_EQ(RunJob(job, log), 0) << log.Dump().toStdString();
  ASSERT_TRUE(killed) << log.Dump().toStdString();
  // One line for the loss, and rows 3 and 4 are not even tried.
  EXPECT_EQ(log.CountContaining(QStringLiteral("connection lost (SQLSTATE ")), 1) << log.Dump().toStdString();
  EXPECT_EQ(log.Count(QStringLiteral("No. 5 Job Run Summary: rows read = 2, delivered = 1, failed = 1")), 1)
      << log.Dump().toStdString();
  EXPECT_EQ(destination->Run("SELECT id FROM dst ORDER BY id"), "1\n");
  // Row 2 stays unmarked, as do rows 3 and 4, so the next run selects all three again.
  EXPECT_EQ(source->Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|0\n4|0\n");

  LogRecorder next;
  // The second run returns 1 and delivers rows 2 to 4 once each. Row 1 is not sent again because
  // it is marked.
  EXPECT_EQ(RunJob(job, next), 1) << next.Dump().toStdString();
  EXPECT_EQ(destination->Run("SELECT id, name FROM dst ORDER BY id"), "1|a\n2|b\n3|c\n4|d\n");
  EXPECT_EQ(source->Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|1\n3|1\n4|1\n");
}

// The route's name becomes the test's suffix through RouteName.
INSTANTIATE_TEST_SUITE_P(Sides, KilledConnection,
                         ::testing::Values(Route{Engine::Postgres, Engine::Sqlite, "SourceKilled"},
                                           Route{Engine::Sqlite, Engine::Postgres, "DestinationKilled"}),
                         RouteName);

// A destination procedure answers through an output parameter; an answer other than the
// element's success text fails the row like any other failed step.
TEST(OutputParameter, AProcedureThatRefusesARowRollsItBack) {
  REQUIRE_PG();
  TestDatabase source(Engine::Sqlite, "outsrc");
  TestDatabase destination(Engine::Postgres, "outdst");
  ASSERT_EQ(source.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, moved INTEGER NOT NULL DEFAULT 0);"
                       "INSERT INTO src (id) VALUES (1), (2), (3);"),
            "");
  // The function inserts its row before answering. Row 2's "refused" answer must therefore undo an
  // insert that has already happened, and dst keeps only 1 and 3.
  ASSERT_EQ(destination.Run("CREATE TABLE dst (id INTEGER PRIMARY KEY);"
                            "CREATE FUNCTION accept_row(p_id integer, INOUT answer varchar) AS $$ BEGIN "
                            "INSERT INTO dst VALUES (p_id); "
                            "answer := CASE WHEN p_id = 2 THEN 'refused' ELSE 'ok' END; END $$ LANGUAGE plpgsql;"),
            "");
  ST_Job job;
  job.number = 4;
  job.sourceConnection = source.ConnectionString();
  job.sourceQuery = QStringLiteral("SELECT id FROM src WHERE moved = 0 ORDER BY id");
  job.destConnection = destination.ConnectionString();
  // The procedure's output parameter #ANSWER# is compared with "ok". Row 2 gets "refused", so its
  // destination work is rolled back and its mark never runs.
  job.destQueries.push_back({QStringLiteral("{call accept_row(#id#, #ANSWER#)}"),
                             {ST_Prepared{QStringLiteral("#ANSWER#"), QStringLiteral("Y"), QStringLiteral("ok"),
                                          QStringLiteral("refused"), {}}}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  LogRecorder log;
  // A run whose rows fail only one at a time still returns 1.
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(destination.Run("SELECT id FROM dst ORDER BY id"), "1\n3\n");
  EXPECT_EQ(source.Run("SELECT id, moved FROM src ORDER BY id"), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 4 Job Destination DB Execute Dynamic Query Procedure out parameter #ANSWER# value refused")), 1)
      << log.Dump().toStdString();
}

// The destination's command timeout from the database list: row 1's statement sleeps longer
// than a 1-second timeout allows and fails alone; without a limit it waits and arrives.
TEST(CommandTimeout, ALongStatementFailsItsRowWhereTheListSetsATimeoutAndTheRunGoesOn) {
  REQUIRE_PG();
  // Each case pairs a destination timeout with the expected rows in dst, the moved flags and the
  // run summary.
  const struct {
    long timeout;
    const char* delivered;
    const char* moved;
    const char* summary;
  } cases[] = {
      {1, "2\n", "1|0\n2|1\n", "No. 6 Job Run Summary: rows read = 2, delivered = 1, failed = 1"},
      {0, "1\n2\n", "1|1\n2|1\n", "No. 6 Job Run Summary: rows read = 2, delivered = 2, failed = 0"},
  };
  for (const auto& c : cases) {
    // Tags every failure in the loop with the timeout of its case.
    SCOPED_TRACE(c.timeout);
    // Both databases are made again in each pass, so the second case starts from empty tables.
    TestDatabase source(Engine::Postgres, "tosrc");
    TestDatabase destination(Engine::Postgres, "todst");
    ASSERT_EQ(source.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, moved INTEGER NOT NULL DEFAULT 0);"
                         "INSERT INTO src (id) VALUES (1), (2);"),
              "");
    ASSERT_EQ(destination.Run("CREATE TABLE dst (id INTEGER PRIMARY KEY);"), "");
    ST_Job job;
    job.number = 6;
    job.sourceConnection = source.ConnectionString();
    job.sourceQuery = QStringLiteral("SELECT id FROM src WHERE moved = 0 ORDER BY id");
    job.destConnection = destination.ConnectionString();
    // Row 1 sleeps 2.5 s and row 2 sleeps not at all. With 1, row 1 is cancelled and logs one
    // "statement timeout" while row 2 arrives. With 0 there is no limit and both rows arrive.
    job.destCommandTimeout = c.timeout;
    job.destQueries.push_back(
        {QStringLiteral("INSERT INTO dst (id) SELECT #id# FROM pg_sleep(CASE WHEN #id# = 1 THEN 2.5 ELSE 0 END)"), {}});
    job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
    LogRecorder log;
    EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
    EXPECT_EQ(destination.Run("SELECT id FROM dst ORDER BY id"), c.delivered);
    EXPECT_EQ(source.Run("SELECT id, moved FROM src ORDER BY id"), c.moved);
    EXPECT_EQ(log.CountContaining(QStringLiteral("statement timeout")), c.timeout == 1 ? 1 : 0) << log.Dump().toStdString();
    EXPECT_EQ(log.Count(QString::fromLatin1(c.summary)), 1);
  }
}

// Pre and source on one database: the mark holds a lock on the pre row until the pre row's
// commit, and the premark, on the pre connection, waits for that same lock.
TEST(PreAndSourceOnOneDatabase, APremarkWaitingOnTheMarksLockTimesOutInsteadOfHanging) {
  REQUIRE_PG();
  TestDatabase database(Engine::Postgres, "lockwait");
  TestDatabase destination(Engine::Sqlite, "lockdst");
  // Batch B1 has one source row. The mark updates batches' B1 row on the source connection, and
  // the premark updates the same row on the pre connection.
  ASSERT_EQ(database.Run("CREATE TABLE batches (batch VARCHAR(10) PRIMARY KEY, rows_moved INTEGER NOT NULL DEFAULT 0, "
                         "done INTEGER NOT NULL DEFAULT 0);"
                         "CREATE TABLE src (id INTEGER PRIMARY KEY, batch VARCHAR(10));"
                         "INSERT INTO batches (batch) VALUES ('B1');"
                         "INSERT INTO src VALUES (1, 'B1');"),
            "");
  ASSERT_EQ(destination.Run("CREATE TABLE dst (id INTEGER PRIMARY KEY);"), "");
  ST_Job job;
  job.number = 9;
  job.preConnection = database.ConnectionString();
  job.preQuery = QStringLiteral("SELECT batch FROM batches WHERE done = 0");
  job.sourceConnection = database.ConnectionString();
  job.sourceQuery = QStringLiteral("SELECT id, batch FROM src WHERE batch = '#batch#'");
  job.destConnection = destination.ConnectionString();
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id) VALUES (#id#)"), {}});
  // The mark's update locks B1's row in batches, and that lock is held until the source side
  // commits.
  job.markQuery = QStringLiteral("UPDATE batches SET rows_moved = rows_moved + 1 WHERE batch = '#batch#'");
  job.premarkQuery = QStringLiteral("UPDATE batches SET done = 1 WHERE batch = '#batch#'");

  LogRecorder log;
  // Runs the job on its own thread so that a premark blocked on the lock cannot hang the test past
  // three minutes.
  auto run = std::async(std::launch::async, [&] { return RunJob(job, log); });
  if (run.wait_for(std::chrono::minutes(3)) != std::future_status::ready) {
    database.TerminateConnections();  // lets the stuck run end before the test fails
    // The task holds references to job and log, so it must finish before they go out of scope.
    run.wait();
    FAIL() << "the premark still waits for the mark's lock";
  }
  // The premark fails instead of waiting forever and the mark is rolled back. The batch row stays
  // 0|0 and nothing reaches dst.
  EXPECT_EQ(run.get(), 1);
  EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 9 Job Pre Mark DB Execute Fail message = "))) << log.Dump().toStdString();
  EXPECT_EQ(log.Count(QStringLiteral("No. 9 Job Mark DB Rollback")), 1);
  EXPECT_EQ(database.Run("SELECT batch, rows_moved, done FROM batches"), "B1|0|0\n");
  EXPECT_EQ(destination.Run("SELECT count(*) FROM dst"), "0\n");
}

}  // namespace
}  // namespace executortest
