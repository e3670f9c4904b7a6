// The frame with real query windows: its query-window items run the active window's commands.
#include "Main.h"
#include "OdbcTestEnv.h"
#include "QueryWindowFixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class FrameWithWindows : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    // The frame's start-up looks at the desktop's ".sql" association: keep it in the test's folder.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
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
