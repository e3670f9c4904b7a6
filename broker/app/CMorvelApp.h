#pragma once
// The broker program: one running instance per instance name ("Name" of [MUTEX] in the
// settings file), the main dialog, and the exit code of a start that failed.
#include "BrokerSettings.h"
#include "BrokerSingleInstance.h"
#include "CMorvelDlg.h"

#include <QString>

#include <memory>
#include <optional>

class CMorvelApp {
 public:
  explicit CMorvelApp(QString programFolder, CJobScheduler::Clock clock = [] { return QDateTime::currentDateTime(); });

  // No value: the broker runs, enter the event loop. A value: end with it at once, -1 after a
  // failed start (a list missing, after the box " XML Load File ... Program Exit"; a load that
  // failed, silently), 0 when another instance of the name was asked to show itself instead.
  std::optional<int> InitInstance();
  // Releases the instance name.
  void ExitInstance();

  CMorvelDlg* MainWindow() { return dialog.get(); }

 private:
  QString programFolder;
  CJobScheduler::Clock clock;
  BrokerSettings settings;
  std::unique_ptr<BrokerSingleInstance> instance;
  std::unique_ptr<CMorvelDlg> dialog;
};

// The box of a start without its lists.
inline const QString kMissingListText = QStringLiteral(" XML Load File \r\n\r\n Program Exit");
