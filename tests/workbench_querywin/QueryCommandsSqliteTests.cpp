// The query window's dialogs and commands on real widgets against the SQLite3 ODBC driver: files,
// block edits, parameters, history, find and replace, the grid and result searches, the syntax
// check, the pop-up menus and the tool launchers.
#include "EditSQL.h"
#include "Find_Rep.h"
#include "GridSrch.h"
#include "OdbcTestEnv.h"
#include "Params.h"
#include "QueryWindowFixture.h"
#include "InstallWorkTools.h"
#include "WorkTools.h"
#include "YesNo.h"
#include "cmdHist.h"
#include "ui_EditSQL.h"
#include "ui_Find_Rep.h"
#include "ui_GridSrch.h"
#include "ui_Params.h"
#include "ui_Work.h"
#include "ui_YesNo.h"
#include "ui_cmdHist.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QFontInfo>
#include <QListWidget>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Reads the file in binary mode, so the comparison is byte for byte with no newline translation,
// and the UTF-8 bytes of "ä" must come back exactly. When the file cannot be opened, nothing is
// streamed in and the result is an empty string.
std::string FileText(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `act` on the modal dialog of type `Dialog` as soon as it is shown.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  // Polls every 10 ms instead of firing once, because the dialog may only open several event-loop
  // turns later, inside the call the test makes next. The timer is parented to qApp so it outlives
  // this function, and it keeps polling until a dialog of that type is the active modal widget.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      // Stopping before `act` runs means a modal dialog opened inside `act` cannot trigger it a
      // second time, so `act` runs exactly once.
      poll->stop();
      poll->deleteLater();
      // `act` is captured by value, but the lambdas passed in capture test locals by reference.
      // Those locals stay alive because the dialog opens during the blocking call that follows in
      // the same test.
      act(*dialog);
    }
  });
  poll->start(10);
}

// Compares the caption exactly. It returns nullptr when no item matches, and the tests dereference
// the result directly, so the caption must be present.
QAction* MenuItem(QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions())
    if (action->text() == caption) return action;
  return nullptr;
}

// Gives each test a fresh SQLite ODBC data source and its own find/replace and grid-search
// windows. The tests read these instances after the query window's search commands have shown
// them.
class CommandsWindow : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    static int number = 0;
    // The process id and a per-process counter give every test its own DSN and database file, e.g.
    // "qc_sqlite_4242_3" for the third test. Parallel test processes and later tests therefore
    // never share tables such as `t`.
    dsn = "qc_sqlite_" + std::to_string(::getpid()) + "_" + std::to_string(++number);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    findReplace = std::make_unique<TfrmFindRep>();
    gridSearch = std::make_unique<TfrmGridSearch>();
    // These tests set the tools they need themselves.
    WorkTools() = TWorkTools{};
  }
  void TearDown() override {
    // Puts the program's tools back after `SetUp` emptied them, so a hook a test installed does
    // not leak into the next test.
    InstallWorkTools();
    findReplace.reset();
    gridSearch.reset();
    // `DebugMode` is a global that one popup test turns on; it is reset here so "Check Syntax" is
    // hidden again for later tests.
    DebugMode = false;
    QueryWindowFixture::TearDown();
  }
  // Selects from (line, index) to (line, index) in characters.
  static void Select(TfrmWork& window, int l1, int i1, int l2, int i2) {
    // Lines and indexes are zero-based: (1, 2, 3, 2) runs from the second line to the fourth.
    window.Form()->txtQuery->setSelection(l1, i1, l2, i2);
  }
  static std::string Text(TfrmWork& window) { return window.Form()->txtQuery->text().toStdString(); }

  std::string dsn;
  std::unique_ptr<TfrmFindRep> findReplace;
  std::unique_ptr<TfrmGridSearch> gridSearch;
};

// ---------------------------------------------------------------- files

TEST_F(CommandsWindow, SaveAsksOnceThenWritesInPlaceAndAFailedSaveKeepsEverything) {
  // `saveAnswer` is what the test host's save dialog returns. The first save has no file name yet,
  // so it must ask.
  TfrmWork* window = OpenWindow(dsn);
  window->Form()->txtQuery->setText("select 'ä' as a;\n");
  const QString path = dir.filePath("first.sql");
  host.saveAnswer = path.toStdString();
  QTest::mouseClick(window->Form()->btnSave, Qt::LeftButton);
  EXPECT_EQ(FileText(path), "select 'ä' as a;\n");
  EXPECT_EQ(window->windowTitle(), "Query - " + path);
  EXPECT_EQ(window->FileName(), path.toStdString());
  // Each save dialog the host shows records one filter, so the count tells how many times a name
  // was asked for.
  EXPECT_EQ(host.fileFilters.size(), 1u);

  // The next save writes the same file without asking.
  window->Form()->txtQuery->setText("select 2;\n");
  // An empty name makes the save reuse the remembered file name; the filter count staying at one
  // proves no dialog was shown.
  window->SaveFile("");
  EXPECT_EQ(FileText(path), "select 2;\n");
  EXPECT_EQ(host.fileFilters.size(), 1u);

  // Save As to a place that cannot be written: the reason is shown, nothing else changes.
  host.saveAnswer = dir.path().toStdString();
  window->SaveFileAs();
  ASSERT_EQ(host.BoxTexts().size(), 1u);
  EXPECT_EQ(host.BoxTexts()[0], "Cannot save \"" + dir.path().toStdString() +
                                    "\": is a folder. The text stays in the window.");
  EXPECT_EQ(window->FileName(), path.toStdString());
  EXPECT_EQ(FileText(path), "select 2;\n");
  EXPECT_EQ(Text(*window), "select 2;\n");
  // A cancelled dialog does nothing.
  host.saveAnswer.clear();
  window->SaveFileAs();
  EXPECT_EQ(window->FileName(), path.toStdString());
}

// The real save dialog: a name typed without an extension gets that of what is saved, so that
// Open's filter lists the script; a name with an extension of its own keeps it.
TEST_F(CommandsWindow, ANameTypedWithoutAnExtensionGetsThatOfWhatIsSaved) {
  TfrmWork* window = OpenWindow(dsn);
  // Switches from the scripted host to real Qt file dialogs, so the extension logic of the actual
  // dialog is exercised.
  SetHost(&qtHost);
  struct Case {
    const char* typed;
    const char* written;
    std::function<void()> save;
  };
  // The three cases are: saving the script by button gets ".sql"; Save As with a typed ".query"
  // keeps it; saving after a run, while the result page is shown, gets ".txt".
  const Case cases[] = {
      {"q1", "q1.sql", [&] { QTest::mouseClick(window->Form()->btnSave, Qt::LeftButton); }},
      {"q2.query", "q2.query", [&] { window->SaveFileAs(); }},
      {"r1", "r1.txt", [&] {
         Run(*window, "select 'r1' as col");
         window->SaveFile("");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Registered before `c.save()`, because the save blocks inside the modal dialog until this
    // callback answers it.
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(dir.path());
      // "fileNameEdit" is the line edit of Qt's own widget-based file dialog. If it is not found,
      // no name is typed and the visibility check below fails the case.
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      if (name) {
        QTest::keyClicks(name, c.typed);
        QTest::keyClick(name, Qt::Key_Return);
      }
      if (dialog.isVisible()) {
        ADD_FAILURE() << "the dialog took no name";
        // Rejecting unblocks `c.save()`, so a failing case still lets the loop go on.
        dialog.reject();
      }
    });
    c.save();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.written)));
    // The typed name itself exists only when it equals the written name: "q2.query" exists, while
    // "q1" and "r1" must not.
    EXPECT_EQ(QFileInfo::exists(dir.filePath(c.typed)), QString(c.typed) == c.written);
  }
  // The title still names "q2.query" after "r1.txt" was written, so saving results does not
  // retitle the window.
  EXPECT_EQ(window->windowTitle(), "Query - " + dir.filePath("q2.query"));
  EXPECT_NE(FileText(dir.filePath("r1.txt")).find("r1"), std::string::npos);
}

TEST_F(CommandsWindow, ResultsAreSavedAsTextOnlyAndOpenAsksBeforeDroppingChanges) {
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "select 'r1' as col");
  const QString result = dir.filePath("result.txt");
  host.saveAnswer = result.toStdString();
  window->SaveFile("");
  // The filter string pairs a label with a pattern, separated by '|': only text and all files are
  // offered for results.
  EXPECT_EQ(host.fileFilters.back(), "Text Files|*.txt|All Files|*");
  // The file holds the result text followed by a single newline.
  EXPECT_EQ(QString::fromStdString(FileText(result)), window->Form()->txtAnswer->Text() + "\n");
  EXPECT_NE(FileText(result).find("r1"), std::string::npos);
  // `ResultInGrid` is a global switch; with results in the grid, the save is refused with a
  // message.
  ResultInGrid = true;
  window->SaveFile("");
  EXPECT_EQ(host.BoxTexts().back(), "You MUST display result in Text to save.");
  ResultInGrid = false;

  // Open: the file replaces the editor; unsaved changes are asked about first.
  const QString script = dir.filePath("script.sql");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select 'opened';\n");
  }
  // Brings the query page back after the run showed the results.
  window->ViewQueryItemClick();
  host.fileAnswer = script.toStdString();
  window->Form()->txtQuery->setText("my unsaved work");
  // Declining the question about unsaved changes leaves the editor text as it was.
  host.QueueYesNo(false);
  QTest::mouseClick(window->Form()->btnOpen, Qt::LeftButton);
  EXPECT_EQ(Text(*window), "my unsaved work");
  host.QueueYesNo(true);
  QTest::mouseClick(window->Form()->btnOpen, Qt::LeftButton);
  EXPECT_EQ(Text(*window), "select 'opened';\n");
  EXPECT_EQ(window->windowTitle(), "Query - " + script);
  // An unchanged editor is replaced without a question.
  const std::size_t questions = host.Questions().size();
  // The editor now matches the opened file, so no question is asked.
  QTest::mouseClick(window->Form()->btnOpen, Qt::LeftButton);
  EXPECT_EQ(host.Questions().size(), questions);
  host.fileAnswer = dir.filePath("missing.sql").toStdString();
  QTest::mouseClick(window->Form()->btnOpen, Qt::LeftButton);
  EXPECT_EQ(host.BoxTexts().back(), "Cannot open file \"" + host.fileAnswer + "\": no such file.");
  EXPECT_EQ(Text(*window), "select 'opened';\n");
}

// ---------------------------------------------------------------- block edits

TEST_F(CommandsWindow, BlockCommandsChangeWholeLinesAndOneUndoTakesThemBack) {
  TfrmWork* window = OpenWindow(dsn);
  const std::string script = "line1\nline2\nline3\nline4\nline5";
  window->Form()->txtQuery->setText(QString::fromStdString(script));
  Select(*window, 1, 2, 3, 2);
  window->CommentBlock();
  EXPECT_EQ(Text(*window), "line1\n-- line2\n-- line3\n-- line4\nline5");
  // The three line changes form one undo step.
  window->UndoEdit();
  EXPECT_EQ(Text(*window), script);

  // Only a marker at the very start of a line is removed, with or without the space after it; the
  // indented third line keeps its marker.
  window->Form()->txtQuery->setText("-- select 1\n--select 1\n  -- select 1");
  Select(*window, 0, 0, 2, 3);
  window->UncommentBlock();
  EXPECT_EQ(Text(*window), "select 1\nselect 1\n  -- select 1");

  window->Form()->txtQuery->setText("a\nb");
  window->Form()->txtQuery->setCursorPosition(1, 1);  // no selection: the caret's line
  // `true` indents by one tab and `false` takes one tab away.
  window->IndentBlock(true);
  EXPECT_EQ(Text(*window), "a\n\tb");
  window->IndentBlock(false);
  EXPECT_EQ(Text(*window), "a\nb");
  // The result page leaves the editor alone.
  window->ViewResultsItemClick();
  // On the result page the block commands leave the editor unchanged.
  window->CommentBlock();
  window->IndentBlock(true);
  EXPECT_EQ(Text(*window), "a\nb");
}

// ---------------------------------------------------------------- parameters

TEST_F(CommandsWindow, TwoParametersAreAskedForAndRunAsLiterals) {
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "create table t(a int, b text)");
  std::vector<std::string> listed;
  // Registered before `Run`, since `Run` blocks while the parameter dialog is open.
  WhenShown<TfrmParam>([&](TfrmParam& dialog) {
    auto* form = dialog.Form();
    // The names are collected so the test can check that `::a`, used twice in the text, is listed
    // only once.
    for (int row = 0; row < form->lstMain->count(); ++row) listed.push_back(form->lstMain->item(row)->text().toStdString());
    QTest::keyClicks(form->txtPValue, "5");
    EXPECT_EQ(form->cmbDataType->currentText(), "Numeric");  // the guess while typing
    // Return with a value given moves to the next name, row 1.
    QTest::keyClick(form->txtPValue, Qt::Key_Return);
    EXPECT_EQ(form->lstMain->currentRow(), 1);
    // A hostile value stays a value.
    QTest::keyClicks(form->txtPValue, "x'); drop table t; --");
    EXPECT_EQ(form->cmbDataType->currentText(), "Character");
    // Once every name has a value, Return runs the script and the dialog closes.
    QTest::keyClick(form->txtPValue, Qt::Key_Return);  // every value given: runs
    EXPECT_FALSE(dialog.isVisible());
    // Rejecting only if the dialog is still open lets `Run` return even when the expectation above
    // fails.
    if (dialog.isVisible()) dialog.reject();
  });
  Run(*window, "select ::a + 1 as a, ::b as b, ::a as again");
  EXPECT_EQ(listed, (std::vector<std::string>{"a", "b"}));
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(QString::fromStdString(lines[2]).simplified().toStdString(), "6 x'); drop table t; -- 5");
  // The history keeps the text as written.
  EXPECT_EQ(window->History()[0].Text, "select ::a + 1 as a, ::b as b, ::a as again");

  // The next run shows the values typed before and lists only the names of its text.
  std::string shownValue;
  WhenShown<TfrmParam>([&](TfrmParam& dialog) {
    listed.clear();
    for (int row = 0; row < dialog.Form()->lstMain->count(); ++row)
      listed.push_back(dialog.Form()->lstMain->item(row)->text().toStdString());
    shownValue = dialog.Form()->txtPValue->text().toStdString();
    QTest::mouseClick(dialog.Form()->btnOk, Qt::LeftButton);
  });
  Run(*window, "select count(*) as n from t where b = ::b");
  EXPECT_EQ(listed, (std::vector<std::string>{"b"}));
  EXPECT_EQ(shownValue, "x'); drop table t; --");
  // A count of 0 from a query on `t` shows the hostile value was compared as a string: the table
  // still exists.
  EXPECT_EQ(QString::fromStdString(Lines(*window->Form()->txtAnswer)[2]).trimmed(), "0");

  // Cancel: nothing runs.
  WhenShown<TfrmParam>([](TfrmParam& dialog) { QTest::mouseClick(dialog.Form()->btnCancel, Qt::LeftButton); });
  Run(*window, "select ::a");
  // A cancelled dialog runs nothing, so the answer text stays empty.
  EXPECT_TRUE(window->Form()->txtAnswer->Text().isEmpty());
}

// Enter never dead-ends: in the value field it moves on until every value is given, then runs;
// on Ok and in the name list it runs too.
TEST_F(CommandsWindow, EnterRunsTheParametersOnceEveryValueIsGiven) {
  TfrmWork* window = OpenWindow(dsn);
  std::vector<int> rowsShown;
  bool leftOpen = false;
  WhenShown<TfrmParam>([&](TfrmParam& dialog) {
    auto* form = dialog.Form();
    // Return on an empty value does not run; it moves on to the next name.
    QTest::keyClick(form->txtPValue, Qt::Key_Return);  // a left empty: on to b
    rowsShown.push_back(form->lstMain->currentRow());
    QTest::keyClicks(form->txtPValue, "7");
    // At the last name with `a` still empty, Return goes back to the empty row, 0.
    QTest::keyClick(form->txtPValue, Qt::Key_Return);  // the last, but a has no value: back to a
    rowsShown.push_back(form->lstMain->currentRow());
    QTest::keyClicks(form->txtPValue, "5");
    QTest::keyClick(form->txtPValue, Qt::Key_Return);
    leftOpen = dialog.isVisible();
    if (leftOpen) dialog.reject();
  });
  Run(*window, "select ::a * 10 + ::b as n");
  // The values given are a=5 and b=7, so 5*10+7=57.
  EXPECT_EQ(rowsShown, (std::vector<int>{1, 0}));
  EXPECT_FALSE(leftOpen);
  std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(QString::fromStdString(lines[2]).trimmed(), "57");

  struct Case {
    const char* where;
    std::function<QWidget*(Ui::TfrmParam&)> widget;
  };
  // Return on Ok, on the name list and on the family list must each run the script, just like
  // Return in the value field.
  const Case cases[] = {{"Ok", [](Ui::TfrmParam& form) { return form.btnOk; }},
                        {"the name list", [](Ui::TfrmParam& form) { return form.lstMain; }},
                        {"the family list", [](Ui::TfrmParam& form) { return form.cmbDataType; }}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // A new name each time (p1, p2, p3) gives an empty value field, so the typed "3" is not
    // appended to a value remembered from an earlier run.
    const std::string name = "p" + std::to_string(++number);
    leftOpen = false;
    WhenShown<TfrmParam>([&](TfrmParam& dialog) {
      auto* form = dialog.Form();
      QTest::keyClicks(form->txtPValue, "3");
      QWidget* target = c.widget(*form);
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Return);
      leftOpen = dialog.isVisible();
      if (leftOpen) dialog.reject();
    });
    Run(*window, "select ::" + name + " + 1 as n");
    EXPECT_FALSE(leftOpen);
    lines = Lines(*window->Form()->txtAnswer);
    ASSERT_GE(lines.size(), 3u);
    // 3+1=4 shows the value reached the server as the number 3.
    EXPECT_EQ(QString::fromStdString(lines[2]).trimmed(), "4");
  }
}

TEST_F(CommandsWindow, MissingValuesAndTypesAreAskedAboutAndABareValueMustBeANumber) {
  TfrmWork* window = OpenWindow(dsn);
  int shown = 0;
  WhenShown<TfrmParam>([&](TfrmParam& dialog) {
    auto* form = dialog.Form();
    ++shown;
    // Empty value: No keeps the dialog open; then Yes, and the missing type: Yes (a quoted value).
    host.QueueYesNo(false);
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // A value that is no number for a family without quotes is refused with the reason.
    form->cmbDataType->setCurrentText("Numeric");
    form->txtPValue->setText("1; delete from x");
    // The Numeric family takes no quotes, so a value that is no number is refused with a message
    // box and no question.
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    form->txtPValue->setText("");
    // Index -1 clears the family, so the type question is asked as well.
    form->cmbDataType->setCurrentIndex(-1);
    host.QueueYesNo(true);
    // The first Yes accepts the empty value and the second accepts the missing type; the value is
    // then quoted.
    host.QueueYesNo(true);
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
  });
  Run(*window, "select '[' || ::v || ']' as v");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(host.Questions(),
            (std::vector<std::string>{
                "You did not specify a value for parameter: 'v'. Do you wish to continue?",
                "You did not specify a value for parameter: 'v'. Do you wish to continue?",
                "You did not specify the data type for parameter: 'v'. Do you wish to continue?"}));
  EXPECT_EQ(host.BoxTexts(), (std::vector<std::string>{
                                 "The value of parameter 'v' cannot be used as Numeric: it is not a number."}));
  // The empty value runs as an empty quoted string, so '[' || '' || ']' gives "[]".
  EXPECT_EQ(QString::fromStdString(Lines(*window->Form()->txtAnswer)[2]).trimmed(), "[]");
}

// ---------------------------------------------------------------- history

TEST_F(CommandsWindow, HistoryWindowShowsTheTextsAndRunsTheChosenOneAgain) {
  TfrmWork* window = OpenWindow(dsn);
  window->ShowHistory();
  // With an empty history no history window is created.
  EXPECT_EQ(window->HistoryWindow(), nullptr);  // nothing to show yet
  Run(*window, "select 'first' as x");
  Run(*window, "select 'second' as x");
  window->ShowHistory();
  TfrmCmdHistory* history = window->HistoryWindow();
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(history->isVisible());
  auto* form = history->Form();
  // Index 0 holds the newest text, so the combo opens on "second" and index 1 is "first".
  ASSERT_EQ(form->cmbCmdNumber->count(), 2);
  EXPECT_EQ(form->txtMain->text(), "select 'second' as x");
  form->cmbCmdNumber->setCurrentIndex(1);
  EXPECT_EQ(form->txtMain->text(), "select 'first' as x");
  QTest::mouseClick(form->btnCopy2Clipboard, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "select 'first' as x");

  QTest::mouseClick(form->btnRunAgain, Qt::LeftButton);
  // Run Again starts the query without waiting for it, so the test waits until the window is idle.
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_EQ(Lines(*window->Form()->txtAnswer)[2].rfind("first", 0), 0u);
  // Running a text again from the history does not add a new entry: the size stays at two.
  EXPECT_EQ(window->History().size(), 2u);

  // A new run renumbers the list, so the shown number names the shown text.
  Run(*window, "select 'third' as x");
  // The open history window follows new runs and shows the newest text.
  EXPECT_EQ(form->cmbCmdNumber->count(), 3);
  EXPECT_EQ(form->txtMain->text(), "select 'third' as x");

  // Run Again while a script runs is refused.
  window->Form()->txtQuery->setText(
      "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
      "select count(*) from c");
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  ASSERT_TRUE(window->IsRunning());
  QTest::mouseClick(form->btnRunAgain, Qt::LeftButton);
  EXPECT_EQ(host.BoxTexts().back(), "A query is running in this window. Stop it or wait until it has finished.");
  window->StopQuery();
  // Stops the query and waits for it, so the window is idle again before the history window
  // closes.
  ASSERT_TRUE(WaitUntilIdle(*window));
  QTest::mouseClick(form->btnClose, Qt::LeftButton);
  EXPECT_FALSE(history->isVisible());
}

// ---------------------------------------------------------------- find and replace

TEST_F(CommandsWindow, FindAndReplaceAllInTheEditor) {
  TfrmWork* window = OpenWindow(dsn);
  auto* form = findReplace->Form();
  window->Form()->txtQuery->setText("select a, ab, A from a");
  window->Form()->txtQuery->setCursorPosition(0, 0);
  // `false` opens the find dialog in find mode, where Replace All is hidden.
  window->SearchText(false);
  EXPECT_TRUE(findReplace->isVisible());
  EXPECT_FALSE(form->btnReplaceAll->isVisibleTo(findReplace.get()));
  form->cmbFind->setCurrentText("a");
  // Whole word skips "ab". In "select a, ab, A from a" the matches are at indexes 7, 14 and 21.
  form->chkWholeWord->setChecked(true);
  QTest::mouseClick(form->btnFind, Qt::LeftButton);
  EXPECT_EQ(window->Form()->txtQuery->selectedText(), "a");
  EXPECT_EQ(window->Form()->txtQuery->SelectionIndex(), 7);
  window->SearchText(true);
  EXPECT_EQ(window->Form()->txtQuery->SelectionIndex(), 14);  // "A": no letter case
  window->SearchText(true);
  window->SearchText(true);
  // After the match at 21, a fourth search finds nothing and says so.
  EXPECT_EQ(host.BoxTexts().back(), "No more occurences of a were found");

  // Replace All from the start: three matches, three replaced, one undo takes all back; a
  // replacement that holds the find text is not searched again.
  window->ReplaceText();
  EXPECT_TRUE(form->btnReplaceAll->isVisibleTo(findReplace.get()));
  form->cmbReplace->setCurrentText("a_a");
  window->Form()->txtQuery->setCursorPosition(0, 0);
  QTest::mouseClick(form->btnReplaceAll, Qt::LeftButton);
  // Without a prompt, all three whole-word matches are replaced and "ab" is kept.
  EXPECT_EQ(Text(*window), "select a_a, ab, a_a from a_a");
  EXPECT_EQ(host.BoxTexts().back(), "3 occurences of a were replaced by a_a");
  window->UndoEdit();
  EXPECT_EQ(Text(*window), "select a, ab, A from a");
  // With the prompt answered No for the second, two are replaced.
  form->chkPrompt->setChecked(true);
  window->Form()->txtQuery->setCursorPosition(0, 0);
  // One answer per match: Yes for index 7, No for "A", Yes for the last "a".
  for (bool answer : {true, false, true}) host.QueueYesNo(answer);
  QTest::mouseClick(form->btnReplaceAll, Qt::LeftButton);
  EXPECT_EQ(Text(*window), "select a_a, ab, A from a_a");
  EXPECT_EQ(host.BoxTexts().back(), "2 occurences of a were replaced by a_a");
  EXPECT_EQ(host.Questions().back(), "Would you like to replace this occurence of a to a_a");
  window->UndoEdit();
  form->chkPrompt->setChecked(false);

  // Replace: only a selected match is replaced, then the next one is selected.
  window->Form()->txtQuery->setSelection(0, 0, 0, 6);  // "select" is no match
  QTest::mouseClick(form->btnReplace, Qt::LeftButton);
  EXPECT_EQ(Text(*window), "select a, ab, A from a");
  EXPECT_EQ(window->Form()->txtQuery->SelectionIndex(), 7);
  // Replaces the selected "a" and selects the next whole-word match, "A", skipping "ab".
  QTest::mouseClick(form->btnReplace, Qt::LeftButton);
  EXPECT_EQ(Text(*window), "select a_a, ab, A from a");
  EXPECT_EQ(window->Form()->txtQuery->selectedText(), "A");

  // Nothing to find; a regular expression that does not compile.
  form->cmbFind->setCurrentText("");
  QTest::mouseClick(form->btnFind, Qt::LeftButton);
  EXPECT_EQ(host.BoxTexts().back(), "Nothing to find");
  form->chkRegExpression->setChecked(true);
  // "a(" has an unbalanced parenthesis, so the pattern does not compile and the message starts
  // with the reason prefix.
  form->cmbFind->setCurrentText("a(");
  QTest::mouseClick(form->btnFind, Qt::LeftButton);
  EXPECT_EQ(host.BoxTexts().back().rfind("The regular expression is not valid: ", 0), 0u);

  window->ViewResultsItemClick();
  // Replacing is refused while the result page is shown.
  window->ReplaceText();
  EXPECT_EQ(host.BoxTexts().back(), "You can only replace text in SQL Query");
}

TEST_F(CommandsWindow, ResultTextAndGridSearches) {
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "select 'alpha' as name union all select 'Beta' union all select 'beta x'");
  // With results shown as text, the search uses a single input dialog instead of the find/replace
  // window.
  window->SearchText(false);  // the result page in text mode: the result find window
  QInputDialog* find = window->ResultFindDialog();
  ASSERT_NE(find, nullptr);
  find->setTextValue("BETA");
  find->accept();
  // The match ignores letter case: "BETA" selects the row value "Beta".
  EXPECT_EQ(window->Form()->txtAnswer->SelectedText(), "Beta");
  window->SearchText(true);
  EXPECT_EQ(window->Form()->txtAnswer->SelectedText(), "beta");
  EXPECT_EQ(window->Form()->txtAnswer->CaretLine(), 4);

  ResultInGrid = true;
  Run(*window, "select 'alpha' as name, 1 as n union all select 'ABC', 2 union all select 'abcd', 3");
  window->SearchText(false);
  auto* form = gridSearch->Form();
  ASSERT_TRUE(gridSearch->isVisible());
  // One entry per result column: the heading is padded to the longest heading, followed by two
  // spaces and the column number.
  ASSERT_EQ(form->lstMain->count(), 2);
  EXPECT_EQ(form->lstMain->item(0)->text(), "name  1");
  EXPECT_EQ(form->lstMain->item(1)->text(), "n     2");
  TStringGrid* grid = window->GridOnSheet(1);
  form->cmbSearch->setCurrentText("abc");
  form->chkSearchAllCols->setChecked(true);
  // Searching all columns makes the column choice irrelevant, so the list is disabled.
  EXPECT_FALSE(form->lstMain->isEnabled());
  QTest::mouseClick(form->btnFind, Qt::LeftButton);
  // Grid rows count data only, so row 1 holds "ABC". A partial match such as "abcd" does not
  // count.
  EXPECT_EQ(grid->currentIndex().row(), 1);  // exact match without letter case: "ABC", not "abcd"
  QTest::mouseClick(form->btnFind, Qt::LeftButton);
  EXPECT_EQ(host.BoxTexts().back(), "No more occurences found");
  // Up from the first data row reaches the heading row.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  form->cmbSearch->setCurrentText("NAME");
  form->rdbUp->setChecked(true);
  QTest::mouseClick(form->btnFind, Qt::LeftButton);
  // A match in the heading leaves no current cell and selects the whole column instead.
  EXPECT_FALSE(grid->currentIndex().isValid());
  EXPECT_TRUE(grid->selectionModel()->isColumnSelected(0));
  // A new run closes the window: its grid goes.
  Run(*window, "select 1");
  // A new run closes the grid-search window, since the grid it searched is gone.
  EXPECT_FALSE(gridSearch->isVisible());
}

// The column list shows each heading and its number whole, the numbers one under the other
// (fixed pitch, right-aligned), for short and long headings and two-digit numbers.
TEST_F(CommandsWindow, GridSearchListsEveryColumnWithItsNumberInSight) {
  TfrmWork* window = OpenWindow(dsn);
  ResultInGrid = true;
  // The longest heading, "customer_reference_number", is 25 characters and the highest number has
  // two digits.
  Run(*window, "select 1 as Name, 2 as customer_reference_number, 3 as c3, 4 as c4, 5 as c5, 6 as c6, "
               "7 as c7, 8 as c8, 9 as c9, 10 as c10, 11 as x");
  window->SearchText(false);
  auto* form = gridSearch->Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(gridSearch.get()));
  QListWidget& list = *form->lstMain;
  ASSERT_EQ(list.count(), 11);
  EXPECT_TRUE(QFontInfo(list.font()).fixedPitch());
  for (int row = 0; row < list.count(); ++row) {
    const QString entry = list.item(row)->text();
    EXPECT_EQ(entry.size(), list.item(0)->text().size()) << entry.toStdString();
    EXPECT_TRUE(entry.endsWith(QString::number(row + 1).rightJustified(2))) << entry.toStdString();
  }
  // 4 letters plus 23 spaces give 27 characters, then " 1" right-justified to two: 29 in all. That
  // equals 25 letters, two spaces and " 2" in the next entry.
  EXPECT_EQ(list.item(0)->text(), "Name" + QString(23, ' ') + " 1");
  EXPECT_EQ(list.item(1)->text(), "customer_reference_number   2");
  // The widest entry fits the visible list, so no number is cut off.
  EXPECT_LE(list.sizeHintForColumn(0), list.viewport()->width());
}

TEST_F(CommandsWindow, SearchWindowsCaptionTheirDirectionGroup) {
  EXPECT_EQ(findReplace->Form()->grpDirection->title(), "Direction");
  EXPECT_EQ(gridSearch->Form()->grpDirection->title(), "Direction");
}

// ---------------------------------------------------------------- syntax check, menus, tools

TEST_F(CommandsWindow, CheckSyntaxDescribesTheResultColumns) {
  TfrmWork* window = OpenWindow(dsn);
  window->Form()->txtQuery->setText("select 1 as n, 'x' as s");
  window->CheckSyntax();
  const std::vector<std::string> lines = Lines(*window->Form()->txtAnswer);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "Field Number:    1");
  EXPECT_EQ(lines[1], "Field Name:      n");
  EXPECT_EQ(lines[4].rfind("SQL Type Number  ", 0), 0u);
  EXPECT_EQ(lines[5], "Is it BLOB:      NO");
  EXPECT_EQ(lines[6], std::string(48, '-'));
  EXPECT_EQ(lines[9], "Field Name:      s");
  EXPECT_EQ(lines[16], "Total number of fields:  2");
  // The description is shown on the result page.
  EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbResult);

  // Each later check replaces the description; valid and invalid texts read differently, each in
  // the driver's own words where the description was.
  struct Case {
    const char* sql;
    const char* firstLine;  // how the result text starts
  };
  const Case cases[] = {
      {"select from where", "Error: "},
      {"create table checked (a integer)", "The statement was prepared without error; it returns no result columns."},
      {"select * from no_such_table", "Error: "},
      {"insert into no_such_table values (1)", "Error: "},
      {"select 2 as only", "Field Number:    1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Clears recorded questions and boxes, so only this case's messages are checked.
    host.Clear();
    window->Form()->txtQuery->setText(c.sql);
    window->CheckSyntax();
    const std::vector<std::string> shown = Lines(*window->Form()->txtAnswer);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind(c.firstLine, 0), 0u) << shown[0];
    // No line from an earlier description ("Field Name: n") may remain.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Field Name:      n"), 0);
    // The driver's errors go into the result text, not into message boxes.
    EXPECT_TRUE(host.BoxTexts().empty()) << host.BoxTexts().front();
    EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbResult);
  }
  // The check prepares only: nothing was created.
  window->Form()->txtQuery->setText("select count(*) as n from sqlite_master where name = 'checked'");
  window->CheckSyntax();
  // A count of 0 after checking "create table checked" shows the check only prepared the statement
  // and never ran it.
  Run(*window, "select count(*) as n from sqlite_master where name = 'checked'");
  EXPECT_EQ(QString::fromStdString(Lines(*window->Form()->txtAnswer).at(2)).trimmed(), "0");
}

TEST_F(CommandsWindow, PopupItemsFollowSelectionHistoryDebugModeAndCommitMode) {
  TfrmWork* window = OpenWindow(dsn);
  QMenu& popup = *window->QueryPopup();
  window->Form()->txtQuery->setText("select 1");
  // Updates the items' state the way it is done before the menu is shown. With no selection, no
  // history, no debug mode and AutoCommit on, the items are off or hidden.
  window->ppmQueryPopup();
  EXPECT_FALSE(MenuItem(popup, "Cut")->isEnabled());
  EXPECT_FALSE(MenuItem(popup, "Copy")->isEnabled());
  EXPECT_FALSE(MenuItem(popup, "Show History")->isEnabled());
  EXPECT_FALSE(MenuItem(popup, "Check Syntax")->isVisible());
  EXPECT_FALSE(MenuItem(popup, "Commit Transaction")->isEnabled());
  Run(*window, "select 1");
  // Returns to the query page after the run, so the editor selection counts.
  window->ViewQueryItemClick();
  Select(*window, 0, 0, 0, 6);
  DebugMode = true;
  window->ppmQueryPopup();
  EXPECT_TRUE(MenuItem(popup, "Cut")->isEnabled());
  EXPECT_TRUE(MenuItem(popup, "Show History")->isEnabled());
  EXPECT_TRUE(MenuItem(popup, "Check Syntax")->isVisible());
  MenuItem(popup, "Copy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "select");

  QStringList captions;
  for (QAction* action : popup.actions()) captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions, QStringList({"Cut", "Copy", "Paste", "-", "Show History", "-", "Run Query",
                                   "Publish To HTML", "Check Syntax", "-", "Commit Transaction",
                                   "Rollback Transaction"}));

  // `false` opens the window with AutoCommit off, which enables the transaction items.
  TfrmWork* manual = OpenWindow(dsn, false);
  manual->ppmQueryPopup();
  EXPECT_TRUE(MenuItem(*manual->QueryPopup(), "Commit Transaction")->isEnabled());
  EXPECT_TRUE(MenuItem(*manual->QueryPopup(), "Rollback Transaction")->isEnabled());
}

TEST_F(CommandsWindow, CatalogPopupOffersTestDataOnlyForATable) {
  std::vector<TObjectName> started;
  WorkTools().TestData = [&](TfrmWork&, const TObjectName& table) { started.push_back(table); };
  TfrmWork* window = OpenWindow(dsn);
  QTreeWidget* tree = window->Form()->trvCatalog;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  // The nodes are added by hand under the catalog root, so they carry no table of their own.
  auto* tables = new QTreeWidgetItem(root, QStringList("Tables"));
  auto* table = new QTreeWidgetItem(tables, QStringList("orders"));
  auto* column = new QTreeWidgetItem(table, QStringList("id"));
  QMenu& popup = *window->CatalogPopup();
  QStringList captions;
  for (QAction* action : popup.actions()) captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions, QStringList({"Refresh", "-", "Expand View", "Collapse View", "-", "Copy to clipboard",
                                   "-", "New Table...", "Generate Test Data..."}));
  // Only the table node enables "Generate Test Data...": the folder and the column do not.
  for (auto [node, offered] : {std::pair{tables, false}, std::pair{table, true}, std::pair{column, false}}) {
    tree->setCurrentItem(node);
    window->ppmMainPopup();
    EXPECT_EQ(MenuItem(popup, "Generate Test Data...")->isEnabled(), offered) << node->text(0).toStdString();
  }
  EXPECT_FALSE(MenuItem(popup, "Refresh")->isEnabled());
  EXPECT_FALSE(MenuItem(popup, "New Table...")->isEnabled());

  // Only a node of the catalog carries its table.
  tree->setCurrentItem(table);
  window->ppmMainPopup();
  MenuItem(popup, "Generate Test Data...")->trigger();
  EXPECT_TRUE(started.empty());
  tree->setCurrentItem(column);
  // With a column selected, the wizard refuses with a message.
  window->RunTestDataWizard();
  EXPECT_EQ(host.BoxTexts().back(), "You must select the table for which you want to generate data.");

  tree->setCurrentItem(root);
  // Expanding from the root opens the whole subtree, down to the table.
  MenuItem(popup, "Expand View")->trigger();
  EXPECT_TRUE(table->isExpanded());
  MenuItem(popup, "Collapse View")->trigger();
  // Collapsing closes every level, not only the root.
  EXPECT_FALSE(root->isExpanded());
  EXPECT_FALSE(table->isExpanded());
  tree->setCurrentItem(table);
  // The copy takes the node's caption.
  MenuItem(popup, "Copy to clipboard")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "orders");
}

// The wizard gets the chosen table's owner and name apart: a dot in the name stays in it.
TEST_F(CommandsWindow, TestDataStartsOnTheChosenTableWithADotInItsName) {
  std::vector<TObjectName> started;
  WorkTools().TestData = [&](TfrmWork&, const TObjectName& table) { started.push_back(table); };
  TfrmWork* window = OpenWindow(dsn);
  // The quoted identifier contains a dot, so a split at the first dot would give an owner "a" and
  // a name "b".
  Run(*window, "create table \"a.b\" (x int)");
  Ui::TfrmWork& ui = *window->Form();
  ui.pgcMain->setCurrentWidget(ui.tbCatalog);
  QTreeWidgetItem* root = ui.trvCatalog->topLevelItem(0);
  // Expanding the root fills it from the database, with the Tables folder as the first child.
  ui.trvCatalog->expandItem(root);
  QTreeWidgetItem* tables = root->child(0);
  ASSERT_EQ(tables->childCount(), 1);
  ui.trvCatalog->setCurrentItem(tables->child(0));
  window->RunTestDataWizard();
  // SQLite reports no owner, so the owner is empty and the whole "a.b" stays the name.
  EXPECT_EQ(started, (std::vector<TObjectName>{{"", "a.b"}}));
}

TEST_F(CommandsWindow, ToolsStayDisabledUntilTheyArePartOfTheProgramAndConnectFirst) {
  TfrmWork* plain = OpenWindow(dsn);
  // The test emptied all tools in `SetUp`, so these buttons start disabled.
  for (QWidget* button : {static_cast<QWidget*>(plain->Form()->btnExport),
                          static_cast<QWidget*>(plain->Form()->btnNewTable),
                          static_cast<QWidget*>(plain->Form()->btnTestDataGen)})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_FALSE(plain->Form()->btnWizard->isVisibleTo(plain));

  std::vector<std::string> exported;
  WorkTools().Export = [&](TfrmWork& window, const std::string& sql) {
    EXPECT_TRUE(window.IsConnected());
    exported.push_back(sql);
  };
  WorkTools().QueryBuilder = [](TfrmWork&) { return std::string("select * from built"); };
  // A window whose login was cancelled connects when a tool starts.
  auto* window = new TfrmWork();
  windows.emplace_back(window);
  window->show();
  ASSERT_FALSE(window->IsConnected());
  // The button is enabled once its tool is set, even before a connection exists.
  EXPECT_TRUE(window->Form()->btnExport->isEnabled());
  // The builder is reached through the frame's menu item only.
  EXPECT_FALSE(window->Form()->btnWizard->isVisibleTo(window));
  window->Form()->txtQuery->setText("select 1; select 2");
  OpenWindowLogin(dsn);
  // The answer is for the question about ';' that follows the connect.
  host.QueueYesNo(false);  // the terminator question
  QTest::mouseClick(window->Form()->btnExport, Qt::LeftButton);
  // The click connected the window even though the export was then declined.
  EXPECT_TRUE(window->IsConnected());
  EXPECT_TRUE(exported.empty());
  EXPECT_EQ(host.Questions().back(),
            "A ';' is included in your SQL statement. Even though this is a query terminator, it  "
            "won't have any affect on the SQL statement that is used for exporting \ndata. You can "
            "only export one statement at a time. Do you wish to continue?");
  // The first eight characters, "select 1", are selected; a selection without ';' is exported
  // without a question.
  window->Form()->txtQuery->setSelection(0, 0, 0, 8);
  QTest::mouseClick(window->Form()->btnExport, Qt::LeftButton);
  EXPECT_EQ(exported, std::vector<std::string>{"select 1"});

  // The built query goes onto a new last line, after a terminator where a statement is left open.
  const struct { const char* before; const char* after; } pastes[] = {
      {"", "select * from built"},
      {"-- mine", "-- mine\nselect * from built"},
      {"select 1", "select 1\n;\nselect * from built"},
      {"select 1;\n", "select 1;\nselect * from built"},
      {"select 1 ;  ", "select 1 ;  \nselect * from built"},
      {"select * from built\n", "select * from built\n;\nselect * from built"},
  };
  for (const auto& c : pastes) {
    window->Form()->txtQuery->setText(c.before);
    window->btnWizardClick();
    EXPECT_EQ(Text(*window), c.after) << c.before;
  }
}

// ---------------------------------------------------------------- small dialogs

TEST(SmallDialogs, YesNoAnswersWithTheDontAskBox) {
  // The answer counts 1 for the ticked box plus 2 for Yes, giving 0 to 3.
  struct Case {
    bool tick;
    bool yes;
    int answer;
  } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
  for (const Case& c : cases) {
    TfrmAskYesNo dialog;
    // A zero-delay timer fires once `Execute` has entered the dialog's modal loop.
    QTimer::singleShot(0, &dialog, [&] {
      dialog.Form()->rdbDontAsk->setChecked(c.tick);
      QTest::mouseClick(c.yes ? dialog.Form()->btnYes : dialog.Form()->btnNo, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute("Really?", "Question", true), c.answer);
    EXPECT_EQ(dialog.windowTitle(), "Question");
    EXPECT_EQ(dialog.Form()->lblMessage->text(), "Really?");
    // No is the default button, so pressing Enter declines.
    EXPECT_TRUE(dialog.Form()->btnNo->isDefault());
  }
  TfrmAskYesNo closed;
  // Closing the dialog without Yes or No returns 0.
  QTimer::singleShot(0, &closed, [&] { closed.reject(); });
  EXPECT_EQ(closed.Execute("Really?", "", false), 0);
}

TEST(SmallDialogs, EditSqlGivesTheEditedLinesOrTheTextUnchanged) {
  TfrmSQL dialog;
  QTimer::singleShot(0, &dialog, [&] {
    dialog.Form()->txtMain->setPlainText("select a\nfrom t");
    QTest::mouseClick(dialog.Form()->btnOK, Qt::LeftButton);
  });
  // On OK, every line of the edit comes back ended by "\r\n", including the last.
  EXPECT_EQ(dialog.Execute("select 1"), "select a\r\nfrom t\r\n");
  QTimer::singleShot(0, &dialog, [&] {
    dialog.Form()->txtMain->setPlainText("changed");
    QTest::mouseClick(dialog.Form()->btnCancel, Qt::LeftButton);
  });
  // Cancel returns the text passed in, not the edited one.
  EXPECT_EQ(dialog.Execute("select 1"), "select 1");
  // Building the dialog sets the global `frmSQL` to point at it.
  EXPECT_EQ(frmSQL, &dialog);
}

}  // namespace
