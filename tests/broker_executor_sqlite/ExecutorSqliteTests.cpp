// The job executor on SQLite files: the shared scenarios, and what does not depend on the engine.
#include "ExecutorScenarios.h"

#include <QByteArray>

namespace executortest {
namespace {

INSTANTIATE_TEST_SUITE_P(Routes, ExecutorScenario,
                         ::testing::Values(Route{Engine::Sqlite, Engine::Sqlite, "SqliteToSqlite"}), RouteName);

class SqliteExecutor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(source.Run("CREATE TABLE src (id INTEGER PRIMARY KEY, name VARCHAR(100), note VARCHAR(100), "
                         "moved INTEGER NOT NULL DEFAULT 0);"
                         "INSERT INTO src (id, name, note) VALUES (1, 'O''Brien', 'a'), (2, 'Grüße', NULL), "
                         "(3, '', '');"),
              "");
    ASSERT_EQ(destination.Run("CREATE TABLE dst (id INTEGER PRIMARY KEY, name VARCHAR(100), note VARCHAR(100));"),
              "");
  }

  void MakeJob(ST_Job& job) const {
    job.number = 3;
    job.sourceConnection = source.ConnectionString();
    job.sourceQuery = QStringLiteral("SELECT id, name, note FROM src WHERE moved = 0 ORDER BY id");
    job.destConnection = destination.ConnectionString();
    job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  }

  std::string Moved() const { return source.Run("SELECT id, moved FROM src ORDER BY id"); }

  TestDatabase source{Engine::Sqlite, "src"};
  TestDatabase destination{Engine::Sqlite, "dst"};
  LogRecorder log;
};

TEST_F(SqliteExecutor, FilterResultsFillTheDestinationWhileTheMarkSeesTheRowAsRead) {
  ST_Job job;
  MakeJob(job);
  job.sourceFilters.push_back(
      ST_Filter{QStringLiteral("#note#"), QStringLiteral("BASE64_ENCODING"), QStringLiteral("#name#"), {}, 0});
  job.destQueries.push_back(
      {QStringLiteral("INSERT INTO dst (id, name, note) VALUES (#id#, '#name#', '#note#')"), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id# AND note = '#note#'");
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  const QString name = QString::fromUtf8("Grüße");
  EXPECT_EQ(destination.Run("SELECT id, name, note FROM dst ORDER BY id"),
            "1|O'Brien|" + QByteArray("O'Brien").toBase64().toStdString() + "\n2|Grüße|" +
                name.toUtf8().toBase64().toStdString() + "\n3||\n");
  // Row 2's note is NULL, so its mark (note = NULL) finds no row; the others were marked.
  EXPECT_EQ(Moved(), "1|1\n2|0\n3|1\n");
}

TEST_F(SqliteExecutor, PreparedDestinationParametersCarryValuesAsRead) {
  ST_Job job;
  MakeJob(job);
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name, note) VALUES (#id#, ?, ?)"),
                             {ST_Prepared{QStringLiteral("#NAME#"), {}, {}, {}, {}},
                              ST_Prepared{QStringLiteral("#note#"), {}, {}, {}, {}}}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  // An empty value binds NULL: that is how the database library's prepared execution reads an
  // empty parameter. Quoted placeholders keep empty text apart from NULL.
  EXPECT_EQ(destination.Run("SELECT id, name, CASE WHEN note IS NULL THEN 'null' ELSE note END FROM dst ORDER BY id"),
            "1|O'Brien|a\n2|Grüße|null\n3||null\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Destination DB Execute Dynamic Query Value = O'Brien, a")), 1);
  EXPECT_EQ(Moved(), "1|1\n2|1\n3|1\n");
}

TEST_F(SqliteExecutor, ADestinationWithCharacterSetAndListenerGetsNoWorkAndSaysSo) {
  ST_Job job;
  MakeJob(job);
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id) VALUES (#id#)"), {}});
  job.destCharacterSet = QStringLiteral("UTF8");
  job.destListener = QStringLiteral("LISTENER1");
  EXPECT_EQ(RunJob(job, log), 0);
  EXPECT_EQ(destination.Run("SELECT count(*) FROM dst"), "0\n");
  EXPECT_EQ(Moved(), "1|0\n2|0\n3|0\n");
  EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 3 Job Destination database has both a character set")));
}

TEST_F(SqliteExecutor, AWebHostJobWithoutSendDataStillMarksEveryRow) {
  ST_Job job;
  MakeJob(job);
  job.useWebHost = true;
  job.webHostUrl = QStringLiteral("http://127.0.0.1:9/never-called");
  job.destConnection.clear();
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(Moved(), "1|1\n2|1\n3|1\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Mark DB Commit")), 3);
  EXPECT_EQ(log.CountContaining(QStringLiteral("Destination DB")), 0);
}

TEST_F(SqliteExecutor, ConnectionTextsAreLoggedWithEveryPasswordMasked) {
  ST_Job job;
  MakeJob(job);
  job.sourceConnection += QStringLiteral("UID=broker;PWD=Secret1;password=Secret2;");
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id) VALUES (#id#)"), {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(log.CountContaining(QStringLiteral("Secret")), 0) << log.Dump().toStdString();
  bool found = false;
  for (const LogLine& line : log.Lines()) {
    if (!line.text.startsWith(QStringLiteral("No. 3 Job Source DB Connect String = ["))) continue;
    found = true;
    EXPECT_EQ(line.level, Broker_Developer);
    EXPECT_TRUE(line.text.contains(QStringLiteral("UID=broker;PWD=")));
  }
  EXPECT_TRUE(found);
}

TEST_F(SqliteExecutor, LongColumnNamesAreCutInTheirPlaceholders) {
  ST_Job job;
  MakeJob(job);
  job.sourceQuery = QStringLiteral(
      "SELECT id, name AS abcdefghijklmnopqrstuvwxyz0123456789 FROM src WHERE moved = 0 ORDER BY id");
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#abcdefghijklmnopqrstuvwxyz012#')"), {}});
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(destination.Run("SELECT name FROM dst WHERE id = 1"), "O'Brien\n");
}

// A placeholder no column fills (a typo, another case) would be delivered as literal text: every
// row fails unmarked, and one line a run names it. A "#" that is no placeholder stays as written.
TEST_F(SqliteExecutor, APlaceholderNoColumnFillsFailsEveryRowWithOneLine) {
  struct Case {
    const char* destination;
    const char* mark;
    const char* delivered;  // dst after the run
    const char* moved;
    const char* line;  // empty: the run has no refusal
  };
  const Case cases[] = {
      {"INSERT INTO dst (id, name) VALUES (#id#, '#nmae#')", "UPDATE src SET moved = 1 WHERE id = #id#", "", "1|0\n2|0\n3|0\n",
       "No. 3 Job Destination Placeholder #nmae# is filled by no column of the row: the rows are not sent"},
      {"INSERT INTO dst (id, name) VALUES (#ID#, '#name#')", "UPDATE src SET moved = 1 WHERE id = #id#", "", "1|0\n2|0\n3|0\n",
       "No. 3 Job Destination Placeholder #ID# is filled by no column of the row: the rows are not sent"},
      {"INSERT INTO dst (id, name) VALUES (#id#, '#name#')", "UPDATE src SET moved = 1 WHERE id = #Id#", "", "1|0\n2|0\n3|0\n",
       "No. 3 Job Mark Placeholder #Id# is filled by no column of the row: the rows are not sent"},
      {"INSERT INTO dst (id, name) VALUES (#id#, '#1 item')", "UPDATE src SET moved = 1 WHERE id = #id#",
       "1|#1 item\n2|#1 item\n3|#1 item\n", "1|1\n2|1\n3|1\n", ""},
      {"INSERT INTO dst (id, name) VALUES (#id#, '# #a b# ##')", "UPDATE src SET moved = 1 WHERE id = #id#",
       "1|# #a b# ##\n2|# #a b# ##\n3|# #a b# ##\n", "1|1\n2|1\n3|1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    ASSERT_EQ(destination.Run("DELETE FROM dst"), "");
    ASSERT_EQ(source.Run("UPDATE src SET moved = 0"), "");
    ST_Job job;
    MakeJob(job);
    job.destQueries.push_back({QString::fromUtf8(c.destination), {}});
    job.markQuery = QString::fromUtf8(c.mark);
    LogRecorder caseLog;
    ASSERT_EQ(RunJob(job, caseLog), 1) << caseLog.Dump().toStdString();
    EXPECT_EQ(destination.Run("SELECT id, name FROM dst ORDER BY id"), c.delivered);
    EXPECT_EQ(Moved(), c.moved);
    EXPECT_EQ(caseLog.CountContaining(QStringLiteral("Placeholder")), *c.line ? 1 : 0) << caseLog.Dump().toStdString();
    if (*c.line) {
      EXPECT_EQ(caseLog.Count(QString::fromUtf8(c.line)), 1) << caseLog.Dump().toStdString();
      EXPECT_EQ(caseLog.Count(QStringLiteral("No. 3 Job Run Summary: rows read = 3, delivered = 0, failed = 3")), 1);
    }
  }
}

// A mark that finds no row (its key is NULL) leaves the row to arrive again with every run: the
// line names it, as a mark that failed is named.
TEST_F(SqliteExecutor, AMarkThatChangesNoRowIsNamedAsDeliveredButNotMarked) {
  ST_Job job;
  MakeJob(job);
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#name#')"), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id# AND note = '#note#'");
  ASSERT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(Moved(), "1|1\n2|0\n3|1\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Mark delivered but not marked: the mark changed no row: #id#=2, #note#=NULL")), 1)
      << log.Dump().toStdString();
  EXPECT_EQ(log.CountContaining(QStringLiteral("the mark changed no row")), 1);
}

// Source and destination in one file: a source that takes no marks may hold no lock while the
// destination commits.
// A source read row by row as the job asks for them (the driver's StepAPI) gives every row while
// the marks commit on the same connection: switching autocommit under such a read ended it after
// the rows read ahead.
TEST_F(SqliteExecutor, ASourceReadAsItGoesGivesEveryRowWhileMarksCommit) {
  ASSERT_EQ(source.Run("INSERT INTO src (id, name) WITH RECURSIVE g(n) AS (SELECT 4 UNION ALL SELECT n + 1 FROM g "
                       "WHERE n < 1000) SELECT n, 'row ' || n FROM g;"),
            "");
  ST_Job job;
  MakeJob(job);
  job.sourceConnection += QStringLiteral("StepAPI=1;");
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#name#')"), {}});
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(destination.Run("SELECT count(*), sum(id) FROM dst"), "1000|500500\n");
  EXPECT_EQ(source.Run("SELECT count(*) FROM src WHERE moved = 0"), "0\n");
}

TEST_F(SqliteExecutor, AJobWithoutMarksCopiesRowsWithinOneFile) {
  ASSERT_EQ(source.Run("CREATE TABLE copy (id INTEGER PRIMARY KEY, name VARCHAR(100));"), "");
  ST_Job job;
  MakeJob(job);
  job.markQuery.clear();
  job.destConnection = source.ConnectionString();
  job.destQueries.push_back({QStringLiteral("INSERT INTO copy (id, name) VALUES (#id#, '#name#')"), {}});
  EXPECT_EQ(RunJob(job, log), 1) << log.Dump().toStdString();
  EXPECT_EQ(source.Run("SELECT id, name FROM copy ORDER BY id"), "1|O'Brien\n2|Grüße\n3|\n");
  EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = 3, delivered = 3, failed = 0")), 1);
}

}  // namespace
}  // namespace executortest
