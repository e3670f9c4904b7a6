// The query window against the SQLite3 ODBC driver: runs, results as text and grids, messages,
// query pages, the history, refusals while a script runs, and closing.
#include "OdbcTestEnv.h"
#include "QueryWindowFixture.h"

#include <QBrush>

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>

#include <fstream>
#include <thread>

namespace {

// Reads the file as raw bytes, with no newline translation, so the save tests can compare exact
// byte sequences. A file that cannot be opened yields an empty string because the stream reads
// nothing.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A statement that keeps the SQLite driver busy until it is cancelled.
constexpr const char* kLongStatement =
    "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
    "select count(*) from c";

// Gives each test its own SQLite data source: a fresh temporary database file registered under a
// name unique to the process and the test, so no test sees another test's tables.
class SqliteWindow : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    // The counter is static, so it keeps rising across tests in one process. Together with the
    // process id it keeps the names distinct; for example, the third test in process 4242 gets
    // "qw_sqlite_4242_3".
    static int number = 0;
    dsn = "qw_sqlite_" + std::to_string(::getpid()) + "_" + std::to_string(++number);
    dbPath = testenv::newTempPath(".db");
    testenv::addSqliteDsn(dsn, dbPath);
  }

  // Runs statements on a connection of its own (set-up and checks from outside the window).
  void Exec(const std::string& sql) {
    // This connection is separate from the window's, so tables made here exist before the window
    // runs anything. An ASSERT inside this void helper ends only the helper, not the calling test.
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.Connected);
    ASSERT_TRUE(db.ExecDerevi(sql)) << sql;
  }
  std::string Scalar(const std::string& sql) {
    TDereviDB db("sabrel", "", dsn, "");
    EXPECT_TRUE(db.Connected);
    if (!db.ExecDerevi(sql) || !db.Fetch()) return "<none>";
    return db.GetData(1, 256);
  }

  // Label texts in findChildren order. The tests read index 0 as the caret position, 1 as the
  // connection, 2 as the transaction light (a pixmap) and 3 as the last message or execution time.
  std::vector<std::string> StatusPanels(TfrmWork& window) {
    std::vector<std::string> texts;
    for (QLabel* label : window.Form()->stbMain->findChildren<QLabel*>())
      texts.push_back(label->text().toStdString());
    return texts;
  }

  // The data source name registered in SetUp and the temporary database file behind it.
  std::string dsn;
  std::string dbPath;
};

// Opening through a DSN logs in exactly once and gives one empty query page. Panel 1 names the DSN
// and the driver kind, and the catalog tree's root is the DSN.
TEST_F(SqliteWindow, OpensLoggedInAndShowsTheConnection) {
  TfrmWork* window = OpenWindow(dsn);
  ASSERT_TRUE(window->IsConnected());
  EXPECT_EQ(host.LoginCount(), 1);
  // A quiet connection is why a failing statement later shows no message box.
  EXPECT_TRUE(window->Connection()->Quiet);
  EXPECT_EQ(window->QuerySetCount(), 1);
  EXPECT_EQ(window->Form()->cmbQueries->itemText(0), "#1 New query");
  EXPECT_EQ(window->windowTitle(), "Query - Untitled");
  const std::vector<std::string> panels = StatusPanels(*window);
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_EQ(panels[1], "Conn.: " + dsn + " (SQLite)");
  EXPECT_EQ(window->Form()->trvCatalog->topLevelItem(0)->text(0).toStdString(), dsn);
  EXPECT_EQ(window->Form()->trvCatalog->topLevelItem(0)->child(3)->text(0), "Supported Data Types");

  window->Form()->txtQuery->setText("select 1\nfrom tab");
  window->Form()->txtQuery->setCursorPosition(1, 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return StatusPanels(*window)[0] == "Line 2, Pos 3"; }, 2000))
      << StatusPanels(*window)[0];
}

// Clicking Run with no connection asks for a login again. So a cancelled open followed by a
// cancelled run makes two logins, and the first answered login is the third.
TEST_F(SqliteWindow, CancelledLoginLeavesAWindowWithoutConnectionAndRunAsksAgain) {
  // The window is built directly rather than through OpenWindow, so no login answer is queued. It
  // is kept in the fixture's windows list like the others.
  auto* window = new TfrmWork();
  windows.emplace_back(window);
  window->show();  // no login answer queued: cancelled
  EXPECT_FALSE(window->IsConnected());
  EXPECT_EQ(window->QuerySetCount(), 1);
  window->Form()->txtQuery->setText("select 1");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);  // cancelled again
  EXPECT_EQ(host.LoginCount(), 2);
  EXPECT_FALSE(window->IsRunning());

  LoginRequest answer;
  answer.dsn = dsn;
  answer.uid = "sabrel";
  host.QueueLogin(answer);
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_EQ(host.LoginCount(), 3);
  // rfind(prefix, 0) == 0 is a prefix test: the first answer line must begin with "1 ".
  EXPECT_EQ(Lines(*window->Form()->txtAnswer)[0].rfind("1 ", 0), 0u);
}

// Four statements run as one script with text output. Only the last statement's rows are checked,
// counted back from the end of the answer.
TEST_F(SqliteWindow, ScriptRunsAsTextWithTitleHistoryAndExecutionTime) {
  TfrmWork* window = OpenWindow(dsn);
  Run(*window,
      "create table t(id integer, name varchar(10));\n"
      "insert into t values (1, 'ann');\n"
      "insert into t values (2, null);\n"
      "select id, name from t order by id");
  const auto* form = window->Form();
  EXPECT_TRUE(form->txtAnswer->isVisible());
  EXPECT_FALSE(form->pgcAnswer->isVisible());
  EXPECT_EQ(form->pgcMain->currentWidget(), form->tbResult);
  const std::vector<std::string> lines = Lines(*form->txtAnswer);
  // The script's text ends with a blank line, the select's row count (with a trailing space) and
  // another blank line.
  const std::vector<std::string> expectedTail = {" ", "2 Row(s) affected ", " "};
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expectedTail);
  // the select: heading, rule and the two rows; a NULL reads NULL
  const std::size_t select = lines.size() - 7;
  EXPECT_TRUE(lines[select].rfind("id", 0) == 0) << lines[select];
  EXPECT_TRUE(lines[select + 2].find("ann") != std::string::npos);
  EXPECT_TRUE(lines[select + 3].find("NULL") != std::string::npos);
  // The page title is "#", the page number and up to 20 characters of the run text, then "...".
  // "create table t(id in" is exactly 20 characters.
  EXPECT_EQ(form->cmbQueries->itemText(0), "#1 create table t(id in...");
  ASSERT_EQ(window->History().size(), 1u);
  EXPECT_TRUE(window->History()[0].Text.rfind("create table t", 0) == 0);
  // The execution time in panel 3 has the form hours:minutes:seconds.fraction.
  EXPECT_TRUE(QRegularExpression("^Execution time: \\d+:\\d+:\\d+\\.\\d+$")
                  .match(QString::fromStdString(StatusPanels(*window)[3]))
                  .hasMatch())
      << StatusPanels(*window)[3];
  // Once the run is over, Run is enabled again and Stop disabled.
  EXPECT_TRUE(form->btnRunQuery->isEnabled());
  EXPECT_FALSE(form->btnStopQuery->isEnabled());
}

TEST_F(SqliteWindow, OnlyTheSelectionRuns) {
  TfrmWork* window = OpenWindow(dsn);
  auto* form = window->Form();
  form->txtQuery->setText("select 1;\nselect 2");
  form->txtQuery->setSelection(0, 0, 0, 8);
  QTest::mouseClick(form->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window));
  const std::vector<std::string> lines = Lines(*form->txtAnswer);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("1", 0), 0u);
  EXPECT_EQ(form->cmbQueries->itemText(0), "#1 select 1...");
  EXPECT_EQ(window->History()[0].Text, "select 1");
  // No line may hold "2 ", so the second statement never ran.
  for (const std::string& line : lines) EXPECT_EQ(line.find("2 "), std::string::npos) << line;
}

TEST_F(SqliteWindow, FailingStatementIsListedAndTheScriptGoesOn) {
  TfrmWork* window = OpenWindow(dsn);
  // The first statement fails on an unknown table. The second must still run and be listed after
  // the error.
  Run(*window, "select * from missing_table;\nselect 'after'");
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 2u);
  // An error line is "Error: ", the driver's message, then a five-character SQL state and a
  // hexadecimal native code in parentheses.
  const QRegularExpression error(
      "^Error: .*missing_table.* \\(State:[0-9A-Z]{5}, Native Code: [0-9A-F]+\\)$");
  EXPECT_TRUE(error.match(QString::fromStdString(lines[0])).hasMatch()) << lines[0];
  EXPECT_EQ(lines[0].find('['), std::string::npos) << "driver tags are stripped: " << lines[0];
  EXPECT_EQ(lines[1].rfind("'after'", 0), 0u) << lines[1];
  EXPECT_TRUE(host.BoxTexts().empty()) << "a query window's connection is quiet";
}

// In a grid, SQL NULL and the string 'NULL' both display "NULL", but only the real NULL gets a
// grey foreground. An empty string stays empty and ungreyed.
TEST_F(SqliteWindow, GridShowsNullGreyedAndApartFromEmptyText) {
  ResultInGrid = true;
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "select null as a, '' as b, 'NULL' as c, 'x' as d");
  const TStringGridModel& grid = window->GridOnSheet(1)->Grid();
  struct Shown {
    const char* text;
    bool greyed;
  };
  const Shown expected[] = {{"NULL", true}, {"", false}, {"NULL", false}, {"x", false}};
  for (int column = 0; column < 4; ++column) {
    SCOPED_TRACE(column);
    // Model indexes leave out the fixed heading row and row-number column, so model (0, column) is
    // grid cell (column + 1, 1).
    const QModelIndex cell = grid.index(0, column);
    EXPECT_EQ(grid.data(cell, Qt::DisplayRole).toString().toStdString(), expected[column].text);
    const QVariant colour = grid.data(cell, Qt::ForegroundRole);
    EXPECT_EQ(colour.isValid(), expected[column].greyed);
    if (expected[column].greyed) {
      EXPECT_EQ(colour.value<QBrush>().color(), QColor(Qt::gray));
    }
  }
  // The cell texts a copy takes stay apart: NULL is no text.
  EXPECT_TRUE(grid.IsNull(1, 1));
  EXPECT_FALSE(grid.IsNull(2, 1));
  // A saved query page keeps the difference.
  TStringGridModel copy;
  // The copied grid keeps the null flags: a stays null, and c, the string 'NULL', stays text.
  TfrmWork::CopyGrid(grid, copy);
  EXPECT_TRUE(copy.IsNull(1, 1));
  EXPECT_FALSE(copy.IsNull(3, 1));
}

// In grid mode each result set gets its own page, and statement messages go to a separate Messages
// page. Two selects give three tabs, and the first result's sheet (tag 1) is shown.
TEST_F(SqliteWindow, GridModeMakesOnePagePerResultAndListsMessages) {
  ResultInGrid = true;
  selectRowInGrid = true;
  TfrmWork* window = OpenWindow(dsn);
  Run(*window,
      "create table g(a integer, b varchar(20));\n"
      "insert into g values (1, 'x'), (2, null), (3, 'zz');\n"
      "select a, b from g order by a;\n"
      "select count(*) as n from g");
  auto* form = window->Form();
  EXPECT_FALSE(form->txtAnswer->isVisible());
  EXPECT_TRUE(form->pgcAnswer->isVisible());
  ASSERT_EQ(form->pgcAnswer->count(), 3);
  EXPECT_EQ(form->pgcAnswer->tabText(0), "Resultset # 1");
  EXPECT_EQ(form->pgcAnswer->tabText(1), "Resultset # 2");
  EXPECT_EQ(form->pgcAnswer->tabText(2), "Messages");
  EXPECT_EQ(form->pgcAnswer->currentWidget(), window->FindSheetByTag(1));

  const TStringGridModel& first = window->GridOnSheet(1)->Grid();
  // Three columns: the row-number column plus a and b. The rows are the heading row plus three
  // data rows. A NULL cell's text reads "" because NULL has no text.
  EXPECT_EQ(first.ColCount(), 3);
  EXPECT_EQ(first.RowCount(), 1 + 3);  // the headings and the rows, no blank rows under them
  EXPECT_EQ(GridRow(first, 0), (std::vector<std::string>{"", "a", "b"}));
  EXPECT_EQ(GridRow(first, 1), (std::vector<std::string>{"1", "1", "x"}));
  EXPECT_EQ(GridRow(first, 2), (std::vector<std::string>{"2", "2", ""}));
  EXPECT_EQ(GridRow(first, 3), (std::vector<std::string>{"3", "3", "zz"}));
  // With selectRowInGrid set, the view selects whole rows.
  EXPECT_EQ(window->GridOnSheet(1)->selectionBehavior(), QAbstractItemView::SelectRows);
  const TStringGridModel& second = window->GridOnSheet(2)->Grid();
  EXPECT_EQ(GridRow(second, 1), (std::vector<std::string>{"1", "3"}));
  // the view shows the cells (the fixed row and column as headers)
  QTableView* view = window->GridOnSheet(1);
  // In view coordinates, model (2, 1) is the third data row, column b, "zz". The view's row count
  // equals the result's rows, 3 here and 1 for the count.
  EXPECT_EQ(view->model()->data(view->model()->index(2, 1)).toString(), "zz");
  // Only the result's rows are shown: no spare rows stand beneath them.
  EXPECT_EQ(view->model()->rowCount(), 3);
  EXPECT_EQ(window->GridOnSheet(2)->model()->rowCount(), 1);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "b");

  // Both row counts show up among the messages, and the text answer stays empty in grid mode.
  const std::vector<std::string> messages = Lines(*form->txtMessages);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "3 Row(s) affected "), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "1 Row(s) affected "), messages.end());
  EXPECT_EQ(form->txtAnswer->LineCount(), 0);
}

// The same scenario runs once in text mode and once in grid mode, each time in a fresh window.
// Every query page keeps its own text and results when another page is selected.
TEST_F(SqliteWindow, QueryPagesKeepTheirTextAndResults) {
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid mode" : "text mode");
    ResultInGrid = grid;
    TfrmWork* window = OpenWindow(dsn);
    auto* form = window->Form();
    Run(*window, "select 'first page' as p");
    QTest::mouseClick(form->btnNew, Qt::LeftButton);
    EXPECT_EQ(window->QuerySetCount(), 2);
    EXPECT_EQ(form->cmbQueries->itemText(1), "#2 New query");
    EXPECT_TRUE(form->txtQuery->text().isEmpty());
    Run(*window, "select 'second page' as p, 2 as n");

    const auto shows = [&](const std::string& value) {
      if (!grid) {
        const std::vector<std::string> lines = Lines(*form->txtAnswer);
        return lines.size() > 2 && lines[2].rfind(value, 0) == 0;
      }
      TStringGrid* result = window->GridOnSheet(1);
      return result && result->Grid().Cell(1, 1) == value && form->txtMessages->LineCount() > 0;
    };
    ASSERT_TRUE(shows("second page"));
    window->cmbQueriesClick(0);
    EXPECT_EQ(window->CurrentSet(), 0);
    EXPECT_EQ(form->txtQuery->text(), "select 'first page' as p");
    EXPECT_TRUE(shows("first page"));
    if (grid) {
      // Page one, restored, has one result tab plus Messages.
      EXPECT_EQ(form->pgcAnswer->count(), 2);
    }
    window->cmbQueriesClick(1);
    EXPECT_EQ(form->txtQuery->text(), "select 'second page' as p, 2 as n");
    EXPECT_TRUE(shows("second page"));
    if (grid) {
      EXPECT_EQ(window->GridOnSheet(1)->Grid().Cell(2, 1), "2");
      EXPECT_EQ(window->GridOnSheet(1)->model()->rowCount(), 1);  // restored without spare rows
    }

    // deleting the shown page shows the one before it
    host.QueueYesNo(true);
    QTest::mouseClick(form->btnClearQueries, Qt::LeftButton);
    EXPECT_EQ(window->QuerySetCount(), 1);
    EXPECT_EQ(form->cmbQueries->count(), 1);
    EXPECT_EQ(form->txtQuery->text(), "select 'first page' as p");
    EXPECT_TRUE(shows("first page"));
    EXPECT_EQ(host.Questions().back(), "This will clear all the query. Do you wish to continue?");
  }
}

// QPointer becomes null once the window is deleted. The first No keeps the window; the second
// answer, Yes, closes it. Both times the same last-page question is asked.
TEST_F(SqliteWindow, DeletingTheLastPageAsksAndClosesTheWindow) {
  QPointer<TfrmWork> window = OpenWindow(dsn);
  host.QueueYesNo(false);
  window->DeleteQuerySet(0);
  ASSERT_FALSE(window.isNull());
  host.QueueYesNo(true);  // close the last page: the one question
  window->DeleteQuerySet(0);
  // Polled, because the window may be deleted only after events are processed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
  const std::vector<std::string> questions = host.Questions();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0],
            "This is the last query page in the set and if you try to delete this, it will close "
            "the window as well the database connection. Do you wish to continue?");
  EXPECT_EQ(questions[1], questions[0]);
}

// Results are stored per page in the form they were produced. Switching pages shows them in the
// mode set at that moment, and nothing is converted between grid and text.
TEST_F(SqliteWindow, EachPageKeepsItsResultsWhenTheDisplayModeChanges) {
  ResultInGrid = true;
  TfrmWork* window = OpenWindow(dsn);
  auto* form = window->Form();
  Run(*window, "select 1 as a;\nselect 2 as a;\nselect 3 as a;\nselect 4 as a");
  // Four selects give four result sheets, tagged 1 to 4.
  ASSERT_NE(window->GridOnSheet(4), nullptr);
  const int messageLines = form->txtMessages->LineCount();

  // Text mode, a new page: it starts empty.
  ResultInGrid = false;
  QTest::mouseClick(form->btnNew, Qt::LeftButton);
  // The new page has no grids and no messages from page one.
  EXPECT_EQ(window->GridOnSheet(1), nullptr);
  EXPECT_EQ(form->txtMessages->LineCount(), 0);
  Run(*window, "select 'text' as t");
  const QString secondText = form->txtAnswer->Text();

  // Back in grid mode each page shows its own results.
  ResultInGrid = true;
  window->cmbQueriesClick(0);
  for (int tag = 1; tag <= 4; ++tag) {
    ASSERT_NE(window->GridOnSheet(tag), nullptr) << tag;
    EXPECT_EQ(window->GridOnSheet(tag)->Grid().Cell(1, 1), std::to_string(tag));
  }
  // Page one had four results, so there is no fifth sheet, and its message count comes back
  // unchanged.
  EXPECT_EQ(window->GridOnSheet(5), nullptr);
  EXPECT_EQ(form->txtMessages->LineCount(), messageLines);
  window->cmbQueriesClick(1);
  EXPECT_EQ(window->GridOnSheet(1), nullptr);
  EXPECT_EQ(form->txtAnswer->Text(), secondText);
  // And in text mode again, the first page's grids are still its own.
  ResultInGrid = false;
  window->cmbQueriesClick(0);
  // A page whose results are grids shows empty text in text mode. Its grids are still there once
  // grid mode is back.
  EXPECT_TRUE(form->txtAnswer->Text().isEmpty());
  ResultInGrid = true;
  window->cmbQueriesClick(1);
  window->cmbQueriesClick(0);
  EXPECT_EQ(window->GridOnSheet(4)->Grid().Cell(1, 1), "4");
}

// With MaxHistory 3, four runs keep the newest three, newest first: "select 4", "select 3",
// "select 2". "select 1" is dropped.
TEST_F(SqliteWindow, HistoryKeepsTheNewestUpToTheLimitAndRunsAgainWithoutANewEntry) {
  WriteSetting("MaxHistory", "3");
  TfrmWork* window = OpenWindow(dsn);
  for (int i = 1; i <= 4; ++i) Run(*window, "select " + std::to_string(i));
  ASSERT_EQ(window->History().size(), 3u);
  EXPECT_EQ(window->History()[0].Text, "select 4");
  EXPECT_EQ(window->History()[2].Text, "select 2");
  const QString title = window->Form()->cmbQueries->itemText(0);

  // The wParam is a zero-based history index, so 2 reruns "select 2". The rerun adds no entry,
  // reorders nothing and leaves the page title as it was.
  CurrentHost().SendMessage(*window, WM_RUN_HISTORY, 2, 0);
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_EQ(Lines(*window->Form()->txtAnswer)[0].rfind("2", 0), 0u);
  EXPECT_EQ(window->History().size(), 3u);
  EXPECT_EQ(window->History()[0].Text, "select 4");
  EXPECT_EQ(window->Form()->cmbQueries->itemText(0), title);
  // Index 3 is past the end of a three-entry list, so nothing starts.
  CurrentHost().SendMessage(*window, WM_RUN_HISTORY, 3, 0);  // beyond the list: nothing
  EXPECT_FALSE(window->IsRunning());
}

TEST_F(SqliteWindow, StrippedCommentsAreWhatRunsAndWhatTheHistoryKeeps) {
  // With comment parsing on, "-- x" is removed before the run. Both the run and the history use
  // the stripped text, "select 1 " followed by CRLF.
  ParseComments = true;
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "select 1 -- x");
  EXPECT_EQ(window->History()[0].Text, "select 1 \r\n");
  EXPECT_EQ(Lines(*window->Form()->txtAnswer)[0].rfind("1", 0), 0u);
}

// Typing over a selection leaves none: the run takes the whole new text.
TEST_F(SqliteWindow, TextTypedOverASelectionRunsWhole) {
  // Typing over a full selection replaces it and leaves no selection, so Run takes the whole new
  // text rather than a stale selection. The same holds after a Delete followed by typing.
  TfrmWork* window = OpenWindow(dsn);
  TSqlEditor& editor = *window->Form()->txtQuery;
  editor.setText("select 1");
  editor.setFocus();
  editor.selectAll();
  QTest::keyClicks(&editor, "select 2");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_EQ(window->History()[0].Text, "select 2");
  editor.selectAll();
  QTest::keyClick(&editor, Qt::Key_Delete);
  QTest::keyClicks(&editor, "select 3");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_EQ(window->History()[0].Text, "select 3");
}

// A slow statement keeps the worker busy. Every action that would free or replace the page,
// results or connection it uses is refused until the run ends.
TEST_F(SqliteWindow, WhileRunningNothingFreesWhatTheWorkerUses) {
  ResultInGrid = true;
  WriteSetting("MaxHistory", "10");
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "select 'earlier' as e");
  auto* form = window->Form();
  form->txtQuery->setText(kLongStatement);
  QTest::mouseClick(form->btnRunQuery, Qt::LeftButton);
  // Running from the request on, before the worker says "started".
  EXPECT_TRUE(window->IsRunning());
  EXPECT_FALSE(form->btnRunQuery->isEnabled());
  EXPECT_TRUE(form->btnStopQuery->isEnabled());
  // Box count starts fresh here, so only the refusals below are counted.
  host.Clear();

  QTest::mouseClick(form->btnNew, Qt::LeftButton);
  window->cmbQueriesClick(0);
  host.QueueYesNo(true);
  QTest::mouseClick(form->btnClearQueries, Qt::LeftButton);
  window->ClearResultPages();
  window->DeleteQuerySet(0);
  CurrentHost().SendMessage(*window, WM_RUN_HISTORY, 1, 0);
  EXPECT_FALSE(window->Connect());
  QTest::mouseClick(form->btnRunQuery, Qt::LeftButton);  // ignored silently
  EXPECT_EQ(window->QuerySetCount(), 1);
  EXPECT_EQ(form->txtQuery->text(), kLongStatement);
  // Seven boxes for the seven actions from btnNew to Connect; the last Run click adds none. The
  // page, its text and the single login stay as they were.
  EXPECT_EQ(host.BoxTexts().size(), 7u);
  EXPECT_EQ(host.LoginCount(), 1);
  EXPECT_TRUE(window->IsRunning());

  // A cancel reaches only a statement the driver has begun: press Stop until the run ends.
  for (int press = 0; press < 20 && window->IsRunning(); ++press) {
    QTest::mouseClick(form->btnStopQuery, Qt::LeftButton);
    WaitUntilIdle(*window, 1);
  }
  ASSERT_FALSE(window->IsRunning());
  // the cancelled statement's errors are not listed
  for (const std::string& line : Lines(*form->txtMessages))
    EXPECT_EQ(line.find("Error:"), std::string::npos) << line;
  // Afterwards the window runs normally, and the new result is on sheet 1.
  Run(*window, "select 'after' as a");
  EXPECT_EQ(window->GridOnSheet(1)->Grid().Cell(1, 1), "after");
}

// Closing during a run must cancel the statement and wait for the worker before the window goes.
// After the close, the connection's address is no longer registered as running.
TEST_F(SqliteWindow, ClosingWhileRunningCancelsAndWaitsForTheWorker) {
  QPointer<TfrmWork> window = OpenWindow(dsn);
  window->Form()->txtQuery->setText(kLongStatement);
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  // Closed at once: the first cancel may come before the driver has begun the statement.
  const TDereviDB* connection = window->Connection();
  ASSERT_TRUE(TQryThread::IsRunning(*connection));
  ASSERT_TRUE(CloseWindow(window, {true}));
  EXPECT_FALSE(TQryThread::IsRunning(*connection));  // compares the address only
}

// With auto-commit off, the close question decides the open transaction. Each round inserts its
// own value (1 rolled back, 2 committed), so a separate connection can count each.
TEST_F(SqliteWindow, CloseQuestionCommitsOrRollsBackAnOpenTransaction) {
  Exec("create table tx(v integer)");
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "roll back");
    QPointer<TfrmWork> window = OpenWindow(dsn, false);
    ASSERT_FALSE(window->Connection()->AutoCommit);
    Run(*window, "insert into tx values (" + std::string(commit ? "2" : "1") + ")");
    // The second answer is the commit choice: true commits, false rolls back.
    ASSERT_TRUE(CloseWindow(window, {true, commit}));
    EXPECT_EQ(host.Questions().back(), "Would you like you commit the transaction?");
    // Count from a separate connection: a committed row is found once, a rolled-back row not at
    // all.
    EXPECT_EQ(Scalar("select count(*) from tx where v = " + std::string(commit ? "2" : "1")),
              commit ? "1" : "0");
  }
  // "No" to the close question keeps the window
  QPointer<TfrmWork> kept = OpenWindow(dsn);
  host.QueueYesNo(false);
  kept->close();
  // A short wait lets the close event run before the window is checked.
  QTest::qWait(50);
  EXPECT_FALSE(kept.isNull());
}

// The caret's panel keeps room for its text however far the caret goes, in a narrow window too.
TEST_F(SqliteWindow, CaretPanelNeverCutsItsText) {
  // One million newlines, 20000 'x' and one Latin-1 byte. Together with the 100-character name
  // this makes a long caret text and a long last-panel message.
  TfrmWork* window = OpenWindow(dsn);
  // A Latin-1 file with a long name: the status bar's last panel says so at length.
  const std::string path = dir.filePath(QString(100, 'n') + ".sql").toStdString();
  std::ofstream(path, std::ios::binary) << std::string(1000000, '\n') << std::string(20000, 'x') << "\xe9";
  ASSERT_TRUE(window->LoadQueryFile(path));
  window->Form()->txtQuery->setCursorPosition(1000000, 20000);
  window->resize(200, 400);
  QLabel* caret = window->Form()->stbMain->findChildren<QLabel*>()[0];
  ASSERT_TRUE(QTest::qWaitFor([&] { return caret->text() == "Line 1000001, Pos 20000"; }, 5000)) << caret->text().toStdString();
  QTest::qWait(50);
  // The label is wide enough for its text, and the next label starts at or after the caret label's
  // right edge, so nothing covers it.
  EXPECT_GE(caret->contentsRect().width(), caret->fontMetrics().horizontalAdvance(caret->text()));
  QLabel* next = window->Form()->stbMain->findChildren<QLabel*>()[1];
  EXPECT_GE(next->geometry().left(), caret->geometry().right());
}

TEST_F(SqliteWindow, TransactionLightIsRedOnlyWhileWorkWaitsForCommit) {
  // Samples the centre pixel of the light's pixmap in status label 2.
  const auto lightColour = [](TfrmWork& window) {
    const QImage image = window.Form()->stbMain->findChildren<QLabel*>()[2]->pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  };
  const QColor green(0, 192, 0), red(224, 0, 0);
  // Auto-commit is off. Work left uncommitted turns the light red; a confirmed commit or rollback
  // turns it green.
  TfrmWork* window = OpenWindow(dsn, false);
  Run(*window, "create table lit (a integer)");
  EXPECT_EQ(lightColour(*window), red);
  host.QueueYesNo(true);
  window->pmCommitClick();
  EXPECT_EQ(lightColour(*window), green);
  Run(*window, "insert into lit values (1)");
  EXPECT_EQ(lightColour(*window), red);
  host.QueueYesNo(true);
  window->pmRollbackClick();
  EXPECT_EQ(lightColour(*window), green);
  // A question answered No ends nothing.
  Run(*window, "insert into lit values (2)");
  // A No to the commit question leaves the transaction open, so the light stays red.
  host.QueueYesNo(false);
  window->pmCommitClick();
  EXPECT_EQ(lightColour(*window), red);
}

// Right after opening, the light is green with auto-commit on and red with it off.
TEST_F(SqliteWindow, TransactionLightShowsTheCommitMode) {
  for (bool autoCommit : {true, false}) {
    TfrmWork* window = OpenWindow(dsn, autoCommit);
    QLabel* light = window->Form()->stbMain->findChildren<QLabel*>()[2];
    const QImage image = light->pixmap().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(centre, autoCommit ? QColor(0, 192, 0) : QColor(224, 0, 0));
  }
}

}  // namespace

namespace {

// A file read as Latin-1 is written back as Latin-1 as long as every character fits. If one does
// not, the user is asked before the file becomes UTF-8.
TEST_F(SqliteWindow, SaveKeepsTheEncodingTheFileWasReadIn) {
  const std::string path = testenv::newTempPath(".sql");
  const std::string latin1 = "select 'caf\xe9' as w -- Latin-1";
  std::ofstream(path, std::ios::binary) << latin1;
  // The startup file is cleared right after opening, so later windows start empty.
  StartupFile = path;
  TfrmWork* window = OpenWindow(dsn);
  StartupFile.clear();
  TSqlEditor& editor = *window->Form()->txtQuery;
  const std::string name = GetFileNamePart(path);

  // Saved as read, byte for byte, and the status bar says how.
  window->SaveFile("");
  EXPECT_EQ(FileText(path), latin1);
  EXPECT_EQ(StatusPanels(*window)[3], "Saved \"" + name + "\" as Latin-1 (ISO 8859-1).");
  // ü fits in Latin-1 and is saved as the single byte FC; append adds the text with no newline.
  editor.append(QString::fromUtf8(" \xc3\xbc"));  // ü has a Latin-1 form
  window->SaveFile("");
  EXPECT_EQ(FileText(path), latin1 + " \xfc");
  EXPECT_TRUE(host.Questions().empty());

  // A character Latin-1 has not: asked first; No writes nothing.
  editor.append(QString::fromUtf8(" \xe2\x82\xac"));  // €
  host.QueueYesNo(false);
  window->SaveFile("");
  ASSERT_EQ(host.Questions().size(), 1u);
  EXPECT_EQ(host.Questions()[0], "\"" + name + "\" was read as Latin-1 (ISO 8859-1), which cannot hold every "
                                 "character of the text now. Do you wish to save it as UTF-8?");
  EXPECT_EQ(FileText(path), latin1 + " \xfc");
  EXPECT_EQ(StatusPanels(*window)[3], "\"" + name + "\" was not saved.");
  // Yes: UTF-8 from then on, without asking again.
  host.QueueYesNo(true);
  window->SaveFile("");
  // Yes rewrites the whole text as UTF-8, so é becomes C3 A9. The next save asks nothing, which
  // keeps the question count at 2.
  EXPECT_EQ(FileText(path), "select 'caf\xc3\xa9' as w -- Latin-1 \xc3\xbc \xe2\x82\xac");
  EXPECT_EQ(StatusPanels(*window)[3], "Saved \"" + name + "\" as UTF-8.");
  window->SaveFile("");
  EXPECT_EQ(host.Questions().size(), 2u);

  // A UTF-8 file stays UTF-8 whatever it holds.
  const std::string utf8Path = testenv::newTempPath(".sql");
  std::ofstream(utf8Path, std::ios::binary) << "select 'caf\xc3\xa9'";
  // A file read as UTF-8 is saved unchanged.
  ASSERT_TRUE(window->LoadQueryFile(utf8Path));
  window->SaveFile("");
  EXPECT_EQ(FileText(utf8Path), "select 'caf\xc3\xa9'");
}

// A Latin-1 file is read into UTF-8 characters, and the status bar names the fallback. A file with
// a NUL byte is refused with a box.
TEST_F(SqliteWindow, OpenedFileKeepsItsCharactersOrIsRefusedWithTheReason) {
  // Latin-1 bytes of "café £": shown and run as those characters, and the status bar says so.
  const std::string latin1 = testenv::newTempPath(".sql");
  std::ofstream(latin1, std::ios::binary) << "select 'caf\xe9 \xa3' as w";
  StartupFile = latin1;
  TfrmWork* window = OpenWindow(dsn);
  StartupFile.clear();
  EXPECT_EQ(window->Form()->txtQuery->text().toStdString(), "select 'caf\xc3\xa9 \xc2\xa3' as w");
  EXPECT_EQ(StatusPanels(*window)[3],
            "\"" + GetFileNamePart(latin1) + "\" is not UTF-8 and was read as Latin-1 (ISO 8859-1).");
  window->ExecuteQuery();
  ASSERT_TRUE(WaitUntilIdle(*window));
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 3u);
  // The row begins "caf" (3 bytes), é (2), a space (1), £ (2) and a space (1): 9 bytes.
  EXPECT_EQ(lines[2].substr(0, 9), "caf\xc3\xa9 \xc2\xa3 ");

  // Text after a NUL byte would be lost: the file is refused and the editor stays empty.
  const std::string binary = testenv::newTempPath(".sql");
  // The explicit length 17 (8 + 1 + 8) keeps the NUL inside the string, which a plain C string
  // would cut off.
  std::ofstream(binary, std::ios::binary) << std::string("select 1\0select 2", 17);
  StartupFile = binary;
  TfrmWork* refused = OpenWindow(dsn);
  StartupFile.clear();
  EXPECT_EQ(refused->Form()->txtQuery->text().toStdString(), "");
  const std::vector<std::string> boxes = host.BoxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(),
            "Cannot open file \"" + binary + "\": holds NUL bytes, so it is not a text file.");
}

}  // namespace
