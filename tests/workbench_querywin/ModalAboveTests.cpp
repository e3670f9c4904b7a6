// Every dialog and box the query window opens comes up above each of the program's stay-on-top
// windows (command history, find and replace, grid search) and takes the focus: one that opened
// below them would take every click while the user cannot reach it.
#include "Find_Rep.h"
#include "GridSrch.h"
#include "OdbcTestEnv.h"
#include "PConfig.h"
#include "Params.h"
#include "QueryWindowFixture.h"
#include "WhenModalOpens.h"
#include "cmdHist.h"

#include <QWindow>

#include <functional>

namespace {

class ModalOverStayOnTop : public QueryWindowFixture {
 protected:
  void SetUp() override {
    QueryWindowFixture::SetUp();
    dsn = "qw_modal_" + std::to_string(::getpid());
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    findReplace = std::make_unique<TfrmFindRep>();
    gridSearch = std::make_unique<TfrmGridSearch>();
  }
  void TearDown() override {
    findReplace.reset();
    gridSearch.reset();
    QueryWindowFixture::TearDown();
  }

  std::string dsn;
  std::unique_ptr<TfrmFindRep> findReplace;
  std::unique_ptr<TfrmGridSearch> gridSearch;
};

struct Seen {
  bool opened = false;
  bool active = false;
  bool modalOnTop = false;       // the dialog is in the stay-on-top layer ...
  bool windowSystemKnows = false;  // ... as the window system was told
  bool otherStillShown = false;
  QWidget* parent = nullptr;
};

TEST_F(ModalOverStayOnTop, EveryDialogAndBoxOpensAboveAndIsActive) {
  ResultInGrid = true;
  TfrmWork* window = OpenWindow(dsn);
  Run(*window, "select 1 as a");  // a history entry

  struct StayOnTop {
    const char* name;
    std::function<QWidget*()> show;
  };
  const StayOnTop stayOnTop[] = {
      {"Command History", [&]() -> QWidget* {
         window->ShowHistory();
         return window->HistoryWindow();
       }},
      {"Find/Replace", [&]() -> QWidget* {
         window->ViewQueryItemClick();
         window->ReplaceText();
         return findReplace.get();
       }},
      {"Grid Search", [&]() -> QWidget* {
         Run(*window, "select 1 as a");  // the parameter dialog's run cleared the grids
         window->ViewResultsItemClick();
         window->GridSearch();
         return gridSearch.get();
       }},
  };
  struct Opener {
    const char* name;
    std::function<void()> open;  // returns once the dialog is closed
    QWidget* parent;             // the box's parent; null: not checked
  };
  LoginRequest login;
  login.dsn = dsn;
  const Opener openers[] = {
      {"parameter dialog", [&] { window->ExecuteQuery("select ::p as p"); }, nullptr},
      {"box of the window", [&] { qtHost.ShowMessage(MessageKind::Information, "Information", "text", window); }, window},
      {"error box", [&] { qtHost.ShowMessage(MessageKind::Error, "Error", "text", nullptr); }, nullptr},
      {"question", [&] { qtHost.AskYesNo("Do you wish to continue?"); }, nullptr},
      {"file picker", [&] { qtHost.SelectOpenFile("SQL Files|*.sql"); }, nullptr},
      {"login", [&] { qtHost.Login(login); }, nullptr},
      {"options", [&] { TfrmConfig(window).exec(); }, nullptr},
  };

  for (const StayOnTop& top : stayOnTop) {
    QWidget* other = top.show();
    ASSERT_NE(other, nullptr) << top.name;
    ASSERT_TRUE(other->isVisible()) << top.name;
    ASSERT_TRUE(other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << top.name;
    for (const Opener& opener : openers) {
      SCOPED_TRACE(std::string(opener.name) + " over " + top.name);
      other->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(other));
      Seen seen;
      bool done = false;
      auto poll = WhenModalOpens<QWidget>(
          [&](QWidget& dialog) {
            seen.opened = true;
            seen.active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000);
            seen.modalOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.windowSystemKnows =
                dialog.windowHandle() && dialog.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            seen.otherStillShown = other->isVisible();
            seen.parent = dialog.parentWidget();
          },
          done);
      opener.open();
      ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
      EXPECT_TRUE(seen.opened);
      EXPECT_TRUE(seen.active);
      EXPECT_TRUE(seen.modalOnTop);
      EXPECT_TRUE(seen.windowSystemKnows);
      EXPECT_TRUE(seen.otherStillShown);
      if (opener.parent) {
        EXPECT_EQ(seen.parent, opener.parent->window());
      }
    }
    other->hide();
  }

  // With no stay-on-top window shown a dialog stays in the normal layer.
  Seen seen;
  bool done = false;
  auto poll = WhenModalOpens<QWidget>(
      [&](QWidget& dialog) { seen.modalOnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }, done);
  window->ExecuteQuery("select ::p as p");
  ASSERT_TRUE(done);
  EXPECT_FALSE(seen.modalOnTop);
}

// A box asked for without an owner belongs to the window the user works in, also when the window
// system has not yet given the focus back after the box before it.
TEST_F(ModalOverStayOnTop, BoxWithoutOwnerBelongsToTheWindowLastActive) {
  TfrmWork* window = OpenWindow(dsn);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QApplication::setActiveWindow(nullptr);
  QWidget* parent = nullptr;
  bool done = false;
  auto poll = WhenModalOpens<QWidget>([&](QWidget& dialog) { parent = dialog.parentWidget(); }, done);
  qtHost.ShowMessage(MessageKind::Information, "Information", "text", nullptr);
  ASSERT_TRUE(done);
  EXPECT_EQ(parent, window);
}

}  // namespace
