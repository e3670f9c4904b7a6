#pragma once
// The broker program: one running instance per instance name ("Name" of [MUTEX] in the
// settings file), the main dialog, and the exit code of a start that failed.
#include "BrokerSettings.h"
#include "BrokerSingleInstance.h"
#include "CMorvelDlg.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CMorvelApp {
 public:
  // Whether a failed start's box waits for its OK. Where no one can answer it (a platform
  // without a screen, as for a service) the reason on standard error is all there is.
  enum class StartupBox { Shown, NotShown };
  // NotShown on the offscreen and minimal platforms; needs the application object.
  static StartupBox StartupBoxForPlatform();

  explicit CMorvelApp(QString programFolder, StartupBox startupBoxes = StartupBoxForPlatform(),
                      CJobScheduler::Clock clock = [] { return QDateTime::currentDateTime(); });

  // No value: the broker runs, enter the event loop. A value: end with it at once, -1 after a
  // failed start (a list missing, after the box " XML Load File ... Program Exit"; a load that
  // failed, after the box that says why; each also on standard error), 0 when another instance
  // of the name was asked to show itself instead.
  std::optional<int> InitInstance();
  // SIGTERM or SIGINT: a start-up box is closed (the start fails as it would), a running broker
  // ends as by the tray's "Exit".
  void Terminate();
  // Releases the instance name and destroys the window. Where the window's shutdown left a run
  // inside a server call, the process ends here with `exitCode` instead: the run still uses what
  // would be destroyed, and the end of the process closes its connections.
  void ExitInstance(int exitCode);

  CMorvelDlg* MainWindow() { return dialog.get(); }

 private:
  QString programFolder;
  StartupBox startupBoxes;
  CJobScheduler::Clock clock;
  BrokerSettings settings;
  // A modal box that SIGTERM can close, when it is shown; its text also goes to standard error.
  void ShowStartupBox(const QString& text);

  std::unique_ptr<BrokerSingleInstance> instance;
  std::unique_ptr<CMorvelDlg> dialog;
  bool started = false;
  QMessageBox* startupBox = nullptr;  // while a failed start's box is open
};

// The box of a start without its lists, naming them.
QString MissingListText(const QStringList& missing);
// The box of a start whose configuration did not load, with the lines that say why.
QString LoadFailedText(const QStringList& reasons);
