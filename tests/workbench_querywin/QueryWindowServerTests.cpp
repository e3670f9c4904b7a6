// The query window against a real database server through its ODBC driver: PostgreSQL, or
// MariaDB when built with WORKBENCH_TEST_MARIADB.
#include "OdbcTestEnv.h"
#include "ServerWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

namespace {

class ServerWindow : public ServerWindowFixture {
 protected:
  bool ShowsDisconnected(TfrmWork& window) const {
    for (QLabel* panel : window.Form()->stbMain->findChildren<QLabel*>())
      if (panel->text() == QString::fromStdString("Disconnected: " + dsn)) return true;
    return false;
  }

  std::string TableCount(const std::string& table) {
    return Sql("select count(*) from information_schema.tables where table_name = '" + table + "'" +
               (kServer.IsMariadb() ? " and table_schema = database()" : ""));
  }
};

TEST_F(ServerWindow, TextAndGridResultsAndAFailingStatement) {
  Sql("create table items(id int, label text); insert into items values (1, 'one'), (2, null)");
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  Run(*window, "select id, label from items order by id;\nselect * from no_such_table;\nselect 7 as seven");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0].rfind("id", 0), 0u);
  EXPECT_NE(lines[2].find("one"), std::string::npos);
  EXPECT_NE(lines[3].find("NULL"), std::string::npos);
  EXPECT_EQ(lines[5], "2 Row(s) affected ");
  const QRegularExpression error("^Error: .*no_such_table.*");
  EXPECT_TRUE(error.match(QString::fromStdString(lines[7])).hasMatch()) << lines[7];
  // PostgreSQL's message holds a line feed, so its record takes two lines.
  const std::string state =
      kServer.IsMariadb() ? "(State:S0002, Native Code: 47A)" : "(State:42P01, Native Code: 1)";
  bool stateShown = false;
  for (const std::string& line : lines) stateShown |= line.find(state) != std::string::npos;
  EXPECT_TRUE(stateShown) << ::testing::PrintToString(lines);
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

TEST_F(ServerWindow, StopEndsASleepAndTheScript) {
  TfrmWork* window = OpenWindow(dsn);
  window->Form()->txtQuery->setText(
      QString::fromStdString(kServer.SleepStatement(30) + ";\ncreate table after_stop(x int)"));
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  QTest::qWait(500);
  ASSERT_TRUE(window->IsRunning());
  QTest::mouseClick(window->Form()->btnStopQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window, 20));
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(TableCount("after_stop"), "0\n");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("Error:"), std::string::npos) << "cancelled statements list nothing: " << line;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), TQryThread::CancelledText(1, 2));
}

TEST_F(ServerWindow, ALostConnectionIsShownAndTheNextRunLogsInAgain) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  Run(*window, "select 'kept' as k");
  window->btnNewClick();  // a second query page; the first one's result must survive the reconnect
  kServer.EndOtherSessions(database);
  Run(*window, "select 2 as two");
  EXPECT_FALSE(window->IsConnected());
  EXPECT_TRUE(ShowsDisconnected(*window));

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
  EXPECT_EQ(window->QuerySetCount(), 2);
  window->cmbQueriesClick(0);
  const std::vector<std::string> kept = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(kept.size(), 3u);
  EXPECT_EQ(kept[2].rfind("kept", 0), 0u);
}

// A catalog read is no run: the window says at once that the connection is gone, lists the
// driver's error on the result page, and the next Run logs in anew instead of failing again.
TEST_F(ServerWindow, ALostConnectionFoundByTheCatalogIsShownAndTheNextRunLogsInAgain) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  kServer.EndOtherSessions(database);
  Ui::TfrmWork& ui = *window->Form();
  ui.pgcMain->setCurrentWidget(ui.tbCatalog);
  ui.trvCatalog->expandItem(ui.trvCatalog->topLevelItem(0));
  EXPECT_TRUE(ShowsDisconnected(*window));
  const std::vector<std::string> errors = Lines(*ui.txtAnswer);
  EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                         [](const std::string& line) { return line.rfind("Error: ", 0) == 0; }),
            errors.end())
      << ::testing::PrintToString(errors);

  const int logins = host.LoginCount();
  OpenWindowLogin(dsn);
  Run(*window, "select 3 as three");
  EXPECT_EQ(host.LoginCount(), logins + 1);
  EXPECT_TRUE(window->IsConnected());
  EXPECT_FALSE(ShowsDisconnected(*window));
  const std::vector<std::string> lines = Lines(*ui.txtAnswer);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("3", 0), 0u) << lines[2];
}

TEST_F(ServerWindow, NoToTheCommitQuestionRollsBack) {
  Sql("create table tx(v int)");
  for (bool commit : {false, true}) {
    QPointer<TfrmWork> window = OpenWindow(dsn, false);
    Run(*window, commit ? "insert into tx values (2)" : "insert into tx values (1)");
    ASSERT_TRUE(CloseWindow(window, {true, commit}));
  }
  EXPECT_EQ(Sql("select count(*), sum(v) from tx"), kServer.IsMariadb() ? "1\t2\n" : "1|2\n");
}

TEST_F(ServerWindow, ClosingDuringASleepCancelsWaitsAndRollsBack) {
  Sql("create table tx(v int)");
  QPointer<TfrmWork> window = OpenWindow(dsn, false);
  window->Form()->txtQuery->setText(
      QString::fromStdString("insert into tx values (5);\n" + kServer.SleepStatement(30)));
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  QTest::qWait(500);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(CloseWindow(window, {true, false}));
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(Sql("select count(*) from tx"), "0\n");
}

// Text outside the basic multilingual plane goes to the server as UTF-8 and comes back whole, in
// the text and in the grid.
TEST_F(ServerWindow, FourByteTextTravelsBothWays) {
  const std::string text = "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD";
  const std::string hex = "C3A974C3A920F09F988020E4B8AD";
  Sql("create table words(w varchar(20))");
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "insert into words values ('" + text + "');\nselect w from words");
  EXPECT_EQ(Sql(kServer.IsMariadb() ? "select hex(w) from words" : "select upper(encode(convert_to(w, 'UTF8'), 'hex')) from words"),
            hex + "\n");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(text, 0) == 0; }),
            lines.end())
      << ::testing::PrintToString(lines);
  ResultInGrid = true;
  Run(*window, "select w from words");
  EXPECT_EQ(window->GridOnSheet(1)->Grid().Cell(1, 1), text);
}

// Bytes show in the grid as their hexadecimal literal, NUL bytes and bytes that are not UTF-8
// kept, and a copy of the grid takes that literal.
TEST_F(ServerWindow, BinaryValuesShowAsTheirLiteralInTheGridAndItsCopy) {
  Sql(kServer.IsMariadb() ? "create table blobs(id int, b longblob); insert into blobs values (1, X'00FF4100'), (2, X''), (3, null)"
                          : "create table blobs(id int, b bytea); insert into blobs values (1, '\\x00ff4100'), (2, ''), (3, null)");
  TfrmWork* window = OpenWindow(dsn);
  ResultInGrid = true;
  Run(*window, "select b from blobs order by id");
  TStringGrid* grid = window->GridOnSheet(1);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(GridRow(grid->Grid(), 1), (std::vector<std::string>{"1", "X'00FF4100'"}));
  EXPECT_EQ(GridRow(grid->Grid(), 2), (std::vector<std::string>{"2", "X''"}));
  EXPECT_EQ(GridRow(grid->Grid(), 3), (std::vector<std::string>{"3", ""}));
  grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 0)),
                                 QItemSelectionModel::ClearAndSelect);
  window->CopyGridSelection();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "X'00FF4100'\r\nX''\r\n");
}

// A statement that gives several result sets in one call shows each of them.
TEST_F(ServerWindow, EveryResultSetOfOneCallIsShown) {
  // On MariaDB a procedure gives them; PostgreSQL takes several statements in one call.
  TermOnNewLine = true;  // the ";" inside a statement does not cut it
  QueryTerminator = "go";
  TfrmWork* window = OpenWindow(dsn);
  std::string call = "select 1 as first_set;\nselect 'b' as second_set";
  if (kServer.IsMariadb()) {
    // The body goes to the server whole, as one statement.
    Run(*window, "create procedure two_sets()\nbegin\n  select 1 as first_set;\n  select 'b' as second_set;\nend");
    call = "call two_sets()";
  }
  Run(*window, call);
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("first_set", 0) == 0;
  });
  const auto second = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("second_set", 0) == 0;
  });
  ASSERT_NE(first, lines.end()) << ::testing::PrintToString(lines);
  ASSERT_NE(second, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_LT(first, second);
  EXPECT_EQ((first + 2)->rfind("1", 0), 0u);
  EXPECT_EQ((second + 2)->rfind("b", 0), 0u);
  for (const std::string& line : lines) EXPECT_EQ(line.find("Error"), std::string::npos) << line;

  ResultInGrid = true;
  Run(*window, call);
  ASSERT_GE(window->Form()->pgcAnswer->count(), 3);
  EXPECT_EQ(window->GridOnSheet(1)->Grid().Cell(1, 1), "1");
  EXPECT_EQ(window->GridOnSheet(2)->Grid().Cell(1, 1), "b");
}

// Stripped comments leave literals whole and follow the server's own comment rules.
TEST_F(ServerWindow, StrippedCommentsLeaveLiteralsAndTheServersArithmeticAlone) {
  Sql("create table notes(id int, note varchar(40))");
  ParseComments = true;
  ResultInGrid = true;
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "insert into notes values (1, '/* not -- a comment */ x') /* one */ -- two");
  EXPECT_EQ(Sql("select note from notes"), "/* not -- a comment */ x\n");
  // MySQL reads "8--1" as 8 minus -1; elsewhere "--" starts a comment.
  Run(*window, "select 8--1");
  EXPECT_EQ(window->GridOnSheet(1)->Grid().Cell(1, 1), kServer.IsMariadb() ? "9" : "8");
}

}  // namespace
