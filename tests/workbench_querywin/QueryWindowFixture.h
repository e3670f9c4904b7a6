#pragma once
// A query window on real widgets, logged in to a test data source through the scripted login.
#include "About.h"
#include "Glob.h"
#include "QtHost.h"
#include "ScriptedHost.h"
#include "ResultText.h"
#include "StringGrid.h"
#include "Todbc.h"
#include "Work.h"
#include "ui_Work.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

class QueryWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a window that logs in with these answers (as the login dialog would give them).
  TfrmWork* OpenWindow(const std::string& dsn, bool autoCommit = true);
  // Queues the login answer that OpenWindow gives, for a window that logs in again.
  void OpenWindowLogin(const std::string& dsn, bool autoCommit = true);
  // Types `script` into the editor, presses Run and waits until the run has finished.
  void Run(TfrmWork& window, const std::string& script, int seconds = 60);
  static bool WaitUntilIdle(TfrmWork& window, int seconds = 60);
  // Closes the window, answering the questions with `answers`; true when it is gone.
  bool CloseWindow(QPointer<TfrmWork>& window, std::vector<bool> answers);

  static std::vector<std::string> Lines(const TResultText& text);
  static std::vector<std::string> GridRow(const TStringGridModel& grid, int row);

  // What OpenWindow answers the login with (a server's suite sets its own).
  std::string loginUser = "sabrel";
  std::string loginPassword;
  QTemporaryDir dir;
  QtHost qtHost;
  ScriptedHost host{&qtHost};
  std::unique_ptr<TfrmAbout> about;
  std::vector<QPointer<TfrmWork>> windows;
};
