#pragma once
// The broker's main dialog: the job list and the log list on the skinned frame, the tray icon
// with its menu, and the program's log route. It owns the configuration, the logger and the
// scheduler (whose workers run the jobs). Hiding it (Cancel, the frame's close button) leaves
// the broker running in the tray; only the EXIT button (after a question) and the tray's "Exit"
// end it. The window's context menu offers the about box (the desktop's window menu is out of
// reach).
//
// Log lines come from any thread: each goes to the logger, and lines of levels 2 and 3 also to
// the log list, whose operations are safe from workers. Workers never wait for this window. A log
// file that cannot be written is said on standard error and in the log list, once, and so is
// its writing again.
#include "BrokerSettings.h"
#include "CJobData.h"
#include "CJobScheduler.h"
#include "CMorvelLogger.h"
#include "MorvelDecorate.h"

#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <mutex>

class CMorvelDlg : public MorvelDecorate::CMorvelDialog {
 public:
  enum class StartResult { Started, MissingList, LoadFailed };
  enum class JobMenuItem { None, RunImmediately, ExecuteOnce };

  // `clock` gives the local time for the log, the last-run times and the schedule.
  CMorvelDlg(QString programFolder, BrokerSettings settings, CJobScheduler::Clock clock);
  ~CMorvelDlg() override;

  // Checks the two lists, starts the log, lays the window out (shown unless SHOW is 0 and a
  // tray exists), loads the configuration and starts the workers and timers.
  StartResult OnInitDialog();
  // After MissingList: the lists that are not there. After LoadFailed: the lines that say why.
  const QStringList& MissingLists() const { return missingLists; }
  const QStringList& LoadErrors() const { return loadErrors; }
  // Stops every job at its next row boundary (the row in work is committed or rolled back),
  // removes the tray icon, closes the window and then calls `onDestroyed`. Called again it does
  // nothing. A run that does not end within a few seconds is left (CJobScheduler.h).
  void DestroyWindow();
  // DestroyWindow left a run inside a server call: the program must end without destroying
  // this window, whose jobs and log the run still uses.
  bool RunsLeft() const { return runsLeft; }
  std::function<void()> onDestroyed;

  void OnBnClickedExit();
  void OnTrayOpen();
  void OnTrayOpenDir();
  void OnActivateInstance();
  void OnAbout();
  // Row and column of the job list; -1 for a row without a job.
  int OnListCtrlNMDblclk(int row, int column);
  int OnListCtrlNMRclk(int row, int column);
  // What a right-click on the row offers.
  JobMenuItem JobMenuFor(int row) const;

  // The log route; any thread.
  void OnAddLog(int level, const QString& text);
  void WriteLog(int level, const QString& text);
  void AddLogLine(const QString& text, int level);

  MorvelDecorate::CMorvelListCtrl& JobList() { return jobList; }
  MorvelDecorate::CMorvelListCtrl& LogList() { return logList; }
  MorvelDecorate::CMorvelButton& ExitButton() { return exitButton; }
  CJobData& Configuration() { return configuration; }
  CJobScheduler* Scheduler() { return scheduler.get(); }
  bool HasTrayIcon() const { return trayIcon.isVisible(); }
  QMenu& TrayMenu() { return trayMenu; }
  QAction& AboutAction() { return aboutAction; }

 protected:
  bool event(QEvent* event) override;
  // Cancel and the frame's close button: the broker goes on in the tray.
  void reject() override;

 private:
  void InitLog();
  // Standard error and the log list hear when the log file cannot be written and when it can
  // again. Called under the logger's lock: it writes no log line itself.
  void SayLogWriteState(const CMorvelLogger::WriteState& state);
  // A line of the log list: the time to the millisecond and the text.
  QString LogListLine(const QString& text) const;
  void InitLayout();
  void InitTrayIcon();
  bool DataSetting();
  void CreateScheduler();
  void FillJobRow(const ST_Job& job);
  void ShowJobState(int number, bool enabled);
  void ReceiveRunTimeMessage(int number, const QString& lastRunTime);
  void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
  void ShowJobMenu(int number, JobMenuItem item);
  const ST_Job* JobAtRow(int row) const;

  QString programFolder;
  BrokerSettings settings;
  CJobScheduler::Clock clock;
  MorvelDecorate::CMorvelButton exitButton;
  MorvelDecorate::CMorvelListCtrl jobList;
  MorvelDecorate::CMorvelListCtrl logList;
  CMorvelLogger logger;
  QLabel jobListCaption;
  QLabel logListCaption;
  std::mutex logListMutex;  // the count-and-clear of the log list and the line after it
  bool modalBusy = false;
  bool loading = false;  // the configuration is being loaded: its error lines are kept
  QStringList missingLists;
  QStringList loadErrors;
  QAction aboutAction;
  bool destroyed = false;
  bool runsLeft = false;
  QSystemTrayIcon trayIcon;
  QMenu trayMenu;
  CJobData configuration;
  // Last: its workers are joined before anything they log into is destroyed.
  std::unique_ptr<CJobScheduler> scheduler;
};
