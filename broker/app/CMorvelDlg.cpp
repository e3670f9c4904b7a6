/*
 * Builds and runs the broker's main window. OnInitDialog checks the two list files, starts the
 * logger, lays out the controls and the tray icon, and loads the jobs into the job list. Only then
 * does it create the scheduler, whose signals recolor rows and fill in last-run times. Every log
 * line passes through WriteLog to the logger, and lines of levels 2 and 3 also go into the log
 * list under a mutex. DestroyWindow ends the broker: it stops the jobs, hides the window and tray
 * icon, and calls onDestroyed.
 */
#include "CMorvelDlg.h"

#include "BrokerAboutDlg.h"
#include "BrokerFonts.h"
#include "BrokerLogLevel.h"
#include "BrokerProgramIcon.h"
#include "CMorvelDlgDecision.h"
#include "OneLineLogText.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace MorvelDecorate;

namespace {

constexpr unsigned kMainTemplate = 128;
// AddLogLine clears the whole log list once it holds more than this, so the list peaks at 201
// lines: with 200 lines one more is added, and with 201 the list is cleared and restarts at 1.
constexpr int kLogListLimit = 200;
// Column 0 of the job list holds the job number; these are the other columns, kJobColumns in all.
constexpr int kColumnStatus = 1;
constexpr int kColumnJobType = 2;
constexpr int kColumnJobName = 3;
constexpr int kColumnLastRunTime = 4;
constexpr int kJobColumns = 5;
// Text colors of an enabled (Run) and a disabled (Stop) job, always drawn on kWhite.
constexpr COLORREF kRunColor = MakeColorRef(0, 0, 255);
constexpr COLORREF kStopColor = MakeColorRef(255, 0, 0);
constexpr COLORREF kWhite = MakeColorRef(255, 255, 255);
// Fixed texts of this build, written at the head of every log file.
const QString kVersionText = QStringLiteral(MORVEL_BROKER_VERSION);
const QString kReleaseDate = QStringLiteral(MORVEL_BROKER_RELEASE_DATE);

COLORREF StateColor(bool enabled) { return enabled ? kRunColor : kStopColor; }
QString StateText(bool enabled) { return enabled ? QStringLiteral("Run") : QStringLiteral("Stop"); }

}  // namespace

// The configuration sends each engine line to OnAddLog, so load errors can be collected; the
// logger writes into the Log folder with the same clock that stamps the list and drives the
// schedule.
CMorvelDlg::CMorvelDlg(QString programFolder, BrokerSettings settings, CJobScheduler::Clock clock)
    : CMorvelDialog(kMainTemplate, nullptr),
      programFolder(std::move(programFolder)),
      settings(std::move(settings)),
      clock(std::move(clock)),
      exitButton(this),
      jobList(this),
      logList(this),
      logger(this->programFolder + QStringLiteral("/Log"), this->clock),
      jobListCaption(this),
      logListCaption(this),
      aboutAction(QStringLiteral("&About Morvel...")),
      configuration([this](int level, const QString& text) { OnAddLog(level, text); }, this->programFolder) {
  setWindowIcon(BrokerProgramIcon());
  // The program's name, as its question box and tray icon show it.
  setWindowTitle(QStringLiteral("Morvel Broker"));
  jobListCaption.setText(QStringLiteral("Job List"));
  logListCaption.setText(QStringLiteral("Log List"));
  exitButton.setText(QStringLiteral("EXIT"));
  for (QLabel* caption : {&jobListCaption, &logListCaption}) caption->setFont(BrokerCaptionFont(10));
  connect(&exitButton, &QPushButton::clicked, this, [this] { OnBnClickedExit(); });
  trayMenu.addAction(QStringLiteral("Morvel Broker Open"), this, [this] { OnTrayOpen(); });
  trayMenu.addAction(QStringLiteral("Open DIR"), this, [this] { OnTrayOpenDir(); });
  trayMenu.addSeparator();
  // Queued: the menu's event and the tray icon's are left before the tray icon goes away.
  connect(trayMenu.addAction(QStringLiteral("Exit")), &QAction::triggered, this, [this] { DestroyWindow(); },
          Qt::QueuedConnection);
  connect(&aboutAction, &QAction::triggered, this, [this] { OnAbout(); });
  addAction(&aboutAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // The lists' right-click is the job menu, never the window's.
  for (QWidget* list : {static_cast<QWidget*>(&jobList), static_cast<QWidget*>(&logList)}) {
    list->setContextMenuPolicy(Qt::PreventContextMenu);
  }
}

CMorvelDlg::~CMorvelDlg() {
  // Runs before any member is destroyed, so lines from workers still find the logger and the
  // lists.
  if (scheduler) scheduler->StopAllJobs();
  // Clears the shared main-window pointer only if it still names this window.
  if (GetMorvelMainWindow() == this) SetMorvelMainWindow(nullptr);
}

CMorvelDlg::StartResult CMorvelDlg::OnInitDialog() {
  CMorvelMarkup& reader = configuration.Reader();
  // Both lists are checked before the log starts or the layout runs, so a MissingList start writes
  // no log and shows no window.
  for (const QString& list : {reader.GetDBFileName(), reader.GetJobFileName()}) {
    if (!QFileInfo::exists(list)) missingLists << list;
  }
  if (!missingLists.isEmpty()) return StartResult::MissingList;
  InitLog();
  InitLayout();
  // LoadFailed comes after the layout, when the window may already be shown; the scheduler is
  // created only once the jobs have loaded.
  if (!DataSetting()) return StartResult::LoadFailed;
  CreateScheduler();
  return StartResult::Started;
}

void CMorvelDlg::InitLog() {
  // The listener is set before Init, so any write state the logger reports from Init on reaches
  // standard error and the list.
  logger.SetWriteStateListener([this](const CMorvelLogger::WriteState& state) { SayLogWriteState(state); });
  logger.Init(settings.logLevel, BrokerLogLevelName(settings.logLevel), QStringLiteral("Broker"), kVersionText,
              kReleaseDate);
  WriteLog(Broker_Error_Only, QStringLiteral("Morvel Broker Program Start"));
  // A settings file that could not be read still lets the broker start on defaults; the reason
  // goes to the log.
  if (!settings.readError.isEmpty()) {
    WriteLog(Broker_Error_Only, QStringLiteral("Morvel Broker.ini not read: %1; every setting has its default")
                                    .arg(settings.readError));
  }
}

void CMorvelDlg::SayLogWriteState(const CMorvelLogger::WriteState& state) {
  // When the log is writable again, the message names the file and how many lines were lost; when
  // it is not, it names the file and the reason.
  const QString text =
      state.writable
          ? QStringLiteral("The log can be written again (%1): %2 lines were lost").arg(state.file).arg(state.lostLines)
          : QStringLiteral("The log cannot be written (%1: %2): its lines are lost until it can").arg(state.file, state.reason);
  std::fprintf(stderr, "Morvel Broker: %s\n", qUtf8Printable(text));
  // Straight into the list: AddLogLine may write a line of its own, and the logger is busy.
  logList.InsertLog(LogListLine(text), Broker_Error_Only);
}

QString CMorvelDlg::LogListLine(const QString& text) const {
  // The list shows the text as the log file holds it.
  return QStringLiteral("[%1] %2").arg(clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), OneLineLogText(text));
}

void CMorvelDlg::InitLayout() {
  resize(700, 600);
  // The controls stand at fixed places: a smaller window would cut the log list and EXIT off.
  setMinimumSize(size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centered on the primary screen's free area; with no primary screen the window stays where
    // the system put it.
    move(screen->availableGeometry().center() - rect().center());
  }
  PlaceControl(&jobListCaption, 10, 10, 50, 20);
  PlaceControl(&jobList, 10, 35, 660, 268);
  PlaceControl(&logListCaption, 10, 320, 60, 20);
  PlaceControl(&logList, 10, 345, 660, 150);
  PlaceControl(&exitButton, 582, 505, 90, 27);
  jobList.ListCtrlHeaderSetting(1);
  logList.ListCtrlHeaderSetting(2);
  exitButton.ButtonNoSetting();
  // Registers this window as the program's main window; the destructor undoes this.
  SetMorvelMainWindow(this);
  // Must run before the show decision below, which reads whether the tray icon became visible.
  InitTrayIcon();
  // Without a tray the window is the only way in, so it is shown whatever SHOW says.
  if (settings.show != 0 || !trayIcon.isVisible()) show();
}

void CMorvelDlg::InitTrayIcon() {
  // Without a tray the icon is never shown, so reject and the show decision treat the window as
  // the only way in.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    WriteLog(Broker_Simple, QStringLiteral("No system tray: the window stays shown"));
    return;
  }
  trayIcon.setIcon(BrokerProgramIcon());
  trayIcon.setToolTip(QStringLiteral("Morvel Broker"));
  connect(&trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    OnTrayActivated(reason);
  });
  trayIcon.show();
}

bool CMorvelDlg::DataSetting() {
  // While this flag is set, OnAddLog keeps every level-2 line in loadErrors, which the
  // failed-start box then lists.
  loading = true;
  const bool loaded = configuration.LoadConfiguration();
  loading = false;
  if (!loaded) return false;
  // A configuration that loads but holds no jobs is also a failed start, with its own reason line.
  if (configuration.Jobs().empty()) {
    loadErrors << QStringLiteral("DataSetting : JobCount Fail");
    WriteLog(Broker_Error_Only, loadErrors.back());
    return false;
  }
  for (const auto& job : configuration.Jobs()) {
    // A job starts enabled only if IsYes accepts its autostart value.
    job->enabled = IsYes(job->autostart);
    FillJobRow(*job);
  }
  return true;
}

void CMorvelDlg::FillJobRow(const ST_Job& job) {
  const bool enabled = job.enabled;
  const COLORREF color = StateColor(enabled);
  // The row is the job number minus one: job 3 goes to row 2. JobAtRow and ShowJobState count the
  // same way.
  const int row = jobList.InsertItem(job.number - 1, QString::number(job.number), color, kWhite);
  jobList.SetItemText(row, kColumnStatus, StateText(enabled), color, kWhite);
  // A job in hour mode shows image 1 and its hour; any other job shows image 0 and its interval.
  jobList.SetItemImage(row, kColumnJobType, job.hourMode ? 1 : 0, kFalse);
  jobList.SetItemText(row, kColumnJobType, QString::number(job.hourMode ? job.hour : job.interval), color, kWhite);
  jobList.SetItemText(row, kColumnJobName, job.jobName, color, kWhite);
  jobList.SetItemText(row, kColumnLastRunTime, QString(""), color, kWhite);
}

void CMorvelDlg::CreateScheduler() {
  std::vector<ST_Job*> jobs;
  // The scheduler gets pointers into jobs that the configuration owns; the configuration is
  // declared before the scheduler, so it is destroyed after it.
  for (const auto& job : configuration.Jobs()) jobs.push_back(job.get());
  // Runs log at Broker_Simple or above: a setting of 2 gives 3, and a setting of 5 stays 5.
  const int levelRead = std::max<int>(settings.logLevel, Broker_Simple);
  scheduler = std::make_unique<CJobScheduler>(
      std::move(jobs),
      [this, levelRead](int number, const JobStop& stop, JobProgress& progress) {
        return configuration.RunJob(number, levelRead, &stop, &progress);
      },
      [this](int level, const QString& text) { WriteLog(level, text); }, clock);
  connect(scheduler.get(), &CJobScheduler::jobRunStateChanged, this,
          [this](int number, bool enabled) { ShowJobState(number, enabled); });
  connect(scheduler.get(), &CJobScheduler::jobRan, this,
          [this](int number, const QString& lastRunTime) { ReceiveRunTimeMessage(number, lastRunTime); });
  // The log purge starts before the job threads; then each number from 1 to the job count gets its
  // timer.
  scheduler->StartLogPurge(logger.LogFolder(), settings.logPeriod);
  scheduler->CreateJobThreads();
  for (int number = 1; number <= static_cast<int>(configuration.Jobs().size()); ++number) {
    scheduler->StartSetTimer(number);
  }
}

void CMorvelDlg::ShowJobState(int number, bool enabled) {
  const int row = number - 1;
  const COLORREF color = StateColor(enabled);
  jobList.SetItemText(row, kColumnStatus, StateText(enabled), color, kWhite);
  // Recolors every column of the row, not only the status text.
  for (int column = 0; column < kJobColumns; ++column) jobList.SetItemTextColor(row, column, color, kWhite);
}

void CMorvelDlg::ReceiveRunTimeMessage(int number, const QString& lastRunTime) {
  const ST_Job* job = configuration.Job(number);
  if (!job) {
    WriteLog(Broker_Error_Only, QStringLiteral("ReceiveRunTimeMessage : POSITION Fail"));
    return;
  }
  jobList.SetItemText(number - 1, kColumnLastRunTime, lastRunTime, StateColor(job->enabled), kWhite);
}

void CMorvelDlg::WriteLog(int level, const QString& text) { logger.Add(level, text); }

void CMorvelDlg::OnAddLog(int level, const QString& text) {
  // Error lines are kept only while DataSetting's load runs, so loadErrors names just the load's
  // reasons.
  if (loading && level == Broker_Error_Only) loadErrors << text;
  WriteLog(level, text);
  if (level == Broker_Error_Only || level == Broker_Simple) AddLogLine(text, level);
}

void CMorvelDlg::AddLogLine(const QString& text, int level) {
  // The timestamped line is built outside the lock. The count check, the clear and the insert are
  // held together, so two threads cannot both clear or both insert past the limit.
  const QString line = LogListLine(text);
  std::lock_guard<std::mutex> lock(logListMutex);
  if (logList.GetItemCount() > kLogListLimit) {
    logList.DeleteAllItems();
    // The clear is written to the log file at Broker_Detail only, never to the list.
    logger.Add(Broker_Detail, QStringLiteral("Delete ALL Items"));
  }
  logList.InsertLog(line, level);
}

void CMorvelDlg::DestroyWindow() {
  // A second call, such as the tray's Exit after EXIT, stops here; the same flag also blocks
  // reject and OnActivateInstance.
  if (destroyed) return;
  destroyed = true;
  trayIcon.hide();
  // A false result marks runs left behind. ExitInstance answers that by ending the process without
  // destroying this window.
  if (scheduler && !scheduler->StopAllJobs()) runsLeft = true;
  hide();
  if (onDestroyed) onDestroyed();
}

void CMorvelDlg::OnBnClickedExit() {
  // modalBusy keeps a second click, or a job-list double click, from opening another modal box
  // while this question waits.
  if (modalBusy) return;
  modalBusy = true;
  const bool exit = CMorvelDlgDecision::Ask(QStringLiteral("Are you sure you want to exit Morvel Broker?"), this);
  modalBusy = false;
  if (exit) DestroyWindow();
}

void CMorvelDlg::reject() {
  if (destroyed) return;
  // Without a tray a hidden window could only come back through a second start.
  if (trayIcon.isVisible()) {
    hide();
  } else {
    showMinimized();
  }
}

void CMorvelDlg::OnTrayOpen() {
  showNormal();
  raise();
  activateWindow();
}

void CMorvelDlg::OnActivateInstance() {
  // A second start after shutdown began does not bring the window back.
  if (destroyed) return;
  OnTrayOpen();
}

void CMorvelDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CMorvelDlg::OnTrayOpenDir() {
  // Keeps the tray's context menu from popping up while openUrl runs.
  modalBusy = true;
  QDesktopServices::openUrl(QUrl::fromLocalFile(programFolder + u'/'));
  modalBusy = false;
}

void CMorvelDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) {
    OnTrayOpen();
  } else if (reason == QSystemTrayIcon::Context && !modalBusy) {
    activateWindow();
    // Not a nested loop inside the tray icon's event: what the menu starts may remove the icon.
    trayMenu.popup(QCursor::pos());
  }
}

bool CMorvelDlg::event(QEvent* event) {
  // Only the list controls' message events are handled here. WParam carries the row and LParam the
  // column, and the event is always consumed.
  if (event->type() != CMorvelMessageEvent::EventType()) return CMorvelDialog::event(event);
  const auto* message = static_cast<CMorvelMessageEvent*>(event);
  const int row = static_cast<int>(message->WParam());
  const int column = static_cast<int>(message->LParam());
  if (message->Message() == WM_LIST_DBLCLK) OnListCtrlNMDblclk(row, column);
  if (message->Message() == WM_LIST_RCLICK) OnListCtrlNMRclk(row, column);
  return true;
}

// Row r holds job r + 1; a row without a job gives null.
const ST_Job* CMorvelDlg::JobAtRow(int row) const { return configuration.Job(row + 1); }

int CMorvelDlg::OnListCtrlNMDblclk(int row, int) {
  const ST_Job* job = JobAtRow(row);
  // Gives -1 for a row without a job or before the scheduler exists. While another box is open, a
  // double click returns 1 and does nothing.
  if (!job || !scheduler) {
    WriteLog(Broker_Error_Only, QStringLiteral("OnListCtrlNMDblclk : POSITION Fail"));
    return -1;
  }
  if (modalBusy) return 1;
  modalBusy = true;
  const bool enabled = job->enabled;
  const QString question = enabled ? QStringLiteral("You choose the job you want to stop?")
                                   : QStringLiteral("Select the job you want to run?");
  // Yes flips the job: an enabled job is stopped, and a disabled one is set running.
  if (CMorvelDlgDecision::Ask(question, this)) scheduler->SetJobRunState(!enabled, job->number);
  modalBusy = false;
  return 1;
}

CMorvelDlg::JobMenuItem CMorvelDlg::JobMenuFor(int row) const {
  const ST_Job* job = JobAtRow(row);
  // No menu unless exactly one row is selected.
  if (!job || !scheduler || jobList.selectionModel()->selectedRows().size() != 1) return JobMenuItem::None;
  // A disabled job is offered only a single run.
  if (!job->enabled) return JobMenuItem::ExecuteOnce;
  // An enabled job that is running, or has a single run waiting, is offered nothing, so no second
  // run is requested from here.
  if (scheduler->IsRunning(job->number) || scheduler->RunOncePending(job->number)) return JobMenuItem::None;
  return JobMenuItem::RunImmediately;
}

int CMorvelDlg::OnListCtrlNMRclk(int row, int) {
  const ST_Job* job = JobAtRow(row);
  if (!job || !scheduler) {
    WriteLog(Broker_Error_Only, QStringLiteral("OnListCtrlNMRclk : POSITION Fail"));
    return -1;
  }
  const JobMenuItem item = JobMenuFor(row);
  if (item != JobMenuItem::None) ShowJobMenu(job->number, item);
  return 1;
}

void CMorvelDlg::ShowJobMenu(int number, JobMenuItem item) {
  QMenu menu(this);
  if (item == JobMenuItem::RunImmediately) {
    // The job number, not the row, is captured; exec runs its own loop until an item is chosen or
    // the menu closes.
    menu.addAction(QStringLiteral("Run Immediately"), this, [this, number] { scheduler->RunImmediately(number); });
  } else {
    menu.addAction(QStringLiteral("Execute only once"), this, [this, number] { scheduler->ExecuteOnce(number); });
  }
  menu.exec(QCursor::pos());
}
