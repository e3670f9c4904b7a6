// The frame window: menus, query windows, recent files, geometry, result mode, the start-up
// timer with its batch tasks and the usage box.
#include "About.h"
#include "BatchTestSupport.h"
#include "CmdLineOpt.h"
#include "Debug.h"
#include "Glob.h"
#include "Main.h"
#include "OdbcTestEnv.h"
#include "ScriptedHost.h"
#include "WorkTools.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using batchtest::TRecordingWindow;

QStringList Captions(const QList<QAction*>& actions) {
  QStringList captions;
  for (QAction* action : actions)
    if (!action->isSeparator() && action->isVisible()) captions << action->text();
  return captions;
}

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenSettingsKey(std::make_unique<QSettings>(
        QString::fromStdString(testenv::newTempPath(".ini")), QSettings::IniFormat));
    StartupFile.clear();
    TMainForm::SetQueryWindowFactory(nullptr);
    // Fresh desktop folders: each frame finds no ".sql" association and takes it without asking.
    const std::string desktop = testenv::newTempPath("-xdg");
    setenv("XDG_DATA_HOME", (desktop + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (desktop + "/config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (desktop + "/system").c_str(), 1);
  }
  void TearDown() override { TMainForm::SetQueryWindowFactory(nullptr); }

  // A query window stand-in that, like the real one, takes StartupFile as it is first shown.
  static void RegisterQueryWindows() {
    TMainForm::SetQueryWindowFactory([](TMainForm&) {
      auto* window = new QWidget;
      if (!StartupFile.empty()) window->setWindowTitle(QString::fromStdString("Query - " + StartupFile));
      return window;
    });
  }

  ScriptedHost host;
};

TEST_F(MainForm, MenusComeInTheirOrderAndItemsOfLaterWindowsStayDisabled) {
  TMainForm frame({});
  EXPECT_EQ(frame.windowTitle(), "Sabrel");
  EXPECT_EQ(Captions(frame.menuBar()->actions()),
            (QStringList{"&File", "&Edit", "&View", "&Query", "&Window", "&Help"}));
  const QList<QAction*> menus = frame.menuBar()->actions();
  EXPECT_EQ(Captions(menus[0]->menu()->actions()),
            (QStringList{"&New", "&Open...", "&Save", "Save &As...", "&Close", "&Print",
                         "P&rint Setup...", "Recen&t Files", "E&xit"}));
  EXPECT_EQ(Captions(menus[1]->menu()->actions()),
            (QStringList{"&Undo", "Cu&t", "&Copy", "&Paste", "&Select All", "Comment &Block",
                         "Uncomment Block", "Indent Code", "Undent Code", "&Find ...",
                         "&Search Again", "&Replace", "&Options...", "Syntax Highlighting..."}));
  EXPECT_EQ(Captions(menus[2]->menu()->actions()),
            (QStringList{"Quer&y", "&Results", "&Catalog", "SQL &Wizard", "New Table Wizard",
                         "&Query History"}));
  EXPECT_EQ(Captions(menus[3]->menu()->actions()),
            (QStringList{"E&xecute", "&Cancel", "&New Query", "Display Result In &Text",
                         "Display Result In &Grid", "&Export", "&Publish as HTML"}));
  EXPECT_EQ(Captions(menus[4]->menu()->actions()),
            (QStringList{"&Tile", "&Cascade", "&Arrange All"}));
  EXPECT_EQ(Captions(menus[5]->menu()->actions()), (QStringList{"&About..."}));
  EXPECT_EQ(frame.MenuItem("E&xecute")->shortcut(), QKeySequence("Alt+X"));
  EXPECT_EQ(frame.MenuItem("Uncomment Block")->shortcut(), QKeySequence("Shift+Ctrl+B"));

  for (const char* enabled : {"P&rint Setup...", "E&xit", "Display Result In &Text", "&Options..."})
    EXPECT_TRUE(frame.MenuItem(enabled)->isEnabled()) << enabled;
  // No query window can be made yet, and the items that act on one are off; so are the items
  // of the about form until it exists.
  for (const char* disabled : {"&New", "&Open...", "&Close", "&Tile", "&Save", "E&xecute",
                               "Syntax Highlighting...", "&About..."})
    EXPECT_FALSE(frame.MenuItem(disabled)->isEnabled()) << disabled;
  TfrmAbout about(&frame);
  frame.UpdateMenuItems();
  EXPECT_TRUE(frame.MenuItem("Syntax Highlighting...")->isEnabled());
  EXPECT_TRUE(frame.MenuItem("&About...")->isEnabled());
}

TEST_F(MainForm, QueryWindowsEnableTheWindowItems) {
  RegisterQueryWindows();
  TMainForm frame({});
  frame.show();
  ASSERT_TRUE(frame.MenuItem("&New")->isEnabled());
  frame.MenuItem("&New")->trigger();
  frame.MenuItem("&New")->trigger();
  const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->widget()->windowTitle(), "Query - Untitled 1");
  EXPECT_EQ(windows[1]->widget()->windowTitle(), "Query - Untitled 2");
  for (const char* enabled : {"&Close", "&Tile", "&Cascade", "&Arrange All", "E&xecute", "&Cancel",
                              "&New Query", "Quer&y", "&Results", "&Catalog", "&Save",
                              "Save &As...", "&Undo", "&Find ...", "&Replace", "&Query History"})
    EXPECT_TRUE(frame.MenuItem(enabled)->isEnabled()) << enabled;
  // The items of tools that other units bring stay off until the tool is part of the program.
  for (const char* tool : {"&Export", "SQL &Wizard", "New Table Wizard"})
    EXPECT_FALSE(frame.MenuItem(tool)->isEnabled()) << tool;
  WorkTools().Export = [](TfrmWork&, const std::string&) {};
  frame.UpdateMenuItems();
  EXPECT_TRUE(frame.MenuItem("&Export")->isEnabled());
  WorkTools().Export = nullptr;

  // A queued file is taken by the new window, which keeps its own caption.
  StartupFile = "/tmp/queued.sql";
  frame.NewQueryWindow("ignored");
  EXPECT_TRUE(StartupFile.empty());
  EXPECT_EQ(frame.MdiArea()->subWindowList().back()->widget()->windowTitle(),
            "Query - /tmp/queued.sql");

  // "Close" closes the active window; the last one closed turns the items off again.
  for (int left = 3; left > 0; --left) {
    ASSERT_EQ(frame.MdiArea()->subWindowList().size(), left);
    frame.MdiArea()->setActiveSubWindow(frame.MdiArea()->subWindowList().front());
    frame.MenuItem("&Close")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
  EXPECT_FALSE(frame.MenuItem("&Close")->isEnabled());
}

TEST_F(MainForm, RecentFilesMenuFollowsTheStoredList) {
  WriteSetting("RecentFile1", "/w/a.sql");
  WriteSetting("RecentFile2", "/w/b.sql");
  WriteSetting("RecentFile3", "/w/a.sql");
  WriteSetting("RecentFile4", "/w/C&D.sql");
  RegisterQueryWindows();
  TMainForm frame({});
  QMenu* recent = frame.MenuItem("Recen&t Files")->menu();
  EXPECT_TRUE(frame.MenuItem("Recen&t Files")->isEnabled());
  EXPECT_EQ(Captions(recent->actions()), (QStringList{"/w/a.sql", "/w/b.sql", "/w/C&&D.sql"}));

  frame.AddRecentFile("/w/b.sql");
  EXPECT_EQ(Captions(recent->actions()), (QStringList{"/w/b.sql", "/w/a.sql", "/w/C&&D.sql"}));
  EXPECT_EQ(ReadSetting("RecentFile1", ""), "/w/b.sql");
  EXPECT_EQ(ReadSetting("RecentFile2", ""), "/w/a.sql");
  // Slot 3 was hidden, so its stored value stays as it was.
  EXPECT_EQ(ReadSetting("RecentFile3", ""), "/w/a.sql");
  EXPECT_EQ(ReadSetting("RecentFile4", ""), "/w/C&D.sql");

  // Opening an entry opens its file in a new window and takes it off the menu, not the store.
  recent->actions()[1]->trigger();
  ASSERT_EQ(frame.MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(frame.MdiArea()->subWindowList()[0]->widget()->windowTitle(), "Query - /w/a.sql");
  EXPECT_TRUE(StartupFile.empty());
  EXPECT_EQ(Captions(recent->actions()), (QStringList{"/w/b.sql", "/w/C&&D.sql"}));
  EXPECT_EQ(ReadSetting("RecentFile2", ""), "/w/a.sql");
}

TEST_F(MainForm, FirstFrameTakesMostOfTheScreenCentred) {
  TMainForm frame({});
  const QRect available = frame.screen()->availableGeometry();
  EXPECT_NEAR(frame.width(), available.width() * 0.8, 1);
  EXPECT_NEAR(frame.height(), available.height() * 0.8, 1);
  EXPECT_NEAR(frame.x() + frame.width() / 2, available.center().x(), 1);
  EXPECT_NEAR(frame.y() + frame.height() / 2, available.center().y(), 1);
}

TEST(StartGeometry, StoredValuesWinAndTheRestIsCentredAtFourFifths) {
  struct Case {
    QRect available;
    int width, height, left, top;
    QRect expected;
  };
  const QRect hd(0, 0, 1920, 1080), offset(1920, 40, 1000, 800);
  for (const Case& c : {Case{hd, 0, 0, 0, 0, QRect(192, 108, 1536, 864)},
                        Case{offset, 0, 0, 0, 0, QRect(2020, 120, 800, 640)},
                        Case{hd, 700, 500, 30, 20, QRect(30, 20, 700, 500)},
                        Case{hd, 700, 500, 0, 0, QRect(610, 290, 700, 500)},
                        Case{hd, 700, 0, 30, 0, QRect(30, 108, 700, 864)}}) {
    EXPECT_EQ(TMainForm::StartGeometry(c.available, c.width, c.height, c.left, c.top), c.expected);
  }
}

TEST_F(MainForm, GeometryIsStoredAndRestored) {
  WriteSetting("LastWidth", "640");
  WriteSetting("LastHeight", "480");
  WriteSetting("LastLeft", "30");
  WriteSetting("LastTop", "not a number");
  {
    TMainForm frame({});
    EXPECT_EQ(frame.width(), 640);
    EXPECT_EQ(frame.height(), 480);
    EXPECT_EQ(frame.x(), 30);
    frame.resize(700, 500);
    frame.close();
  }
  EXPECT_EQ(ReadSetting("LastMax", ""), "0");
  EXPECT_EQ(ReadSetting("LastWidth", ""), "700");
  EXPECT_EQ(ReadSetting("LastHeight", ""), "500");

  WriteSetting("LastMax", "1");
  {
    TMainForm frame({});
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
    frame.show();
    frame.close();
  }
  // A maximized frame stores only that; the older size stays for the restored state.
  EXPECT_EQ(ReadSetting("LastMax", ""), "1");
  EXPECT_EQ(ReadSetting("LastWidth", ""), "700");
}

TEST_F(MainForm, ResultModeItemsSwitchTheSetting) {
  WriteSetting("ResultInGrid", "1");
  TMainForm frame({});
  EXPECT_TRUE(frame.MenuItem("Display Result In &Grid")->isChecked());
  EXPECT_FALSE(frame.MenuItem("Display Result In &Text")->isChecked());
  frame.MenuItem("Display Result In &Text")->trigger();
  EXPECT_FALSE(ResultInGrid);
  EXPECT_EQ(ReadSetting("ResultInGrid", ""), "0");
  EXPECT_FALSE(frame.MenuItem("Display Result In &Grid")->isChecked());
  frame.MenuItem("Display Result In &Grid")->trigger();
  EXPECT_TRUE(ResultInGrid);
  EXPECT_EQ(ReadSetting("ResultInGrid", ""), "1");
}

TEST_F(MainForm, StartTimerShowsTheUsageAndOpensTheFirstWindow) {
  RegisterQueryWindows();
  TMainForm frame({"-?"});
  EXPECT_TRUE(frame.CmdLineOpt().ShowUsage);
  ASSERT_TRUE(TRecordingWindow::ServeUntil(
      [&] { return !frame.MdiArea()->subWindowList().isEmpty(); }, 10));
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].kind, MessageKind::Information);
  EXPECT_EQ(host.Boxes()[0].text, UsageText());
  EXPECT_EQ(frame.ExitCode(), 0);
}

TEST_F(MainForm, AutoCloseEndsAfterTheBatchTasksWithTheirOutcome) {
  const std::string output = testenv::newTempPath(".txt");
  TMainForm frame({"-a", "-?", "-x/no/such/template.sxt", "-o" + output});
  EXPECT_FALSE(frame.isVisible());
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return frame.ExitCode() != 0; }, 10));
  EXPECT_EQ(batchtest::ReadFile(output), "Sabrel export template file not found\r\n");
  EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainForm, DebugSwitchOpensTheDebugLog) {
  const std::string folder = testenv::newTempPath("-cwd");
  std::filesystem::create_directories(folder);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    TMainForm frame({"-g", "start.sql"});
    EXPECT_TRUE(DebugMode);
    EXPECT_EQ(frame.windowTitle(), "Sabrel; DEBUG MODE");
    EXPECT_EQ(StartupFile, folder + "/start.sql");
    WriteDebugLog("a line");
    frame.close();
  }
  std::filesystem::current_path(previous);
  EXPECT_NE(batchtest::ReadFile(folder + "/debug.log").find("; a line\r\n"), std::string::npos);
  DebugMode = false;
  StartupFile.clear();
}

TEST_F(MainForm, DoubleClickOnTheClientAreaOpensTheTemplateViewerOnlyInDebugMode) {
  TMainForm frame({});
  frame.show();
  QWidget* clientArea = frame.MdiArea()->viewport();
  const QPointF at(clientArea->width() / 2.0, clientArea->height() / 2.0);
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    DebugMode = debug;
    QMouseEvent click(QEvent::MouseButtonDblClick, at, clientArea->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(clientArea, &click);
    auto* viewer = frame.findChild<TfrmDebug*>();
    ASSERT_EQ(viewer != nullptr, debug);
    if (!viewer) continue;
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isModal());
    EXPECT_EQ(viewer->windowTitle(), "Debug Window");
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.findChild<TfrmDebug*>(), nullptr);
  }
  DebugMode = false;
}

TEST_F(MainForm, RegistersItselfForSqlFilesWhenNothingElseIs) {
  TMainForm frame({});
  EXPECT_EQ(GetFileAssociation("sql"), QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace
