// The query window against a real PostgreSQL server through its ODBC driver.
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "QueryWindowFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

class PostgresWindow : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    if (!testenv::pgServer()) return;
    database = testenv::createPgDatabase("querywin");
    dsn = "pg_" + database;
    testenv::addPgDsn(dsn, database);
  }
  std::string Psql(const std::string& sql) { return testenv::pgPsql(database, sql); }

  std::string database;
  std::string dsn;
};

TEST_F(PostgresWindow, TextAndGridResultsAndAFailingStatement) {
  REQUIRE_PG();
  Psql("create table items(id int, label text); insert into items values (1, 'one'), (2, null)");
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  Run(*window, "select id, label from items order by id;\nselect * from no_such_table;\nselect 7 as seven");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0].rfind("id", 0), 0u);
  EXPECT_NE(lines[2].find("one"), std::string::npos);
  EXPECT_NE(lines[3].find("NULL"), std::string::npos);
  EXPECT_EQ(lines[5], "2 Row(s) affected ");
  // the driver's message holds a line feed: the record takes two lines
  const QRegularExpression error("^Error: .*no_such_table.*");
  EXPECT_TRUE(error.match(QString::fromStdString(lines[7])).hasMatch()) << lines[7];
  bool stateShown = false;
  for (const std::string& line : lines)
    stateShown |= line.find("(State:42P01, Native Code: 1)") != std::string::npos;
  EXPECT_TRUE(stateShown);
  EXPECT_EQ(lines[lines.size() - 6].rfind("seven", 0), 0u) << lines[lines.size() - 6];

  ResultInGrid = true;
  Run(*window, "select id, label from items order by id;\nselect 7 as seven");
  ASSERT_EQ(window->Form()->pgcAnswer->count(), 3);
  const TStringGridModel& grid = window->GridOnSheet(1)->Grid();
  EXPECT_EQ(GridRow(grid, 0), (std::vector<std::string>{"", "id", "label"}));
  EXPECT_EQ(GridRow(grid, 1), (std::vector<std::string>{"1", "1", "one"}));
  EXPECT_EQ(GridRow(grid, 2), (std::vector<std::string>{"2", "2", ""}));
  EXPECT_EQ(window->GridOnSheet(2)->Grid().Cell(1, 1), "7");
}

TEST_F(PostgresWindow, StopEndsASleepAndTheRestOfTheScriptStillRuns) {
  REQUIRE_PG();
  TfrmWork* window = OpenWindow(dsn);
  window->Form()->txtQuery->setText("select pg_sleep(30);\ncreate table after_stop(x int)");
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  QTest::qWait(500);
  ASSERT_TRUE(window->IsRunning());
  QTest::mouseClick(window->Form()->btnStopQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window, 20));
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(Psql("select count(*) from information_schema.tables where table_name = 'after_stop'"),
            "1\n");
  for (const std::string& line : Lines(*window->Form()->txtAnswer))
    EXPECT_EQ(line.find("Error:"), std::string::npos) << "cancelled statements list nothing: " << line;
}

TEST_F(PostgresWindow, NoToTheCommitQuestionRollsBack) {
  REQUIRE_PG();
  Psql("create table tx(v int)");
  for (bool commit : {false, true}) {
    QPointer<TfrmWork> window = OpenWindow(dsn, false);
    Run(*window, commit ? "insert into tx values (2)" : "insert into tx values (1)");
    ASSERT_TRUE(CloseWindow(window, {true, commit}));
  }
  EXPECT_EQ(Psql("select coalesce(string_agg(v::text, ','), '') from tx"), "2\n");
}

TEST_F(PostgresWindow, ClosingDuringASleepCancelsWaitsAndRollsBack) {
  REQUIRE_PG();
  Psql("create table tx(v int)");
  QPointer<TfrmWork> window = OpenWindow(dsn, false);
  window->Form()->txtQuery->setText("insert into tx values (5);\nselect pg_sleep(30)");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  QTest::qWait(500);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(CloseWindow(window, {true, false}));
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(Psql("select count(*) from tx"), "0\n");
}

}  // namespace
