// The broker's main dialog with real controls on the offscreen platform, on a program folder
// with a real job between two SQLite files: layout and job rows, the log list, the questions,
// the job menu, "Run Immediately", stopping while a job runs, and the program's start-up.
#include "BrokerFolderFixture.h"
#include "BrokerSingleInstance.h"
#include "CMorvelApp.h"
#include "CMorvelDlg.h"
#include "CMorvelDlgDecision.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace brokershell {
namespace {

using executortest::Engine;
using executortest::TestDatabase;
using namespace MorvelDecorate;

// Upper bound for every wait on a run or on the window's state; once it passes, qWaitFor returns
// false and the assert fails instead of the test hanging.
constexpr int kWaitMs = 30000;

// Handed to the dialog as its clock, so it reads the time itself through this function.
QDateTime Now() { return QDateTime::currentDateTime(); }

// Answers the next modal box or pop-up menu once it is open.
void WhenOpen(std::function<bool()> answer) {
  // Polls every 20 ms with a parentless timer. It must be started before the call that opens the
  // box or menu, because that call blocks in its own event loop and the timer fires inside it.
  auto* timer = new QTimer;
  // The timer is the connection's context, so the slot goes with it. The answer returns false
  // while nothing is open yet, which keeps the polling going.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
    // deleteLater rather than delete, because this runs inside the timer's own timeout signal.
    if (answer()) timer->deleteLater();
  });
  timer->start(20);
}

void AnswerQuestion(bool yes, QString* asked = nullptr) {
  WhenOpen([yes, asked] {
    // Any other modal widget, or none, casts to null and the poll waits for the next tick.
    auto* box = dynamic_cast<CMorvelDlgDecision*>(QApplication::activeModalWidget());
    if (!box) return false;
    // The question is read before the click, which closes the box.
    if (asked) *asked = box->Question().text();
    // A real click on the chosen button, so the answer goes through the box's own button handling.
    QTest::mouseClick(yes ? &box->YesButton() : &box->NoButton(), Qt::LeftButton);
    return true;
  });
}

void ChooseMenuItem(QString* offered) {
  WhenOpen([offered] {
    // The job menu opens as a pop-up, not as a modal widget.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    *offered = menu->actions().value(0)->text();
    // The first item is the one the job's state offers. Closing the menu lets the blocked
    // right-click call go on.
    menu->actions().value(0)->trigger();
    menu->close();
    return true;
  });
}

// Whether the cell's text is drawn in the colour (antialiased text has at least some pure pixels).
bool CellDrawnIn(CMorvelListCtrl& list, int row, int column, QColor color) {
  // visualRect is in viewport coordinates, so the same rectangle addresses the grabbed image. A
  // pixel matches when the red, green and blue differences sum to under 60: against blue
  // (0,0,255), a pixel (10,20,240) sums to 45 and matches.
  const QImage shot = list.viewport()->grab().toImage();
  const QRect cell = list.visualRect(list.model()->index(row, column));
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor pixel = shot.pixelColor(x, y);
      if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
              std::abs(pixel.blue() - color.blue()) < 60) {
        return true;
      }
    }
  }
  return false;
}

// Column 0 of each row, so the log list can be filtered and joined as text.
QStringList Lines(CMorvelListCtrl& list) {
  QStringList lines;
  for (int row = 0; row < list.GetItemCount(); ++row) lines << list.GetItemText(row, 0);
  return lines;
}

class BrokerWindow : public ::testing::Test {
 protected:
  // The 5 matches the five orders that the run tests later expect sent and archived.
  BrokerWindow() : source(Engine::Sqlite, "orders"), dest(Engine::Sqlite, "archive"), folder(source, dest, 5) {
    // An empty instance name, SHOW 0 and log level 3, as the tests below rely on.
    folder.WriteIni({QString(), 0, 3});
    // The first job is enabled and the second is not, which gives the rows Run and Stop.
    folder.WriteJobList(BrokerFolder::JobItem("Orders to archive", "3600", "0", true) +
                        BrokerFolder::JobItem("Nightly copy", "0", "14", false));
  }

  // Settings are read from the same folder. On a failed start, the log text is printed to show
  // why.
  std::unique_ptr<CMorvelDlg> Start() {
    auto dialog = std::make_unique<CMorvelDlg>(folder.Path(), ReadBrokerSettings(folder.Path()), Now);
    EXPECT_EQ(dialog->OnInitDialog(), CMorvelDlg::StartResult::Started) << folder.LogText().toStdString();
    return dialog;
  }

  TestDatabase source;
  TestDatabase dest;
  BrokerFolder folder;
};

TEST_F(BrokerWindow, ShowsEveryJobInItsStateOnTheLaidOutWindow) {
  auto dialog = Start();
  EXPECT_EQ(dialog->size(), QSize(700, 600));
  EXPECT_EQ(dialog->windowTitle(), "Morvel Broker");
  // No tray on this platform: the window stays shown though SHOW is 0.
  EXPECT_FALSE(dialog->HasTrayIcon());
  EXPECT_TRUE(dialog->isVisible());
  CMorvelListCtrl& jobs = dialog->JobList();
  ASSERT_EQ(jobs.GetItemCount(), 2);
  // The last column is empty because no job has run yet; after a run it holds the run's time.
  const QStringList first = {"1", "Run", "3600", "Orders to archive", ""};
  const QStringList second = {"2", "Stop", "14", "Nightly copy", ""};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(jobs.GetItemText(0, column), first[column]) << column;
    EXPECT_EQ(jobs.GetItemText(1, column), second[column]) << column;
  }
  // Column 2's image is 0 for the enabled job and 1 for the stopped one.
  EXPECT_EQ(jobs.GetItemImage(0, 2), 0);
  EXPECT_EQ(jobs.GetItemImage(1, 2), 1);
  // Gives the list time to paint before its viewport is grabbed.
  QTest::qWait(100);
  // Run is drawn in blue and Stop in red.
  EXPECT_TRUE(CellDrawnIn(jobs, 0, 1, Qt::blue));
  EXPECT_TRUE(CellDrawnIn(jobs, 1, 1, Qt::red));
  // The enabled job has a timer waiting. -1 means the disabled job has none.
  EXPECT_GT(dialog->Scheduler()->TimerDelayMs(1), 0);
  EXPECT_EQ(dialog->Scheduler()->TimerDelayMs(2), -1);
  EXPECT_TRUE(folder.LogText().contains("Morvel Broker Program Start"));
}

// The controls stand at fixed places: a window narrowed to 420x320 or 420x300 still holds each
// of them whole, none over another.
TEST_F(BrokerWindow, ANarrowedWindowStillHoldsEveryControl) {
  auto dialog = Start();
  // Both sizes are checked with the same rules.
  for (const QSize size : {QSize(420, 320), QSize(420, 300)}) {
    dialog->resize(size);
    QTest::qWait(50);
    const QRect client = dialog->contentsRect();
    std::vector<const QWidget*> controls;
    for (const QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Hidden widgets and separate windows are not part of the layout.
      if (!control->isVisible() || control->isWindow()) continue;
      const std::string name = control->metaObject()->className();
      // Each control is compared only with those before it, so each pair is checked once.
      EXPECT_TRUE(client.contains(control->geometry())) << name << " at " << size.width() << "x" << size.height();
      for (const QWidget* other : controls)
        EXPECT_FALSE(control->geometry().intersects(other->geometry())) << name << " covers " << other->metaObject()->className();
      controls.push_back(control);
    }
    EXPECT_EQ(controls.size(), 5u);  // the two lists, their captions and EXIT
  }
}

TEST_F(BrokerWindow, LogListTakesLevelsTwoAndThreeAndEmptiesItselfAfter200Lines) {
  auto dialog = Start();
  CMorvelListCtrl& log = dialog->LogList();
  // Clears the start-up lines so that only this test's lines are counted.
  log.DeleteAllItems();
  dialog->OnAddLog(4, "detail line");
  dialog->OnAddLog(5, "developer line");
  // Levels 4 and 5 never reach the list.
  EXPECT_EQ(log.GetItemCount(), 0);
  // Two threads log at once, as workers do.
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) dialog->OnAddLog(2, QStringLiteral("worker %1").arg(i));
  });
  for (int i = 0; i < 101; ++i) dialog->OnAddLog(3, QStringLiteral("window %1").arg(i));
  worker.join();
  EXPECT_EQ(log.GetItemCount(), 201);
  // The list holds 201 lines, more than 200, so this add empties it first and it ends with this
  // line alone.
  dialog->OnAddLog(3, "line 202");
  ASSERT_EQ(log.GetItemCount(), 1);
  EXPECT_TRUE(log.GetItemText(0, 0).endsWith("] line 202"));
  // Each list line starts with a millisecond timestamp in brackets.
  EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] line 202$)")
                  .match(log.GetItemText(0, 0))
                  .hasMatch());
  const QString written = folder.LogText();
  // In the file, the line carries its level in brackets instead.
  EXPECT_TRUE(written.contains("[3] line 202"));
  // The list's own clearing is a level 4 line, so it stays out of a file set to level 3.
  EXPECT_TRUE(written.contains("[4] Delete ALL Items") == false) << "level 4 is above the configured 3";
  EXPECT_FALSE(written.contains("developer line"));
  // A value's line end or right-to-left override shows escaped, as in the file.
  dialog->OnAddLog(2, QStringLiteral("value a\nb\u202Ec"));
  EXPECT_TRUE(log.GetItemText(1, 0).endsWith(QStringLiteral("] value a\\nb\\u202Ec"))) << log.GetItemText(1, 0).toStdString();
  EXPECT_TRUE(folder.LogText().contains(QStringLiteral("[2] value a\\nb\\u202Ec")));
}

// A log folder that is a file: the list says once that the log is lost, and once that it is
// written again when the folder can be made.
TEST_F(BrokerWindow, TheLogListSaysOnceThatTheLogIsLostAndOnceThatItIsBack) {
  // A plain file with the log folder's name, so the folder cannot be made.
  const QString logFolder = folder.Path() + "/Log";
  QFile blocker(logFolder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto dialog = Start();
  // Three failed writes give a single notice in the list.
  for (int i = 0; i < 3; ++i) dialog->OnAddLog(2, QStringLiteral("lost %1").arg(i));
  const QString lost = "The log cannot be written (" + logFolder + "/";
  EXPECT_EQ(Lines(dialog->LogList()).filter(lost).size(), 1) << Lines(dialog->LogList()).join('\n').toStdString();
  // The notice ends with the system's reason.
  EXPECT_TRUE(Lines(dialog->LogList()).filter(lost).value(0).endsWith(": Not a directory): its lines are lost until it can"));

  // Removing the file lets the folder be made on the next line.
  ASSERT_TRUE(QFile::remove(logFolder));
  dialog->OnAddLog(2, "written");
  dialog->OnAddLog(2, "written too");
  // A single notice that the log is back, ending with the count of lost lines.
  const QStringList back = Lines(dialog->LogList()).filter("The log can be written again (" + logFolder + "/");
  ASSERT_EQ(back.size(), 1) << Lines(dialog->LogList()).join('\n').toStdString();
  EXPECT_TRUE(QRegularExpression(R"(\): \d+ lines were lost$)").match(back[0]).hasMatch()) << back[0].toStdString();
  // The file itself also records how many lines could not be written.
  EXPECT_TRUE(folder.LogText().contains("lines could not be written before this one (Not a directory)"))
      << folder.LogText().toStdString();
  EXPECT_TRUE(folder.LogText().contains("[2] written too"));
}

TEST_F(BrokerWindow, DoubleClickAsksThenStopsOrRunsTheJob) {
  auto dialog = Start();
  // The row clicked, the answer given, the question expected and whether the job is enabled after
  // the answer.
  struct Case {
    int row;
    bool answer;
    const char* question;
    bool enabledAfter;
  };
  // Row 0 starts enabled: No leaves it running and Yes stops it. Row 1 starts stopped, and Yes
  // runs it. The question follows the job's state.
  const Case cases[] = {
      {0, false, "You choose the job you want to stop?", true},
      {0, true, "You choose the job you want to stop?", false},
      {1, true, "Select the job you want to run?", true},
  };
  CMorvelListCtrl& jobs = dialog->JobList();
  for (const Case& c : cases) {
    QString asked;
    // Set up before the double-click, which blocks until the modal question is answered.
    AnswerQuestion(c.answer, &asked);
    // The centre of the job-name cell.
    const QRect cell = jobs.visualRect(jobs.model()->index(c.row, 3));
    QTest::mouseDClick(jobs.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(asked, QString::fromUtf8(c.question));
    // Job numbers start at 1 where rows start at 0.
    EXPECT_EQ(bool(dialog->Configuration().Job(c.row + 1)->enabled), c.enabledAfter) << c.row << c.answer;
    EXPECT_EQ(jobs.GetItemText(c.row, 1), c.enabledAfter ? "Run" : "Stop");
    // A timer delay of 0 or more shows that the job's timer runs.
    EXPECT_EQ(dialog->Scheduler()->TimerDelayMs(c.row + 1) >= 0, c.enabledAfter);
  }
  // A row without a job.
  EXPECT_EQ(dialog->OnListCtrlNMDblclk(-1, 0), -1);
  // Row 2 is past the last of the two rows.
  EXPECT_EQ(dialog->OnListCtrlNMRclk(2, 0), -1);
  const QString written = folder.LogText();
  // These failures are written to the file at level 2.
  EXPECT_TRUE(written.contains("[2] OnListCtrlNMDblclk : POSITION Fail"));
  EXPECT_TRUE(written.contains("[2] OnListCtrlNMRclk : POSITION Fail"));
  // They do not appear in the list.
  EXPECT_FALSE(Lines(dialog->LogList()).join('\n').contains("POSITION Fail"));
}

TEST_F(BrokerWindow, RightClickOffersWhatTheJobsStateAllows) {
  auto dialog = Start();
  CMorvelListCtrl& jobs = dialog->JobList();
  using Item = CMorvelDlg::JobMenuItem;
  // A single row is selected.
  jobs.SetCurSel(0);
  // An enabled job offers Run Immediately, and a stopped one offers Execute only once.
  EXPECT_EQ(dialog->JobMenuFor(0), Item::RunImmediately);
  jobs.SetCurSel(1);
  EXPECT_EQ(dialog->JobMenuFor(1), Item::ExecuteOnce);
  // Adds row 0, so two rows are selected.
  jobs.selectionModel()->select(jobs.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(dialog->JobMenuFor(0), Item::None) << "several rows selected";
  jobs.SetCurSel(1);
  // A run-once is now pending for job 2.
  ASSERT_TRUE(dialog->Scheduler()->ExecuteOnce(2));
  EXPECT_EQ(dialog->JobMenuFor(1), Item::None) << "a run-once is pending";
}

TEST_F(BrokerWindow, RunImmediatelyFromTheMenuMovesTheRowsAndShowsTheRun) {
  auto dialog = Start();
  dialog->JobList().SetCurSel(0);
  QString offered;
  // Set up before the right-click, which blocks while the menu is open.
  ChooseMenuItem(&offered);
  EXPECT_EQ(dialog->OnListCtrlNMRclk(0, 1), 1);
  EXPECT_EQ(offered, "Run Immediately");
  // The run's time in column 4 shows that the run has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->JobList().GetItemText(0, 4).isEmpty(); }, kWaitMs));
  EXPECT_EQ(folder.SentOrders(), 5);
  EXPECT_EQ(folder.ArchivedOrders(), 5);
  // The run's time is shown in the form yyyy/MM/dd HH:mm:ss.
  EXPECT_TRUE(QDateTime::fromString(dialog->JobList().GetItemText(0, 4), "yyyy/MM/dd HH:mm:ss").isValid());
  const QString lines = Lines(dialog->LogList()).join('\n');
  EXPECT_TRUE(lines.contains("] No. 1 Job Start"));
  EXPECT_TRUE(lines.contains("] No. 1 Job End"));
}

TEST_F(BrokerWindow, ExecuteOnlyOnceRunsAtTheTickAndStopsTheJob) {
  // A single stopped job with interval 1.
  folder.WriteJobList(BrokerFolder::JobItem("Once", "1", "0", false));
  auto dialog = Start();
  dialog->JobList().SetCurSel(0);
  QString offered;
  ChooseMenuItem(&offered);
  dialog->OnListCtrlNMRclk(0, 0);
  EXPECT_EQ(offered, "Execute only once");
  // The pending run shows as Run until its tick comes.
  EXPECT_EQ(dialog->JobList().GetItemText(0, 1), "Run");
  // After its one run, the job is stopped again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->JobList().GetItemText(0, 1) == "Stop"; }, kWaitMs));
  EXPECT_EQ(folder.SentOrders(), 5);
  // The stopped job has no timer left.
  EXPECT_EQ(dialog->Scheduler()->TimerDelayMs(1), -1);
}

TEST_F(BrokerWindow, OnlyExitWithYesEndsTheProgram) {
  auto dialog = Start();
  bool ended = false;
  dialog->onDestroyed = [&] { ended = true; };
  // Neither Escape nor Return closes the window.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible());
  // The frame's close button and Cancel only put the window away (minimised: there is no tray).
  dialog->close();
  EXPECT_TRUE(dialog->isMinimized());
  EXPECT_FALSE(ended);
  // Brings the window back, as a second start does.
  dialog->OnActivateInstance();
  EXPECT_FALSE(dialog->isMinimized());
  QString asked;
  // No keeps the broker running.
  AnswerQuestion(false, &asked);
  QTest::mouseClick(&dialog->ExitButton(), Qt::LeftButton);
  EXPECT_EQ(asked, "Are you sure you want to exit Morvel Broker?");
  EXPECT_FALSE(ended);
  // Yes ends it: the window is destroyed and hidden.
  AnswerQuestion(true);
  QTest::mouseClick(&dialog->ExitButton(), Qt::LeftButton);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(dialog->isVisible());
  // No worker is left to signal.
  EXPECT_FALSE(dialog->Scheduler()->SignalJob(1)) << "workers ended";
}

TEST_F(BrokerWindow, TheWindowsContextMenuOpensTheAboutBox) {
  auto dialog = Start();
  // The window's right-click menu is built from its actions.
  EXPECT_EQ(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(dialog->actions().contains(&dialog->AboutAction()));
  EXPECT_EQ(dialog->AboutAction().text(), "&About Morvel...");
  // Right-clicks on the job list go to the job menu instead.
  EXPECT_EQ(dialog->JobList().contextMenuPolicy(), Qt::PreventContextMenu) << "the job list keeps its own menu";
  QString title;
  QString text;
  int width = 0, titleRoom = 0;
  WhenOpen([&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) return false;
    title = box->windowTitle();
    if (auto* version = box->findChild<QLabel*>("versionLabel")) text = version->text();
    // The whole title in a bold font, and a title bar's icon and three buttons beside it.
    QFont bold = box->font();
    bold.setBold(true);
    width = box->width();
    // The required width is the bold title plus four title-bar heights. With a 100 px title and 20
    // px bars, the box must be at least 180 px wide.
    titleRoom = QFontMetrics(bold).horizontalAdvance(title) + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    box->accept();
    return true;
  });
  // Opens the modal About box, which the poll above reads and accepts.
  dialog->AboutAction().trigger();
  EXPECT_EQ(title, "About Morvel");
  EXPECT_EQ(text, "Morvel, Version 1.0");
  EXPECT_GE(width, titleRoom);
}

// The tray menu's "Exit" ends the broker only once the menu's event (and the tray icon's, which
// opened the menu) has been left: ending inside it freed the tray icon under its own handler.
TEST_F(BrokerWindow, TrayExitEndsTheBrokerAfterTheMenusEvent) {
  auto dialog = Start();
  int ended = 0;
  dialog->onDestroyed = [&] { ++ended; };
  // Exit is the menu's last item.
  QAction* exit = dialog->TrayMenu().actions().last();
  ASSERT_EQ(exit->text(), "Exit");
  dialog->TrayMenu().popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog->TrayMenu()));
  // With no item chosen yet, Up lands on the last item, as the assert checks.
  QTest::keyClick(&dialog->TrayMenu(), Qt::Key_Up);
  ASSERT_EQ(dialog->TrayMenu().activeAction(), exit);
  QTest::keyClick(&dialog->TrayMenu(), Qt::Key_Return);
  // Returning from the key event has not ended the broker yet.
  EXPECT_EQ(ended, 0) << "ended inside the menu's event";
  EXPECT_TRUE(dialog->isVisible());
  // The end comes later, from the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, kWaitMs));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->Scheduler()->SignalJob(1)) << "workers ended";
}

TEST(BrokerStart, AMissingListShowsTheBoxBeforeAnyLogLineAndFails) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 1);
  folder.WriteIni({QString(), 1, 5});
  folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true));
  // The INI is written, but the job list it names is gone.
  folder.RemoveJobList();
  QString shown;
  WhenOpen([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    shown = box->text();
    box->accept();
    return true;
  });
  // Shown forces the box even on the offscreen platform.
  CMorvelApp app(folder.Path(), CMorvelApp::StartupBox::Shown);
  // A failed start returns -1.
  EXPECT_EQ(app.InitInstance(), -1);
  // The box's lines are broken with \r\n.
  EXPECT_EQ(shown, " XML Load File \r\n" + folder.Path() + "/Morvel Joblist.xml\r\n\r\n Program Exit");
  // The box comes before any line is logged, so the file stays empty.
  EXPECT_EQ(folder.LogText(), "");
}

// The box says why, with the window put away behind it.
TEST(BrokerStart, ALoadThatFailsShowsWhyInABox) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 1);
  folder.WriteIni({QString(), 1, 2});
  // A job item whose source cannot be read.
  folder.WriteJobList("  <job_item job_name=\"broken\" interval=\"60\"><destination/></job_item>\n");
  QString shown;
  bool windowShown = true;
  CMorvelApp app(folder.Path(), CMorvelApp::StartupBox::Shown);
  WhenOpen([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    shown = box->text();
    // Records whether the main window was visible while the box was open.
    windowShown = app.MainWindow()->isVisible();
    box->accept();
    return true;
  });
  EXPECT_EQ(app.InitInstance(), -1);
  EXPECT_EQ(shown, " The configuration did not load: \r\nsource xml structure Fail\r\n\r\n Program Exit");
  EXPECT_FALSE(windowShown);
  // The reason is logged at level 2 as well as shown.
  EXPECT_TRUE(folder.LogText().contains("[2] source xml structure Fail")) << folder.LogText().toStdString();
}

// A service manager's SIGTERM closes the box of a failed start; the start fails as with OK.
TEST(BrokerStart, TerminatingClosesTheStartupBox) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 1);
  folder.WriteIni({QString(), 1, 2});
  folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true));
  folder.RemoveJobList();
  CMorvelApp app(folder.Path(), CMorvelApp::StartupBox::Shown);
  bool boxWasOpen = false;
  WhenOpen([&] {
    // Terminating closes the box in place of OK.
    boxWasOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    if (boxWasOpen) app.Terminate();
    return boxWasOpen;
  });
  // The start still fails, as it does after OK.
  EXPECT_EQ(app.InitInstance(), -1);
  EXPECT_TRUE(boxWasOpen);
}

// Offscreen, as a service runs, nobody could answer the box: the start fails without one.
TEST(BrokerStart, WithoutAScreenAFailedStartShowsNoBox) {
  // The offscreen platform gives no start-up box.
  ASSERT_EQ(CMorvelApp::StartupBoxForPlatform(), CMorvelApp::StartupBox::NotShown);
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 1);
  folder.WriteIni({QString(), 1, 2});
  folder.WriteJobList(BrokerFolder::JobItem("Orders", "60", "0", true));
  folder.RemoveJobList();
  // A box shown all the same would wait here: it is closed, and the test fails.
  bool boxOpened = false;
  // A single shot on the stack: after 2 s, any modal widget is closed and recorded.
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      boxOpened = true;
      box->close();
    }
  });
  closer.start(2000);
  // No box mode is given, unlike the tests above.
  CMorvelApp app(folder.Path());
  EXPECT_EQ(app.InitInstance(), -1);
  EXPECT_FALSE(boxOpened);
}

TEST(BrokerStart, ASecondStartOfTheSameNameShowsTheFirstAndEnds) {
  TestDatabase source(Engine::Sqlite, "orders");
  TestDatabase dest(Engine::Sqlite, "archive");
  BrokerFolder folder(source, dest, 1);
  // The process ID keeps the name apart from that of any other test process.
  const QString name = QStringLiteral("broker test %1").arg(QCoreApplication::applicationPid());
  folder.WriteIni({name, 0, 2});
  folder.WriteJobList(BrokerFolder::JobItem("Orders", "3600", "0", false));
  CMorvelApp first(folder.Path());
  // nullopt means the start succeeded and the program keeps running.
  ASSERT_EQ(first.InitInstance(), std::nullopt);
  // Closing only minimises the window.
  first.MainWindow()->close();
  ASSERT_TRUE(first.MainWindow()->isMinimized());

  CMorvelApp second(folder.Path());
  // The second start ends with 0 and makes no window.
  EXPECT_EQ(second.InitInstance(), 0);
  EXPECT_EQ(second.MainWindow(), nullptr);
  // The second start brings the first window back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !first.MainWindow()->isMinimized(); }, kWaitMs));

  // Once the first has ended, the name is free again.
  first.ExitInstance(0);
  // Once the first start has ended, the name can be claimed again.
  CMorvelApp third(folder.Path());
  EXPECT_EQ(third.InitInstance(), std::nullopt);
}

TEST(BrokerStart, WithoutANameInstancesRunSideBySide) {
  int activated = 0;
  // With an empty name, both starts claim and neither one activates the other.
  BrokerSingleInstance first(QString(), QDir::tempPath(), [&] { ++activated; });
  BrokerSingleInstance second(QString(), QDir::tempPath(), [&] { ++activated; });
  EXPECT_TRUE(first.Claim());
  EXPECT_TRUE(second.Claim());
  EXPECT_EQ(activated, 0);
}

}  // namespace
}  // namespace brokershell
