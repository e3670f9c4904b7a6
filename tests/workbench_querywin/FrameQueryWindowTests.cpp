// The frame with real query windows: its query-window items run the active window's commands.
#include "Login.h"
#include "Main.h"
#include "OdbcTestEnv.h"
#include "PrintWiz.h"
#include "ProgramIcon.h"
#include "QueryPrint.h"
#include "QueryWindowFixture.h"
#include "SqlEditor.h"
#include "TableWindow.h"
#include "WhenModalOpens.h"
#include "Wizard.h"
#include "ui_Login.h"
#include "ui_Wizard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

class FrameWithWindows : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    // The frame's start-up looks at the desktop's ".sql" association: keep it in the test's folder.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath("system").toUtf8());
    WriteSetting("AskAssoc", "No");
    dsn = "qw_frame_" + std::to_string(::getpid());
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    TMainForm::SetQueryWindowFactory(
        [](TMainForm& frame) -> QWidget* { return new TfrmWork(nullptr, &frame); });
  }
  void TearDown() override {
    TMainForm::SetQueryWindowFactory(nullptr);
    QueryWindowFixture::TearDown();
  }
  void QueueLogin() {
    LoginRequest answer;
    answer.dsn = dsn;
    answer.uid = "sabrel";
    host.QueueLogin(answer);
  }
  TfrmWork* LastWindow(TMainForm& frame) {
    auto* window = qobject_cast<TfrmWork*>(frame.MdiArea()->subWindowList().back()->widget());
    windows.emplace_back(window);
    return window;
  }
  // The window the frame opens after its start-up timer.
  TfrmWork* FirstWindow(TMainForm& frame) {
    QueueLogin();
    frame.show();
    if (!QTest::qWaitFor([&] { return !frame.MdiArea()->subWindowList().isEmpty(); }, 10000))
      return nullptr;
    return LastWindow(frame);
  }
  TfrmWork* NewWindow(TMainForm& frame) {
    QueueLogin();
    frame.MenuItem("&New")->trigger();
    return LastWindow(frame);
  }
  std::string dsn;
};

// Pages of a PDF file written by Qt (each page object is typed "/Page").
int PdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return int(QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page\\b")));
}

// Prints into PDF files of the test's folder and counts the prints.
struct PdfPrinter {
  QString folder;
  int printed = 0;
  QString last;
  bool operator()(QPrinter& printer) {
    last = QString("%1/print-%2.pdf").arg(folder).arg(++printed);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(last);
    return true;
  }
};

std::string NumberedStatements(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "select " + std::to_string(line) + " as n;\n";
  return text;
}

TEST_F(FrameWithWindows, EditCommandsWorkOnTheFocusedEditorGridOrResultText) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  auto* form = window->Form();
  QClipboard* clipboard = QApplication::clipboard();
  for (const char* item : {"Cu&t", "&Copy", "&Paste", "&Print"})
    EXPECT_TRUE(frame.MenuItem(item)->isEnabled()) << item;

  // The editor: cut, paste back, copy.
  form->txtQuery->setText("select 1 as a");
  form->txtQuery->setFocus();
  form->txtQuery->setSelection(0, 0, 0, 6);
  frame.MenuItem("Cu&t")->trigger();
  EXPECT_EQ(clipboard->text(), "select");
  EXPECT_EQ(form->txtQuery->text(), " 1 as a");
  form->txtQuery->setCursorPosition(0, 7);
  frame.MenuItem("&Paste")->trigger();
  EXPECT_EQ(form->txtQuery->text(), " 1 as aselect");
  form->txtQuery->setSelection(0, 1, 0, 2);
  frame.MenuItem("&Copy")->trigger();
  EXPECT_EQ(clipboard->text(), "1");

  // A grid: its selected rectangle, TAB between cells, CR LF after each row; nothing to cut.
  frame.MenuItem("Display Result In &Grid")->trigger();
  window->Form()->txtQuery->setText("select 1 as a, 'x' as b union all select 2, 'y' union all select 3, 'z'");
  frame.MenuItem("E&xecute")->trigger();
  ASSERT_TRUE(WaitUntilIdle(*window));
  TStringGrid* grid = window->GridOnSheet(1);
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  grid->selectionModel()->select(QItemSelection(grid->model()->index(1, 0), grid->model()->index(2, 1)),
                                 QItemSelectionModel::ClearAndSelect);
  frame.MenuItem("&Copy")->trigger();
  EXPECT_EQ(clipboard->text(), "2\ty\r\n3\tz\r\n");
  clipboard->setText("kept");
  frame.MenuItem("Cu&t")->trigger();
  frame.MenuItem("&Paste")->trigger();
  EXPECT_EQ(clipboard->text(), "kept");
  EXPECT_EQ(grid->Grid().Cell(1, 2), "2");
  // The older keys run the same commands.
  clipboard->setText("kept");
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "2\ty\r\n3\tz\r\n");

  // The result text: copy only.
  frame.MenuItem("Display Result In &Text")->trigger();
  frame.MenuItem("E&xecute")->trigger();
  ASSERT_TRUE(WaitUntilIdle(*window));
  form->txtAnswer->setFocus();
  form->txtAnswer->SelectAll();
  frame.MenuItem("&Copy")->trigger();
  EXPECT_EQ(clipboard->text(), form->txtAnswer->Text());
  EXPECT_TRUE(clipboard->text().contains("3 Row(s) affected"));
  frame.MenuItem("&Paste")->trigger();
  EXPECT_EQ(form->txtAnswer->Text(), clipboard->text());
}

TEST_F(FrameWithWindows, PrintWritesTheEditorOrTheResultText) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  PdfPrinter pdf{dir.path(), 0, {}};
  frame.ChoosePrinter = std::ref(pdf);

  // The query page prints the editor; twice the lines take about twice the pages.
  std::vector<int> pages;
  for (int lines : {1, 300, 600}) {
    window->Form()->txtQuery->setText(QString::fromStdString(NumberedStatements(lines)));
    frame.MenuItem("&Print")->trigger();
    pages.push_back(PdfPages(pdf.last));
  }
  EXPECT_EQ(pages[0], 1);
  EXPECT_GE(pages[1], 3);
  EXPECT_NEAR(pages[2], 2 * pages[1], 1);

  // The result page: text results print, grid results cannot.
  window->Form()->txtQuery->setText("select 'printed' as p");
  frame.MenuItem("E&xecute")->trigger();
  ASSERT_TRUE(WaitUntilIdle(*window));
  frame.MenuItem("&Print")->trigger();
  EXPECT_EQ(pdf.printed, 4);
  EXPECT_EQ(PdfPages(pdf.last), 1);
  frame.MenuItem("Display Result In &Grid")->trigger();
  frame.MenuItem("E&xecute")->trigger();
  ASSERT_TRUE(WaitUntilIdle(*window));
  frame.MenuItem("&Print")->trigger();
  EXPECT_EQ(pdf.printed, 4);
  EXPECT_EQ(host.BoxTexts().back(), "You must display the result in Text in order to print");

  // A cancelled choice prints nothing.
  frame.ChoosePrinter = [](QPrinter&) { return false; };
  window->ViewQueryItemClick();
  frame.MenuItem("&Print")->trigger();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("print-5.pdf")));
}

TEST_F(FrameWithWindows, PrintOnTheCatalogPagePrintsTheCatalogReport) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  window->Form()->txtQuery->setText("create table printed_table (id integer primary key, label varchar(20))");
  frame.MenuItem("E&xecute")->trigger();
  ASSERT_TRUE(WaitUntilIdle(*window));
  window->ViewCatalogItemClick();
  PdfPrinter pdf{dir.path(), 0, {}};
  frame.ChoosePrinter = std::ref(pdf);

  bool finished = false;
  const auto finish = WhenModalOpens<TfrmPrintWiz>(
      [](TfrmPrintWiz& wizard) {
        while (wizard.btnNext->isEnabled()) wizard.btnNext->click();
        wizard.btnFinish->click();
      },
      finished);
  frame.MenuItem("&Print")->trigger();
  EXPECT_TRUE(finished);
  ASSERT_EQ(pdf.printed, 1);
  // The title page and the table's field list at least.
  EXPECT_GE(PdfPages(pdf.last), 2);
}

TEST(PrintTarget, WithoutPrintersAPdfFileIsChosen) {
  struct Case {
    QString picked;
    bool chosen;
    QString file;
  };
  for (const Case& c : {Case{"/tmp/query", true, "/tmp/query.pdf"},
                        Case{"/tmp/query.pdf", true, "/tmp/query.pdf"},
                        Case{"/tmp/query.out", true, "/tmp/query.out"},
                        Case{"", false, ""}}) {
    QPrinter printer;
    EXPECT_EQ(ChoosePrintTarget(printer, nullptr, {}, [&] { return c.picked; }), c.chosen) << c.picked.toStdString();
    if (!c.chosen) continue;
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), c.file);
  }
}

TEST_F(FrameWithWindows, ViewShortcutsSwitchThePagesOfTheActiveWindow) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  auto* form = window->Form();
  form->txtQuery->setFocus();
  struct Case {
    Qt::Key key;
    QWidget* page;
  };
  for (const Case& c : {Case{Qt::Key_R, form->tbResult}, Case{Qt::Key_C, form->tbCatalog},
                        Case{Qt::Key_Y, form->tbQuery}, Case{Qt::Key_C, form->tbCatalog},
                        Case{Qt::Key_R, form->tbResult}}) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame, c.key,
                    Qt::AltModifier);
    EXPECT_EQ(form->pgcMain->currentWidget(), c.page) << QKeySequence(c.key | Qt::AltModifier).toString().toStdString();
  }
}

// The controls a layout of `root` has drawn over each other, outside their parent or narrower
// than they need, each named.
std::vector<std::string> CrowdedControls(const QWidget& root) {
  std::vector<std::string> faults;
  const auto name = [](const QWidget* widget) {
    return (widget->objectName().isEmpty() ? QString(widget->metaObject()->className()) : widget->objectName())
        .toStdString();
  };
  QList<QWidget*> parents = root.findChildren<QWidget*>();
  parents << const_cast<QWidget*>(&root);
  for (const QWidget* parent : parents) {
    if (!parent->isVisible() || !parent->layout()) continue;
    std::vector<const QWidget*> placed;
    for (int item = 0; item < parent->layout()->count(); ++item) {
      const QWidget* widget = parent->layout()->itemAt(item)->widget();
      if (!widget || !widget->isVisible()) continue;
      if (!parent->rect().contains(widget->geometry())) faults.push_back(name(widget) + " is cut by " + name(parent));
      const QSize needed = widget->minimumSizeHint().expandedTo(widget->minimumSize());
      if (widget->width() < needed.width() || widget->height() < needed.height())
        faults.push_back(name(widget) + " is smaller than it needs");
      for (const QWidget* other : placed)
        if (widget->geometry().intersects(other->geometry())) faults.push_back(name(widget) + " covers " + name(other));
      placed.push_back(widget);
    }
  }
  return faults;
}

// The window's Query Wizard button stays hidden; the frame's "SQL &Wizard" item reaches the builder,
// whose statement goes into the window's editor.
TEST_F(FrameWithWindows, TheSqlWizardItemReachesTheBuilderWhoseButtonStaysHidden) {
  {
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.ExecDerevi("create table built_from (id integer)"));
  }
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->Form()->btnWizard->isVisibleTo(window));
  bool built = false;
  const auto build = WhenModalOpens<TfrmWizard>(
      [](TfrmWizard& wizard) {
        ASSERT_TRUE(wizard.AddTableWindow({"", "built_from"}));
        QListWidget& columns = *wizard.TableWindows()[0]->List();
        columns.setCurrentRow(0);
        QTest::keyClick(&columns, Qt::Key_Space);
        QTest::mouseClick(wizard.Form()->btnClose, Qt::LeftButton);
      },
      built);
  frame.MenuItem("SQL &Wizard")->trigger();
  EXPECT_TRUE(built);
  EXPECT_EQ(window->Form()->txtQuery->text(), "select bui.id\nfrom built_from bui\n");
}

// A narrowed frame never draws one control over another, on any page of a maximized window, and
// a click on the Queries list opens it instead of running the script.
TEST_F(FrameWithWindows, ANarrowedFrameKeepsEveryControlWhole) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  Run(*window, "select 1 as a");
  frame.MdiArea()->activeSubWindow()->showMaximized();
  for (const QSize size : {QSize(600, 400), QSize(420, 300)}) {
    SCOPED_TRACE(size.width());
    frame.MenuItem("&Catalog")->trigger();
    frame.resize(size);
    QTest::qWait(50);
    for (const char* page : {"&Catalog", "Quer&y", "&Results"}) {
      SCOPED_TRACE(page);
      frame.MenuItem(page)->trigger();
      QTest::qWait(50);
      EXPECT_EQ(CrowdedControls(frame), std::vector<std::string>{}) << frame.width() << "x" << frame.height();
    }
    const int runs = int(window->History().size());
    QComboBox* queries = window->Form()->cmbQueries;
    // What the click reaches is what is drawn at the list's middle.
    QWidget* hit = frame.childAt(queries->mapTo(&frame, queries->rect().center()));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, queries) << hit->objectName().toStdString();
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&frame, queries->mapTo(&frame, queries->rect().center())));
    EXPECT_TRUE(queries->view()->isVisible());
    queries->hidePopup();
    EXPECT_TRUE(WaitUntilIdle(*window));
    EXPECT_EQ(int(window->History().size()), runs);
  }
}

// The README's quick start as written: the login dialog answered and Ok pressed, the query typed
// at once goes into the editor (not a blank to a tool button, which made a page each) and Alt+X
// runs it. A run of an empty page says that there is nothing to run.
TEST_F(FrameWithWindows, TheQueryTypedRightAfterTheLoginIsRun) {
  {
    TDereviDB db("sabrel", "", dsn, "");
    ASSERT_TRUE(db.ExecDerevi("create table Customers(Name varchar(20)); insert into Customers values ('Ada')"));
  }
  SetHost(&qtHost);
  bool loggedIn = false;
  const auto login = WhenModalOpens<TfrmLogin>(
      [&](TfrmLogin& dialog) {
        Ui::TfrmLogin* ui = dialog.Form();
        ui->cmbDSN->setCurrentIndex(ui->cmbDSN->findText(QString::fromStdString(dsn)));
        QTest::keyClicks(ui->txtUID, "sabrel");
        QTest::mouseClick(ui->btnOk, Qt::LeftButton);
      },
      loggedIn);
  TMainForm frame({});
  frame.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn && !frame.MdiArea()->subWindowList().isEmpty(); }, 10000));
  TfrmWork* window = LastWindow(frame);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->IsConnected(); }, 5000));
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClicks(QApplication::focusWidget(), "SELECT * FROM Customers;");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_EQ(window->QuerySetCount(), 1);
  EXPECT_EQ(window->Form()->txtQuery->text(), "SELECT * FROM Customers;");
  EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbResult);
  EXPECT_TRUE(window->Form()->txtAnswer->Text().contains("Ada"));

  frame.MenuItem("&New Query")->trigger();
  frame.MenuItem("Quer&y")->trigger();
  ASSERT_EQ(window->QuerySetCount(), 2);
  const std::size_t runs = window->History().size();
  for (const char* blank : {"", " \n\t "}) {
    window->Form()->txtQuery->setText(blank);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(WaitUntilIdle(*window));
    EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbQuery);
    EXPECT_EQ(window->History().size(), runs);
    bool said = false;
    for (const QLabel* panel : window->Form()->stbMain->findChildren<QLabel*>())
      said = said || panel->text() == "Nothing to run: the query is empty.";
    EXPECT_TRUE(said);
  }
}

TEST_F(FrameWithWindows, TitleNamesTheProgramOnceAndEveryWindowHasTheIcon) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(frame.windowTitle(), "Sabrel");
  frame.MdiArea()->activeSubWindow()->showMaximized();
  EXPECT_EQ(frame.windowTitle(), "Sabrel - [Query - Untitled 1]");
  EXPECT_EQ(frame.windowTitle().count("Sabrel"), 1);
  frame.MdiArea()->activeSubWindow()->showNormal();
  EXPECT_EQ(frame.windowTitle(), "Sabrel");

  const QImage expected = ProgramIconImage(32);
  EXPECT_EQ(frame.windowIcon().pixmap(32).toImage().convertToFormat(expected.format()), expected);
  // The frame installs the icon where the desktop entry finds it.
  const QImage installed(dir.filePath("data/icons/hicolor/48x48/apps/pellow-sabrel.png"));
  EXPECT_EQ(installed.size(), QSize(48, 48));
  EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32), ProgramIconImage(48).convertToFormat(QImage::Format_ARGB32));
  // The drawing is not empty: its middle is opaque.
  EXPECT_EQ(qAlpha(expected.pixel(16, 16)), 255);
}

// A new query page without a file keeps the name the frame gave the window; one with a file
// names it, and going back to the first page names the window again.
TEST_F(FrameWithWindows, ANewQueryPageKeepsTheWindowsName) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  const QString script = dir.filePath("named.sql");
  window->SaveFile(script.toStdString());
  EXPECT_EQ(window->windowTitle(), "Query - " + script);
  frame.MenuItem("&New Query")->trigger();
  EXPECT_EQ(window->windowTitle(), "Query - Untitled 1");
  EXPECT_EQ(window->QuerySetCount(), 2);
}

TEST_F(FrameWithWindows, MenuItemsRunTheActiveWindowsCommands) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsConnected());
  EXPECT_EQ(window->windowTitle(), "Query - Untitled 1");

  window->Form()->txtQuery->setText("select 'from the menu' as m");
  frame.MenuItem("E&xecute")->trigger();
  EXPECT_FALSE(frame.MenuItem("E&xecute")->isEnabled());
  EXPECT_TRUE(frame.MenuItem("&Cancel")->isEnabled());
  ASSERT_TRUE(WaitUntilIdle(*window));
  EXPECT_TRUE(frame.MenuItem("E&xecute")->isEnabled());
  EXPECT_FALSE(frame.MenuItem("&Cancel")->isEnabled());
  EXPECT_EQ(Lines(*window->Form()->txtAnswer)[2].rfind("from the menu", 0), 0u);
  EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbResult);

  frame.MenuItem("Quer&y")->trigger();
  EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbQuery);
  frame.MenuItem("&Catalog")->trigger();
  EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbCatalog);
  EXPECT_TRUE(window->Form()->pnlCatalog->isVisibleTo(window));
  EXPECT_FALSE(window->Form()->pnlQuery->isVisibleTo(window));
  frame.MenuItem("&Results")->trigger();
  EXPECT_EQ(window->Form()->pgcMain->currentWidget(), window->Form()->tbResult);

  frame.MenuItem("&New Query")->trigger();
  EXPECT_EQ(window->QuerySetCount(), 2);

  // Only the active window runs.
  TfrmWork* second = NewWindow(frame);
  frame.MdiArea()->setActiveSubWindow(frame.MdiArea()->subWindowList().back());
  second->Form()->txtQuery->setText("select 2");
  frame.MenuItem("E&xecute")->trigger();
  ASSERT_TRUE(WaitUntilIdle(*second));
  EXPECT_FALSE(second->History().empty());
  EXPECT_EQ(window->History().size(), 1u);

  // Closing the frame asks each window's question; one "No" keeps the program running.
  host.QueueYesNo(true);
  host.QueueYesNo(false);
  frame.close();
  EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
}

// The editor binds many keys of its own (Ctrl+Shift+U upper-cases, Ctrl+A, Ctrl+Z ...); where a
// menu item shows the same key, the item must get it.
TEST_F(FrameWithWindows, EveryMenuKeyReachesItsItemFromTheEditor) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  TSqlEditor& editor = *window->Form()->txtQuery;
  editor.setFocus();
  QList<QKeySequence> keys;
  for (QAction* action : frame.findChildren<QAction*>()) keys.append(action->shortcuts());
  ASSERT_GT(keys.size(), 15);
  for (const QKeySequence& key : keys) {
    // What Qt asks the focused widget before a shortcut fires: accepting keeps the key.
    QKeyEvent ask(QEvent::ShortcutOverride, key[0].key(), key[0].keyboardModifiers());
    ask.ignore();
    QApplication::sendEvent(&editor, &ask);
    EXPECT_FALSE(ask.isAccepted()) << key.toString().toStdString();
  }

  // Undent Code on a selection that a case change would alter.
  editor.setText("\tselect a from t\n\twhere b like 'a%'");
  editor.selectAll();
  QTest::keyClick(&editor, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor.text(), "select a from t\nwhere b like 'a%'");
  // Indent Code back, and Comment Block: the menu's commands, one undo step each.
  QTest::keyClick(&editor, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor.text(), "\tselect a from t\n\twhere b like 'a%'");
  QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor.text(), "select a from t\nwhere b like 'a%'");
}

// Shift+Del, Ctrl+Ins and Shift+Ins cut, copy and paste as the desktop's other editors do: in
// the query window's editor, whose own keys give way to the frame's menu, and in the same editor
// in a window without that menu (the designer's, the export wizard's).
TEST_F(FrameWithWindows, TheOlderClipboardKeysCutCopyAndPasteInEveryEditor) {
  TMainForm frame({});
  TfrmWork* window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  TSqlEditor alone;
  alone.show();
  QClipboard* clipboard = QApplication::clipboard();
  for (TSqlEditor* editor : {window->Form()->txtQuery, &alone}) {
    QWidget* top = editor->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    editor->setFocus();
    const char* where = editor == &alone ? "editor without the menu" : "query window's editor";
    editor->setText("select 1 as a");
    editor->setSelection(0, 0, 0, 6);
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), "select") << where;
    EXPECT_EQ(editor->text(), " 1 as a") << where;
    editor->setCursorPosition(0, 7);
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), " 1 as aselect") << where;
    editor->setSelection(0, 1, 0, 2);
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "1") << where;
  }
}

TEST_F(FrameWithWindows, DeletingTheLastPageClosesItsWindowAfterOneQuestion) {
  TMainForm frame({});
  QPointer<TfrmWork> window = FirstWindow(frame);
  ASSERT_NE(window, nullptr);
  window->Form()->txtQuery->setText("select 'kept' as k");
  // No: nothing changes, the text included.
  host.QueueYesNo(false);
  QTest::mouseClick(window->Form()->btnClearQueries, Qt::LeftButton);
  EXPECT_EQ(window->Form()->txtQuery->text(), "select 'kept' as k");
  EXPECT_EQ(window->QuerySetCount(), 1);
  ASSERT_EQ(host.Questions().size(), 1u);
  EXPECT_EQ(host.Questions()[0].rfind("This is the last query page in the set", 0), 0u);

  // Yes: the window goes from the frame, after that one question.
  host.Clear();
  host.QueueYesNo(true);
  QTest::mouseClick(window->Form()->btnClearQueries, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(host.Questions().size(), 1u);
  EXPECT_FALSE(frame.MenuItem("&Save")->isEnabled());
}

TEST_F(FrameWithWindows, ClosingTheFrameWhileAScriptRunsWaitsForIt) {
  auto* frame = new TMainForm({});
  TfrmWork* window = FirstWindow(*frame);
  ASSERT_NE(window, nullptr);
  window->Form()->txtQuery->setText(
      "with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) "
      "select count(*) from c");
  frame->MenuItem("E&xecute")->trigger();
  const TDereviDB* connection = window->Connection();
  ASSERT_TRUE(TQryThread::IsRunning(*connection));
  host.QueueYesNo(true);  // "Are you sure ..."
  frame->close();
  EXPECT_FALSE(TQryThread::IsRunning(*connection));
  EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
  delete frame;
}

}  // namespace
