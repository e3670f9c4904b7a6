/*
 * Gives each test its own settings file in a temporary directory and opens query windows whose
 * login dialog is answered by the scripted host. Tests then drive the windows through real widget
 * clicks. Every window created here is tracked through a QPointer in `windows`, so TearDown can
 * stop, wait for and delete the windows that still exist. CloseWindow can tell that a window has
 * gone when its QPointer turns null. A login answer has to be queued before the window or the Run
 * that asks for it.
 */
#include "QueryWindowFixture.h"

#include <QApplication>

void QueryWindowFixture::SetUp() {
  // Without the temporary directory the settings file below would have no valid place to live.
  ASSERT_TRUE(dir.isValid());
  // Each test reads and writes its own INI file inside the temporary directory.
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  LoadSettingsGlobals();
  about = std::make_unique<TfrmAbout>();
}

void QueryWindowFixture::TearDown() {
  SetHost(&host);  // a test that drove the real dialogs may have ended early
  for (QPointer<TfrmWork>& window : windows) {
    // A window that CloseWindow already closed leaves a null QPointer here.
    if (!window) continue;
    // The window is deleted only after its run has been stopped and it has gone idle for up to 30
    // seconds.
    if (window->IsRunning()) window->StopQuery();
    WaitUntilIdle(*window, 30);
    delete window.data();
  }
  // These go only after every window has been deleted, and the settings key is closed last.
  about.reset();
  CloseSettingsKey();
}

TfrmWork* QueryWindowFixture::OpenWindow(const std::string& dsn, bool autoCommit) {
  // The answer is queued before the window is constructed, so it is waiting when the window asks
  // for its login.
  OpenWindowLogin(dsn, autoCommit);
  auto* window = new TfrmWork();
  windows.emplace_back(window);
  window->resize(800, 600);
  window->show();
  return window;
}

void QueryWindowFixture::OpenWindowLogin(const std::string& dsn, bool autoCommit) {
  LoginRequest answer;
  answer.dsn = dsn;
  answer.uid = loginUser;
  answer.pwd = loginPassword;
  answer.autoCommit = autoCommit;
  host.QueueLogin(answer);
}

bool QueryWindowFixture::WaitUntilIdle(TfrmWork& window, int seconds) {
  // qWaitFor keeps processing events while it polls; 60 seconds becomes 60000 ms, and the result
  // is false on timeout.
  return QTest::qWaitFor([&] { return !window.IsRunning(); }, seconds * 1000);
}

void QueryWindowFixture::Run(TfrmWork& window, const std::string& script, int seconds) {
  window.Form()->txtQuery->setText(QString::fromStdString(script));
  QTest::mouseClick(window.Form()->btnRunQuery, Qt::LeftButton);
  // An ASSERT failure ends only this helper; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_TRUE(WaitUntilIdle(window, seconds)) << "the run did not finish: " << script;
}

bool QueryWindowFixture::CloseWindow(QPointer<TfrmWork>& window, std::vector<bool> answers) {
  // Answers are consumed in the order the window asks its questions, so {true, false} answers the
  // first question yes and the second no.
  for (bool answer : answers) host.QueueYesNo(answer);
  window->close();
  // Closing may delete the window; this gives it up to 5 seconds for the QPointer to turn null.
  return QTest::qWaitFor([&] { return window.isNull(); }, 5000);
}

std::vector<std::string> QueryWindowFixture::Lines(const TResultText& text) {
  std::vector<std::string> lines;
  for (int i = 0; i < text.LineCount(); ++i) lines.push_back(text.Line(i).toStdString());
  return lines;
}

std::vector<std::string> QueryWindowFixture::GridRow(const TStringGridModel& grid, int row) {
  std::vector<std::string> cells;
  // Cell takes the column first and the row second.
  for (int col = 0; col < grid.ColCount(); ++col) cells.push_back(grid.Cell(col, row));
  return cells;
}
