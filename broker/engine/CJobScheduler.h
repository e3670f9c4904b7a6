#pragma once
// The broker's scheduler: one timer per enabled job (every `interval` seconds, or once a day at
// `hour`), re-armed from tick to tick; one worker thread per job that sleeps until its job is
// signalled and then runs it; and the purge of the log folder at every midnight.
//
// Timers and every public call belong to the thread that owns the scheduler (the user-interface
// thread); runs happen on the workers. A tick that finds its job still running is dropped. The
// workers never wait for the owning thread: what a window shows of a run (the last-run time, a
// run-once job stopping itself) reaches it through queued signals, so StopAllJobs can wait for a
// run in progress without a deadlock. Stopping asks every run to end at its next row boundary
// (the row in work is committed or rolled back, never cut) and waits a few seconds for that. A
// run still inside a server call then (a server that does not answer) is left where it is, and
// the log names its job and row: the program is to end without it, which closes its
// connections, and the servers roll back what it had open.
#include "BrokerLogLevel.h"
#include "JobProgress.h"
#include "JobRecords.h"
#include "JobStop.h"
#include "LongTimer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CJobScheduler : public QObject {
  Q_OBJECT

 public:
  // Runs job `number` once on the calling worker, ending at a row boundary once `stop` is
  // requested and telling `progress` where it is; the result is not used.
  using JobRunner = std::function<int(int number, const JobStop& stop, JobProgress& progress)>;
  using Clock = std::function<QDateTime()>;

  // `jobs[i]` is job i + 1 and must outlive the scheduler; `log` takes the scheduler's own lines
  // from the owning thread.
  CJobScheduler(std::vector<ST_Job*> jobs, JobRunner runner, BrokerLogSink log, Clock clock,
                QObject* parent = nullptr);
  // Stops all jobs, and waits for every run, also one that was left.
  ~CJobScheduler() override;

  // One idle worker and one (stopped) timer per job.
  void CreateJobThreads();
  // Arms job `number`'s timer when the job is enabled; 0, or -1 when there is no such job.
  int StartSetTimer(int number);
  // Enables the job and arms its timer, or stops it and kills its timer; either ends a pending
  // run-once. A run in progress goes on.
  void SetJobRunState(bool run, int number);
  // Wakes the job's worker unless it is running; false when the signal was dropped.
  bool SignalJob(int number);
  // "Run Immediately": an enabled job that is neither running nor waiting for a run-once runs
  // now; false otherwise.
  bool RunImmediately(int number);
  // "Execute only once": a stopped job is enabled, runs at its next tick and then stops itself.
  bool ExecuteOnce(int number);
  bool IsRunning(int number) const;
  bool RunOncePending(int number) const;
  // The delay the job's timer was armed with, -1 when it is not armed.
  std::int64_t TimerDelayMs(int number) const;

  // Purges `folder` (LogPurge.h) at every midnight from now on.
  void StartLogPurge(const QString& folder, int period);
  std::int64_t PurgeDelayMs() const { return purgeTimer.ArmedMs(); }

  // Kills every timer, asks the runs in progress to stop at their next row boundary, wakes every
  // worker and waits until each has ended, at most `kRunEndWait`, handling the owning thread's
  // queued events meanwhile. A run that has not ended by then is left, with a line naming its
  // row. False when a run was left (again when called again, which does nothing else).
  bool StopAllJobs();

  static constexpr std::chrono::seconds kRunEndWait{3};

 signals:
  // The job was enabled or stopped (also by a run-once job after its run).
  void jobRunStateChanged(int number, bool enabled);
  // A run of the job ended at `lastRunTime` ("yyyy/MM/dd HH:mm:ss").
  void jobRan(int number, const QString& lastRunTime);

 private:
  struct JobState {
    std::thread thread;
    std::condition_variable wake;
    bool event = false;                  // under jobMutex
    std::atomic<bool> running{false};    // set under jobMutex, cleared by the worker
    std::atomic<bool> runOnce{false};
    std::atomic<bool> finished{false};
    std::unique_ptr<LongTimer> timer;
    JobProgress progress;
  };

  ST_Job* Job(int number) const;
  JobState* State(int number) const;
  void OnTimer(int number);
  void OnPurgeTimer();
  void WorkerLoop(int number);
  // Wakes the worker when the job is idle; the caller holds jobMutex.
  bool WakeIdleJob(JobState& state);
  // Waits until every worker has ended or `deadline` has passed.
  void WaitForWorkers(std::chrono::steady_clock::time_point deadline);
  // The line of a run left at shutdown: where it was, and what that means for its row.
  void LogRunLeft(int number, const JobProgress& progress);

  std::vector<ST_Job*> jobs;
  JobRunner runner;
  BrokerLogSink log;
  Clock clock;
  std::vector<std::unique_ptr<JobState>> states;  // states[n - 1] is job n's
  std::mutex jobMutex;
  std::atomic<bool> exiting{false};
  JobStop stop;
  bool stopped = false;
  bool runsLeft = false;
  LongTimer purgeTimer;
  QString purgeFolder;
  int purgePeriod = 0;
};
