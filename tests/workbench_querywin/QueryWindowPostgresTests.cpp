// The query window against a real PostgreSQL server through its ODBC driver.
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "QueryWindowFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

namespace {

// Each test gets its own PostgreSQL database and a data source named after it.
class PostgresWindow : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    // Without a server, database and dsn stay empty.
    if (!testenv::pgServer()) return;
    database = testenv::createPgDatabase("querywin");
    dsn = "pg_" + database;
    testenv::addPgDsn(dsn, database);
  }
  // Runs SQL through psql on this test's database and returns its output.
  std::string Psql(const std::string& sql) { return testenv::pgPsql(database, sql); }

  std::string database;
  std::string dsn;
};

TEST_F(PostgresWindow, TextAndGridResultsAndAFailingStatement) {
  REQUIRE_PG();
  Psql("create table items(id int, label text); insert into items values (1, 'one'), (2, null)");
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  // The middle statement fails, yet the third one still runs and its result is listed after the
  // error.
  Run(*window, "select id, label from items order by id;\nselect * from no_such_table;\nselect 7 as seven");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 7u);
  // rfind(x, 0) == 0 checks that the line starts with x.
  EXPECT_EQ(lines[0].rfind("id", 0), 0u);
  EXPECT_NE(lines[2].find("one"), std::string::npos);
  // The text result writes the null label as "NULL"; the grid below leaves that cell empty.
  EXPECT_NE(lines[3].find("NULL"), std::string::npos);
  EXPECT_EQ(lines[5], "2 Row(s) affected ");
  // the driver's message holds a line feed: the record takes two lines
  const QRegularExpression error("^Error: .*no_such_table.*");
  EXPECT_TRUE(error.match(QString::fromStdString(lines[7])).hasMatch()) << lines[7];
  bool stateShown = false;
  for (const std::string& line : lines)
    stateShown |= line.find("(State:42P01, Native Code: 1)") != std::string::npos;
  EXPECT_TRUE(stateShown);
  // The last result is counted from the end, so this check does not depend on how many lines the
  // error record took.
  EXPECT_EQ(lines[lines.size() - 6].rfind("seven", 0), 0u) << lines[lines.size() - 6];

  ResultInGrid = true;
  Run(*window, "select id, label from items order by id;\nselect 7 as seven");
  // Sheets 1 and 2 hold one grid per result set.
  ASSERT_EQ(window->Form()->pgcAnswer->count(), 3);
  const TStringGridModel& grid = window->GridOnSheet(1)->Grid();
  // Column 0 holds the row number and row 0 the headers, with an empty corner cell.
  EXPECT_EQ(GridRow(grid, 0), (std::vector<std::string>{"", "id", "label"}));
  EXPECT_EQ(GridRow(grid, 1), (std::vector<std::string>{"1", "1", "one"}));
  EXPECT_EQ(GridRow(grid, 2), (std::vector<std::string>{"2", "2", ""}));
  EXPECT_EQ(window->GridOnSheet(2)->Grid().Cell(1, 1), "7");
}

TEST_F(PostgresWindow, StopEndsASleepAndTheScript) {
  REQUIRE_PG();
  TfrmWork* window = OpenWindow(dsn);
  // The second statement must never run, which the table count checks below.
  window->Form()->txtQuery->setText("select pg_sleep(30);\ncreate table after_stop(x int)");
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  // The half-second wait lets the sleep start before Stop is pressed.
  QTest::qWait(500);
  ASSERT_TRUE(window->IsRunning());
  QTest::mouseClick(window->Form()->btnStopQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window, 20));
  // Under 15 seconds shows that the 30-second sleep was cut short.
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(Psql("select count(*) from information_schema.tables where table_name = 'after_stop'"),
            "0\n");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("Error:"), std::string::npos) << "cancelled statements list nothing: " << line;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), TQryThread::CancelledText(1, 2));
}

TEST_F(PostgresWindow, ALostConnectionIsShownAndTheNextRunLogsInAgain) {
  REQUIRE_PG();
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  Run(*window, "select 'kept' as k");
  window->btnNewClick();  // a second query page; the first one's result must survive the reconnect
  // The server ends the window's session (an administrator's command).
  Psql("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() "
       "and pid <> pg_backend_pid()");
  // This run meets the ended session and must leave the window marked as disconnected.
  Run(*window, "select 2 as two");
  EXPECT_FALSE(window->IsConnected());
  bool disconnectedShown = false;
  // The status bar panels are QLabels, and one of them must carry exactly this text.
  for (QLabel* panel : window->Form()->stbMain->findChildren<QLabel*>())
    disconnectedShown |= panel->text() == QString::fromStdString("Disconnected: " + dsn);
  EXPECT_TRUE(disconnectedShown);

  // The next Run asks for the login again and runs on the new connection; the pages stay.
  const int logins = host.LoginCount();
  OpenWindowLogin(dsn);
  Run(*window, "select 3 as three");
  EXPECT_EQ(host.LoginCount(), logins + 1);
  EXPECT_TRUE(window->IsConnected());
  EXPECT_EQ(window->Form()->txtQuery->text().toStdString(), "select 3 as three");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("3", 0), 0u) << lines[2];
  // Both query pages remain after the reconnect; switching back to page 0 shows its earlier
  // result.
  EXPECT_EQ(window->QuerySetCount(), 2);
  window->cmbQueriesClick(0);
  const std::vector<std::string> kept = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(kept.size(), 3u);
  EXPECT_EQ(kept[2].rfind("kept", 0), 0u);
}

TEST_F(PostgresWindow, NoToTheCommitQuestionRollsBack) {
  REQUIRE_PG();
  Psql("create table tx(v int)");
  // The first pass inserts 1 and refuses the commit; the second inserts 2 and commits, so only "2"
  // is left.
  for (bool commit : {false, true}) {
    // With autoCommit off, the insert stays in an open transaction until the window closes.
    QPointer<TfrmWork> window = OpenWindow(dsn, false);
    Run(*window, commit ? "insert into tx values (2)" : "insert into tx values (1)");
    // The second answer goes to the commit question.
    ASSERT_TRUE(CloseWindow(window, {true, commit}));
  }
  // coalesce turns an empty table into an empty string, which psql prints as a lone line feed.
  EXPECT_EQ(Psql("select coalesce(string_agg(v::text, ','), '') from tx"), "2\n");
}

TEST_F(PostgresWindow, ClosingDuringASleepCancelsWaitsAndRollsBack) {
  REQUIRE_PG();
  Psql("create table tx(v int)");
  QPointer<TfrmWork> window = OpenWindow(dsn, false);
  window->Form()->txtQuery->setText("insert into tx values (5);\nselect pg_sleep(30)");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  // The insert has run and the sleep has started by the time the window is closed.
  QTest::qWait(500);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(CloseWindow(window, {true, false}));
  EXPECT_LT(clock.elapsed(), 15000);
  // A count of 0 shows that the insert of 5 was rolled back when the window closed.
  EXPECT_EQ(Psql("select count(*) from tx"), "0\n");
}

}  // namespace
