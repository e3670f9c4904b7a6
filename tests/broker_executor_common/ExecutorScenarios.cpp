/*
 * Parameterized scenarios that run ST_Job move jobs through RunJob between a source, a destination
 * and a pre database whose engines come from the route, then check table contents, mark flags and
 * log lines. SetUp creates the three databases; MakeTables fills src, dst, dst2 and batches;
 * MakeMoveJob builds job 7, which copies each unmoved src row into dst and dst2 and then sets its
 * moved flag. Each test adjusts that job, runs it once or twice, and compares query output (rows
 * as "a|b\n") and counts of log lines. Later runs rely on the moved flags the earlier runs left
 * behind.
 */
#include "ExecutorScenarios.h"

#include "MariaTestServer.h"
#include "PgTestServer.h"
#include "ado/AdoRowStream.h"

#include <clocale>
#include <initializer_list>
#include <vector>

namespace executortest {

// Test instances are named after the route's own name.
std::string RouteName(const ::testing::TestParamInfo<Route>& info) { return info.param.name; }

void ExecutorScenario::SetUp() {
  // The check runs for both engines of the route; the pre database uses the source engine, so it
  // needs no check of its own.
  for (Engine engine : {GetParam().source, GetParam().destination}) {
    if (engine == Engine::Postgres) REQUIRE_PG();
    if (engine == Engine::Maria) REQUIRE_MARIA();
  }
  source = std::make_unique<TestDatabase>(GetParam().source, "exsrc");
  destination = std::make_unique<TestDatabase>(GetParam().destination, "exdst");
  pre = std::make_unique<TestDatabase>(GetParam().source, "expre");
}

void ExecutorScenario::MakeTables(const std::string& rows) {
  // moved starts at 0 for every inserted row, and the guard CHECK lets a mark query fail only for
  // a row that sets guard to 2.
  ASSERT_EQ(source->Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(100), amount NUMERIC(18,4), "
                        "ratio DOUBLE PRECISION, note VARCHAR(100), batch VARCHAR(10), "
                        "moved INTEGER NOT NULL DEFAULT 0, guard INTEGER CHECK (guard <> 2));"
                        "INSERT INTO src (id, name, amount, ratio, note, batch) VALUES " + rows + ";"),
            "");
  ASSERT_EQ(destination->Run("CREATE TABLE dst (id INTEGER PRIMARY KEY, name VARCHAR(100), "
                             "amount NUMERIC(18,4), ratio DOUBLE PRECISION, note VARCHAR(100));"
                             "CREATE TABLE dst2 (id INTEGER PRIMARY KEY, note VARCHAR(100));"),
            "");
  ASSERT_EQ(pre->Run("CREATE TABLE batches (batch VARCHAR(10) PRIMARY KEY, done INTEGER NOT NULL DEFAULT 0);"
                     "INSERT INTO batches (batch) VALUES ('B1'), ('B2'), ('B3'), ('B4');"),
            "");
}

// Destination and mark queries carry #column# placeholders that are filled from each source row;
// the two inserts and the mark make up one row's work.
void ExecutorScenario::MakeMoveJob(ST_Job& job) const {
  job.number = 7;
  job.sourceConnection = source->ConnectionString();
  job.sourceQuery = QStringLiteral("SELECT id, name, amount, ratio, note FROM src WHERE moved = 0 ORDER BY id");
  job.destConnection = destination->ConnectionString();
  job.destQueries.push_back(ST_DestinationQuery{
      QStringLiteral("INSERT INTO dst (id, name, amount, ratio, note) "
                     "VALUES (#id#, '#name#', #amount#, #ratio#, '#note#')"),
      {}});
  job.destQueries.push_back(
      ST_DestinationQuery{QStringLiteral("INSERT INTO dst2 (id, note) VALUES (#id#, '#note#')"), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
}

// The recursive CTE yields ids 2 through last in batch B1, with name and note 'n' plus the id;
// with last = 5 it adds ids 2, 3, 4 and 5. Row 1 has to come from MakeTables first.
void ExecutorScenario::AddSourceRows(long last) {
  ASSERT_EQ(source->Run("INSERT INTO src (id, name, amount, ratio, note, batch) WITH RECURSIVE s(x) AS (SELECT 2 "
                        "UNION ALL SELECT x + 1 FROM s WHERE x < " + std::to_string(last) +
                        ") SELECT x, 'n' || x, x, x, 'n' || x, 'B1' FROM s"),
            "");
}

// For Postgres the psqlODBC options UseDeclareFetch=1;Fetch=100 make the driver read through a
// cursor 100 rows at a time instead of loading the whole result at once.
QString ExecutorScenario::FetchingSource() const {
  if (source->engine() != Engine::Postgres) return source->ConnectionString();
  return QString::fromStdString(testenv::pgConnectionString(source->name(), "UseDeclareFetch=1;Fetch=100;"));
}

std::string ExecutorScenario::Ids(const TestDatabase& database, const std::string& table) const {
  return database.Run("SELECT id FROM " + table + " ORDER BY id");
}

std::string ExecutorScenario::MovedFlags() const {
  return source->Run("SELECT id, moved FROM src ORDER BY id");
}

const std::string kThreeRows =
    "(1, 'one', 1.5, 1, 'n1', 'B1'), (2, 'two', 2.5, 2, 'n2', 'B1'), (3, 'three', 3.5, 3, 'n3', 'B2')";

// Row 2's insert into dst is rolled back together with its failed dst2 insert, so dst and the mark
// flags both skip it.
TEST_P(ExecutorScenario, AFailedRowIsRolledBackAloneAndMovesOnceTheFaultIsGone) {
  MakeTables(kThreeRows);
  // Row 2's second destination query runs into a key that is already there.
  ASSERT_EQ(destination->Run("INSERT INTO dst2 (id, note) VALUES (2, 'blocker')"), "");
  ST_Job job;
  MakeMoveJob(job);
  // A failed row still leaves the run's result at 1.
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(Ids(*destination, "dst"), "1\n3\n");
  EXPECT_EQ(destination->Run("SELECT id, note FROM dst2 ORDER BY id"), "1|n1\n2|blocker\n3|n3\n");
  EXPECT_EQ(MovedFlags(), "1|1\n2|0\n3|1\n");
  // One rollback for row 2 against two commits for rows 1 and 3; the marks follow the same split.
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Destination DB Rollback")), 1);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Destination DB Commit")), 2);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Mark DB Commit")), 2);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Mark DB Execute Success")), 2);
  EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 7 Job Destination DB Execute Fail message = ")));

  ASSERT_EQ(destination->Run("DELETE FROM dst2 WHERE id = 2"), "");
  LogRecorder second;
  EXPECT_EQ(RunJob(job, second), 1) << second.Dump().toStdString();
  EXPECT_EQ(Ids(*destination, "dst"), "1\n2\n3\n");
  EXPECT_EQ(destination->Run("SELECT id, note FROM dst2 ORDER BY id"), "1|n1\n2|n2\n3|n3\n");
  EXPECT_EQ(MovedFlags(), "1|1\n2|1\n3|1\n");
  // The moved = 0 filter leaves only row 2 for the second run.
  EXPECT_EQ(second.Count(QStringLiteral("No. 7 Job Source DB Recorde Set Open Success Record Count = [ 1 ]")), 1);
}

TEST_P(ExecutorScenario, AFailedRowAmongManyBlocksIsRolledBackAndTheRowsAfterItStillMove) {
  const long rows = 3 * static_cast<long>(ado::RowStream::kRowsPerBlock);
  MakeTables("(1, 'one', 1, 1, 'n1', 'B1')");
  AddSourceRows(rows);
  ASSERT_EQ(destination->Run("INSERT INTO dst2 (id, note) VALUES (300, 'blocker')"), "");
  ST_Job job;
  MakeMoveJob(job);
  job.sourceConnection = FetchingSource();
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  // Every id from 1 to rows arrives except the blocked id 300, so the count is rows - 1 while min
  // and max stay 1 and rows.
  EXPECT_EQ(destination->Run("SELECT count(*), min(id), max(id) FROM dst"), std::to_string(rows - 1) + "|1|" + std::to_string(rows) + "\n");
  EXPECT_EQ(source->Run("SELECT id FROM src WHERE moved = 0"), "300\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Run Summary: rows read = %1, delivered = %2, failed = 1").arg(rows).arg(rows - 1)), 1);
}

TEST_P(ExecutorScenario, ASourceFailingPartWayKeepsTheBlocksBeforeItDeliveredAndMarked) {
  const long block = static_cast<long>(ado::RowStream::kRowsPerBlock);
  // The failing row lies 40 rows into the fourth block.
  const long failing = 3 * block + 40;
  MakeTables("(1, 'one', 1, 1, 'n1', 'B1')");
  AddSourceRows(4 * block);
  ST_Job job;
  MakeMoveJob(job);
  job.sourceConnection = FetchingSource();
  // Only the failing row's amount overflows a 64-bit integer, when the fetch reaches it.
  job.sourceQuery = QStringLiteral("SELECT id, name, CASE WHEN id = %1 THEN abs(-9223372036854775807 + (%2 - id)) "
                                   "ELSE amount END AS amount, ratio, note FROM src WHERE moved = 0 ORDER BY id")
                        .arg(failing)
                        .arg(failing - 1);
  // The source failure makes the run return 0 on every engine.
  EXPECT_EQ(RunJob(job, log), 0);
  if (GetParam().source != Engine::Postgres) {
    // The SQLite driver reads a result whole inside a transaction, the MariaDB driver reads it
    // whole while executing: the failing row fails the open, and nothing moves.
    EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 7 Job Source DB Record Set Open Error Message = [ ")))
        << log.Dump().toStdString();
    EXPECT_EQ(destination->Run("SELECT count(*) FROM dst"), "0\n");
    EXPECT_EQ(source->Run("SELECT count(*) FROM src WHERE moved = 1"), "0\n");
    return;
  }
  // On Postgres the first three blocks, ids 1 to 3 × block, are delivered and marked; the 40 rows
  // of the fourth block before the failing one are not among them.
  const std::string delivered = std::to_string(3 * block) + "|1|" + std::to_string(3 * block) + "\n";
  EXPECT_EQ(destination->Run("SELECT count(*), min(id), max(id) FROM dst"), delivered);
  EXPECT_EQ(source->Run("SELECT count(*), min(id), max(id) FROM src WHERE moved = 1"), delivered);
  EXPECT_EQ(log.CountContaining(QStringLiteral("No. 7 Job Source DB Move Next Error = [ ")), 1) << log.Dump().toStdString();
  // The summary counts only the 3 × block rows of the completed blocks, with no failed row.
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Run Summary: rows read = %1, delivered = %1, failed = 0").arg(3 * block)), 1);
}

TEST_P(ExecutorScenario, AFailingMarkQueryRollsBackThatRowsDestinationWork) {
  MakeTables(kThreeRows);
  ST_Job job;
  MakeMoveJob(job);
  // Setting guard to the row's id breaks the CHECK only for id 2, so row 2's mark fails and its
  // inserts into dst and dst2 are rolled back along with it.
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1, guard = #id# WHERE id = #id#");
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(Ids(*destination, "dst"), "1\n3\n");
  EXPECT_EQ(Ids(*destination, "dst2"), "1\n3\n");
  EXPECT_EQ(MovedFlags(), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Destination DB Rollback")), 1);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Mark DB Rollback")), 1);
  EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 7 Job Mark DB Execute Fail message = ")));
}

TEST_P(ExecutorScenario, APreRowWhoseSourceRowFailsIsRolledBackWholeAndTheNextPreRowRuns) {
  // Batches map to ids as B1: 1, 2; B2: 3, 4; B3: none; B4: 5. The dst2 blocker at id 4 fails row
  // 4 and with it the whole B2 pre row, including the already inserted row 3.
  MakeTables("(1, 'one', 1, 1, 'n1', 'B1'), (2, 'two', 2, 2, 'n2', 'B1'), (3, 'three', 3, 3, 'n3', 'B2'), "
             "(4, 'four', 4, 4, 'n4', 'B2'), (5, 'five', 5, 5, 'n5', 'B4')");
  ASSERT_EQ(destination->Run("INSERT INTO dst2 (id, note) VALUES (4, 'blocker')"), "");
  ST_Job job;
  MakeMoveJob(job);
  job.preConnection = pre->ConnectionString();
  job.preQuery = QStringLiteral("SELECT batch FROM batches WHERE done = 0 ORDER BY batch");
  // The pre value travels as a prepared parameter of the source query.
  job.sourceQuery =
      QStringLiteral("SELECT id, name, amount, ratio, note FROM src WHERE batch = ? AND moved = 0 ORDER BY id");
  job.sourcePrepared.push_back(ST_Prepared{QStringLiteral("#batch#"), {}, {}, {}, {}});
  job.premarkQuery = QStringLiteral("UPDATE batches SET done = 1 WHERE batch = '#batch#'");
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();

  // B2 stays undone because its premark was rolled back with its rows; B1, B3 and B4 are marked
  // done.
  EXPECT_EQ(pre->Run("SELECT batch, done FROM batches ORDER BY batch"), "B1|1\nB2|0\nB3|1\nB4|1\n");
  EXPECT_EQ(Ids(*destination, "dst"), "1\n2\n5\n");
  // Id 4 in dst2 is the blocker itself, and id 3 is missing because B2 was rolled back as a whole.
  EXPECT_EQ(Ids(*destination, "dst2"), "1\n2\n4\n5\n");
  EXPECT_EQ(MovedFlags(), "1|1\n2|1\n3|0\n4|0\n5|1\n");
  // B3 has no source rows: its premark still runs and commits.
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Source No Data")), 1);
  // The three premark commits belong to B1, B3 and B4.
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Pre Mark DB Commit")), 3);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Destination DB Rollback")), 1);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Mark DB Rollback")), 1);
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Source Record Set Dynamic Query Value = B2")), 1);
}

TEST_P(ExecutorScenario, ADestinationThatCannotOpenLeavesEveryMarkUntouched) {
  MakeTables(kThreeRows);
  ST_Job job;
  MakeMoveJob(job);
  // Each engine gets a connection string that cannot open: a missing folder for SQLite, a missing
  // database for the servers.
  switch (GetParam().destination) {
    case Engine::Sqlite: job.destConnection = QStringLiteral("DRIVER={SQLite3};Database=/nonexistent-folder/x.db;Timeout=5000;"); break;
    case Engine::Postgres: job.destConnection = QString::fromStdString(testenv::pgConnectionString("no_such_database_here")); break;
    case Engine::Maria: job.destConnection = QString::fromStdString(testenv::mariaConnectionString("no_such_database_here")); break;
  }
  EXPECT_EQ(RunJob(job, log), 0);
  EXPECT_EQ(MovedFlags(), "1|0\n2|0\n3|0\n");
  EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 7 Job Destination DB Open Error Message = [ ")));
  // No mark query is executed at all once the destination fails to open.
  EXPECT_EQ(log.CountContaining(QStringLiteral("Mark DB Execute")), 0);
}

// The destination server ends the job's session right after a commit: the next row (or pre row,
// whose transaction switches autocommit off first) meets the lost link, the run ends there with
// one line for the loss, and the next run delivers the rest once.
TEST_P(ExecutorScenario, ADestinationLostBetweenRowsEndsTheRunAtTheNextRowAndTheNextRunDeliversTheRest) {
  if (GetParam().destination == Engine::Sqlite) GTEST_SKIP() << "a SQLite file has no link to lose";
  MakeTables("(1, 'one', 1, 1, 'n1', 'B1'), (2, 'two', 2, 2, 'n2', 'B1'), (3, 'three', 3, 3, 'n3', 'B2'), "
             "(4, 'four', 4, 4, 'n4', 'B3')");
  // Both passes start from the same state: flags, destination tables and batches are reset before
  // each run.
  for (const bool preRows : {false, true}) {
    SCOPED_TRACE(preRows ? "pre rows" : "rows");
    ST_Job job;
    MakeMoveJob(job);
    if (preRows) {
      job.preConnection = pre->ConnectionString();
      job.preQuery = QStringLiteral("SELECT batch FROM batches WHERE done = 0 ORDER BY batch");
      job.sourceQuery = QStringLiteral(
          "SELECT id, name, amount, ratio, note FROM src WHERE batch = '#batch#' AND moved = 0 ORDER BY id");
      job.premarkQuery = QStringLiteral("UPDATE batches SET done = 1 WHERE batch = '#batch#'");
    }
    ASSERT_EQ(source->Run("UPDATE src SET moved = 0"), "");
    ASSERT_EQ(destination->Run("DELETE FROM dst; DELETE FROM dst2;"), "");
    ASSERT_EQ(pre->Run("UPDATE batches SET done = 0"), "");
    LogRecorder first;
    bool killed = false;
    // The hook fires on the first destination commit only; killed stops it from ending the
    // sessions of the later commits again.
    first.onLine = [&](const LogLine& line) {
      if (!killed && line.text == QStringLiteral("No. 7 Job Destination DB Commit")) {
        destination->TerminateConnections();
        killed = true;
      }
    };
    EXPECT_EQ(RunJob(job, first), 0) << first.Dump().toStdString();
    ASSERT_TRUE(killed) << first.Dump().toStdString();
    EXPECT_EQ(first.CountContaining(QStringLiteral("connection lost (SQLSTATE ")), 1) << first.Dump().toStdString();
    EXPECT_TRUE(first.HasLevel2Containing(QStringLiteral("No. 7 Job Destination database [")));
    // The first row (or pre row) alone was delivered and marked.
    if (preRows) {
      // In the pre-row pass the first pre row is B1, which holds ids 1 and 2, so both arrive
      // before the link is lost.
      EXPECT_EQ(Ids(*destination, "dst"), "1\n2\n");
      EXPECT_EQ(MovedFlags(), "1|1\n2|1\n3|0\n4|0\n");
      EXPECT_EQ(pre->Run("SELECT batch, done FROM batches ORDER BY batch"), "B1|1\nB2|0\nB3|0\nB4|0\n");
    } else {
      EXPECT_EQ(Ids(*destination, "dst"), "1\n");
      EXPECT_EQ(MovedFlags(), "1|1\n2|0\n3|0\n4|0\n");
    }
    LogRecorder next;
    // The second run finds only the unmarked rows, so ids 1 through 4 each appear exactly once.
    EXPECT_EQ(RunJob(job, next), 1) << next.Dump().toStdString();
    EXPECT_EQ(Ids(*destination, "dst"), "1\n2\n3\n4\n");
    EXPECT_EQ(MovedFlags(), "1|1\n2|1\n3|1\n4|1\n");
  }
}

// The second run's source query finds no row with moved = 0, so no destination statement runs.
TEST_P(ExecutorScenario, RunningTheSameJobTwiceMovesNothingTheSecondTime) {
  MakeTables(kThreeRows);
  ST_Job job;
  MakeMoveJob(job);
  ASSERT_EQ(RunJob(job, log), 1);
  const std::string moved = destination->Run("SELECT * FROM dst ORDER BY id");
  LogRecorder second;
  EXPECT_EQ(RunJob(job, second), 1);
  EXPECT_EQ(destination->Run("SELECT * FROM dst ORDER BY id"), moved);
  // The second run logs that the source had no data and executes nothing on the destination.
  EXPECT_EQ(second.Count(QStringLiteral("No. 7 Job Source No Data")), 1);
  EXPECT_EQ(second.CountContaining(QStringLiteral("Destination DB Execute")), 0);
}

namespace {

// Each entry carries only its placeholder; the entries are listed in the order of the statement's
// ? marks.
std::vector<ST_Prepared> Markers(std::initializer_list<const char*> placeholders) {
  std::vector<ST_Prepared> markers;
  for (const char* placeholder : placeholders) markers.push_back(ST_Prepared{QString::fromUtf8(placeholder), {}, {}, {}, {}});
  return markers;
}

}  // namespace

// The statements of a prepared job stay prepared from row to row: every row's values arrive
// whole whatever the rows before held (long text after short, NULL after a value and back), and
// a row that fails still fails alone.
TEST_P(ExecutorScenario, APreparedJobBindsEachRowsOwnValuesAndAFailedRowFailsAlone) {
  std::string longText;  // 100 characters, most of them several bytes long in UTF-8
  // Twelve copies of an 8-character string give 96 characters, and "tail" brings the total to 100.
  for (int i = 0; i < 12; ++i) longText += "Grüße東京😀";
  longText += "tail";
  // Long text, NULLs and short values alternate from row to row, so each row follows one with
  // different lengths or NULL states in the same columns.
  MakeTables("(1, 'a', 1.5, 1, 'n1', 'B1'), (2, '" + longText + "', NULL, NULL, NULL, 'B1'), "
             "(3, NULL, 3.5, 3, 'n3', 'B1'), (4, 'b', 98765.4321, -0.125, 'n4', 'B1'), "
             "(5, NULL, NULL, 0.5, '" + longText + "', 'B1'), (6, 'c', 6, 6, 'n6', 'B1')");
  // The blocker at dst id 4 makes row 4 fail at its first insert.
  ASSERT_EQ(destination->Run("INSERT INTO dst (id, name) VALUES (4, 'blocker')"), "");
  ST_Job job;
  MakeMoveJob(job);
  job.destQueries = {
      {QStringLiteral("INSERT INTO dst (id, name, amount, ratio, note) VALUES (?, ?, ?, ?, ?)"),
       Markers({"#id#", "#name#", "#amount#", "#ratio#", "#note#"})},
      {QStringLiteral("INSERT INTO dst2 (id, note) VALUES (?, ?)"), Markers({"#id#", "#note#"})}};
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = ?");
  job.markPrepared = Markers({"#id#"});
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  const std::string shown =
      "SELECT id, CASE WHEN name IS NULL THEN 'null' ELSE '[' || name || ']' END, amount, ratio, "
      "CASE WHEN note IS NULL THEN 'null' ELSE '[' || note || ']' END FROM ";
  // Id 4 is left out of the comparison because dst keeps the blocker there.
  EXPECT_EQ(CanonicalRows(destination->Run(shown + "dst WHERE id <> 4 ORDER BY id")),
            CanonicalRows(source->Run(shown + "src WHERE id <> 4 ORDER BY id")));
  EXPECT_EQ(destination->Run("SELECT name FROM dst WHERE id = 4"), "blocker\n");
  EXPECT_EQ(Ids(*destination, "dst2"), "1\n2\n3\n5\n6\n");
  EXPECT_EQ(destination->Run("SELECT note FROM dst2 WHERE id = 5"), longText + "\n");
  EXPECT_EQ(MovedFlags(), "1|1\n2|1\n3|1\n4|0\n5|1\n6|1\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Destination DB Rollback")), 1);
  // Five mark commits cover rows 1, 2, 3, 5 and 6.
  EXPECT_EQ(log.Count(QStringLiteral("No. 7 Job Mark DB Commit")), 5);
  EXPECT_EQ(log.CountContaining(QStringLiteral("No. 7 Job Destination DB Execute Fail message = ")), 1);
}

namespace {

// The engine's own name of a binary column and its literal for the bytes 00 FF 27 ('), as each
// client writes them.
std::string BinaryType(Engine engine) {
  switch (engine) {
    case Engine::Sqlite: return "BLOB";
    case Engine::Postgres: return "bytea";
    case Engine::Maria: return "LONGBLOB";
  }
  return {};
}

std::string BinaryLiteral(Engine engine) { return engine == Engine::Postgres ? "'\\x00ff27'::bytea" : "X'00FF27'"; }

}  // namespace

// A binary value has no text: where a query would write it (literal, code, prepared) its row
// fails and stays unmarked instead of arriving empty; a NULL of the column, and a query that
// does not name the column, move as before.
TEST_P(ExecutorScenario, ABinaryValueFailsItsRowInsteadOfArrivingEmpty) {
  const Engine from = GetParam().source, to = GetParam().destination;
  ASSERT_EQ(source->Run("CREATE TABLE bsrc (id INTEGER PRIMARY KEY, data " + BinaryType(from) +
                        ", moved INTEGER NOT NULL DEFAULT 0);"
                        "INSERT INTO bsrc (id, data) VALUES (1, " + BinaryLiteral(from) + "), (2, NULL);"),
            "");
  ASSERT_EQ(destination->Run("CREATE TABLE bdst (id INTEGER PRIMARY KEY, data " + BinaryType(to) +
                             ", note VARCHAR(100));"),
            "");
  enum class Use { Text, Prepared, Filter };
  struct Case {
    const char* name;
    const char* destinationQuery;
    Use use;
    const char* delivered;
  };
  // delivered lists the ids expected in bdst: "2\n" means the binary row 1 was refused and only
  // the NULL row 2 moved, while "1\n2\n" means both rows moved.
  const Case cases[] = {
      {"literal", "INSERT INTO bdst (id, data) VALUES (#id#, '#data#')", Use::Text, "2\n"},
      {"code", "INSERT INTO bdst (id, data) VALUES (#id#, #data#)", Use::Text, "2\n"},
      {"prepared", "INSERT INTO bdst (id, data) VALUES (#id#, ?)", Use::Prepared, "2\n"},
      // #note# would otherwise keep its own text in place of the encoded bytes.
      {"filter", "INSERT INTO bdst (id, note) VALUES (#id#, '#note#')", Use::Filter, "2\n"},
      {"not named", "INSERT INTO bdst (id, note) VALUES (#id#, '#note#')", Use::Text, "1\n2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(source->Run("UPDATE bsrc SET moved = 0"), "");
    ASSERT_EQ(destination->Run("DELETE FROM bdst"), "");
    ST_Job job;
    job.number = 7;
    job.sourceConnection = source->ConnectionString();
    job.sourceQuery = QStringLiteral("SELECT id, data, 'own' AS note FROM bsrc WHERE moved = 0 ORDER BY id");
    job.destConnection = destination->ConnectionString();
    job.destQueries.push_back(ST_DestinationQuery{QString::fromUtf8(c.destinationQuery), {}});
    // In the prepared case #data# is bound to the statement's ? instead of being written into its
    // text.
    if (c.use == Use::Prepared) job.destQueries.back().prepared.push_back(ST_Prepared{QStringLiteral("#data#"), {}, {}, {}, {}});
    if (c.use == Use::Filter) {
      // In the filter case the filter's output goes to #note# and its input comes from #data#, so
      // the binary value reaches the query through #note#.
      job.sourceFilters.push_back(
          ST_Filter{QStringLiteral("#note#"), QStringLiteral("BASE64_ENCODING"), QStringLiteral("#data#"), {}, 0});
    }
    job.markQuery = QStringLiteral("UPDATE bsrc SET moved = 1 WHERE id = #id#");
    LogRecorder run;
    EXPECT_EQ(RunJob(job, run), 1) << run.Dump().toStdString();
    EXPECT_EQ(Ids(*destination, "bdst"), c.delivered);
    // In no case does a non-NULL binary value land in bdst.
    EXPECT_EQ(destination->Run("SELECT count(*) FROM bdst WHERE data IS NOT NULL"), "0\n");
    // A refused row must stay unmarked and be reported once under the field the query used: #note#
    // for the filter case, #data# otherwise.
    const bool refused = std::string(c.delivered) == "2\n";
    EXPECT_EQ(source->Run("SELECT id, moved FROM bsrc ORDER BY id"), refused ? "1|0\n2|1\n" : "1|1\n2|1\n");
    const QString field = c.use == Use::Filter ? QStringLiteral("#note#") : QStringLiteral("#data#");
    EXPECT_EQ(run.CountContaining(QStringLiteral("Row 1 (#id#=1) Field %1 holds a value that has no text (bytes)").arg(field)),
              refused ? 1 : 0)
        << run.Dump().toStdString();
  }
}

// Values that quoting, encodings, NULL handling or number texts could change on the way.
const std::string kAwkwardRows =
    "(1, 'O''Brien', 1234567890.1234, 2.5, 'it''s', 'B1'), "
    "(2, '\"<&%>\"', -0.0001, 3, '', 'B1'), "
    "(3, 'Grüße, 東京 😀', 12.0000, -0.125, NULL, 'B1'), "
    "(4, NULL, NULL, NULL, 'x#name#y', 'B1'), "
    "(5, '', 12.5, 0.5, '#amount#', 'B1')";

// The destination is compared with the source and with a fixed text. Brackets tell an empty string
// from NULL, NULL numbers show as empty fields, and the notes that look like placeholders must
// arrive as plain text.
void ExpectAwkwardValuesArrive(const TestDatabase& source, const TestDatabase& destination, LogRecorder& log,
                               const ST_Job& job) {
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  const std::string shown =
      "SELECT id, CASE WHEN name IS NULL THEN 'null' ELSE '[' || name || ']' END, amount, ratio, "
      "CASE WHEN note IS NULL THEN 'null' ELSE '[' || note || ']' END FROM ";
  EXPECT_EQ(CanonicalRows(destination.Run(shown + "dst ORDER BY id")), CanonicalRows(source.Run(shown + "src ORDER BY id")));
  EXPECT_EQ(CanonicalRows(destination.Run(shown + "dst ORDER BY id")),
            "1|[O'Brien]|1234567890.1234|2.5|[it's]\n"
            "2|[\"<&%>\"]|-0.0001|3|[]\n"
            "3|[Grüße, 東京 😀]|12|-0.125|null\n"
            "4|null|||[x#name#y]\n"
            "5|[]|12.5|0.5|[#amount#]\n");
}

TEST_P(ExecutorScenario, AwkwardValuesArriveUnchanged) {
  MakeTables(kAwkwardRows);
  ST_Job job;
  MakeMoveJob(job);
  ExpectAwkwardValuesArrive(*source, *destination, log, job);
}

TEST_P(ExecutorScenario, AwkwardValuesArriveUnchangedUnderACommaDecimalLocale) {
  MakeTables(kAwkwardRows);
  if (!UseCommaDecimalLocale()) GTEST_SKIP() << "no locale with a comma as decimal separator can be made";
  ST_Job job;
  MakeMoveJob(job);
  ExpectAwkwardValuesArrive(*source, *destination, log, job);
  // The C locale is restored so that later tests do not run with a comma decimal separator.
  std::setlocale(LC_ALL, "C");
}

}  // namespace executortest
