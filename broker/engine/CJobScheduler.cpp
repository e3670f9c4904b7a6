/*
 * Job timers tick on the owning thread and call SignalJob. Under jobMutex, SignalJob marks the job
 * running, sets its event and notifies that job's worker. The worker calls the runner outside the
 * lock and then clears running, so a tick that arrives during a run is dropped. StopAllJobs sets
 * the shared stop and exiting, waits for a bounded time and joins the workers that finished. The
 * destructor joins the rest.
 */
#include "CJobScheduler.h"

#include "JobSchedule.h"
#include "LogPurge.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <utility>

namespace {
constexpr int kHoursToMidnight = 24;
// The poll step both for sleeping and for handling events while StopAllJobs waits.
constexpr std::chrono::milliseconds kStopPoll{20};
}  // namespace

CJobScheduler::CJobScheduler(std::vector<ST_Job*> jobs, JobRunner runner, BrokerLogSink log, Clock clock,
                             QObject* parent)
    : QObject(parent),
      jobs(std::move(jobs)),
      runner(std::move(runner)),
      log(std::move(log)),
      clock(std::move(clock)),
      purgeTimer([this] { OnPurgeTimer(); }) {}

CJobScheduler::~CJobScheduler() {
  StopAllJobs();
  for (const auto& state : states) {
    // The joinable check skips the threads that StopAllJobs already joined.
    if (state->thread.joinable()) state->thread.join();
  }
}

// Null for an out-of-range number, a null slot or a slot whose own number differs; for example,
// jobs[2] holding job 5 makes Job(3) null.
ST_Job* CJobScheduler::Job(int number) const {
  if (number < 1 || number > static_cast<int>(jobs.size())) return nullptr;
  ST_Job* job = jobs[number - 1];
  return job && job->number == number ? job : nullptr;
}

CJobScheduler::JobState* CJobScheduler::State(int number) const {
  if (number < 1 || number > static_cast<int>(states.size())) return nullptr;
  return states[number - 1].get();
}

// Each JobState lives on the heap and is stored before its thread starts, so the worker's
// reference stays valid as later states are added.
void CJobScheduler::CreateJobThreads() {
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    auto state = std::make_unique<JobState>();
    state->timer = std::make_unique<LongTimer>([this, number] { OnTimer(number); });
    states.push_back(std::move(state));
    states.back()->thread = std::thread([this, number] { WorkerLoop(number); });
  }
}

int CJobScheduler::StartSetTimer(int number) {
  ST_Job* job = Job(number);
  JobState* state = State(number);
  if (!job || !state) {
    log(Broker_Error_Only, QStringLiteral("StartSetTimer : POSITION Fail(Job No = %1)").arg(number));
    return -1;
  }
  // A disabled job leaves its timer unarmed and still returns 0.
  if (job->enabled) state->timer->Start(JobTimerDelayMs(job->interval, job->hour, clock()));
  return 0;
}

void CJobScheduler::SetJobRunState(bool run, int number) {
  ST_Job* job = Job(number);
  JobState* state = State(number);
  if (!job || !state) return;
  job->enabled = run;
  // Enabling or stopping by hand ends a pending run-once; ExecuteOnce sets it afterwards.
  state->runOnce = false;
  if (run) {
    StartSetTimer(number);
  } else {
    state->timer->Stop();
  }
  emit jobRunStateChanged(number, run);
}

void CJobScheduler::OnTimer(int number) {
  // A run-once job may have stopped itself after this tick was already due.
  const ST_Job* job = Job(number);
  if (!job || !job->enabled) return;
  SignalJob(number);
  // Each tick re-arms the timer, also when the signal was dropped because the job was running.
  StartSetTimer(number);
}

bool CJobScheduler::WakeIdleJob(JobState& state) {
  if (state.running || exiting) return false;
  // running is set here, under the lock and before the worker wakes, so a second signal in between
  // is dropped. While exiting, no worker is woken.
  state.running = true;
  state.event = true;
  state.wake.notify_one();
  return true;
}

bool CJobScheduler::SignalJob(int number) {
  JobState* state = State(number);
  if (!state) return false;
  std::lock_guard<std::mutex> lock(jobMutex);
  return WakeIdleJob(*state);
}

bool CJobScheduler::RunImmediately(int number) {
  ST_Job* job = Job(number);
  JobState* state = State(number);
  if (!job || !state || !job->enabled || state->runOnce) return false;
  std::lock_guard<std::mutex> lock(jobMutex);
  return WakeIdleJob(*state);
}

bool CJobScheduler::ExecuteOnce(int number) {
  ST_Job* job = Job(number);
  JobState* state = State(number);
  // Only a stopped job qualifies. SetJobRunState clears runOnce, so the flag is set after that
  // call.
  if (!job || !state || job->enabled) return false;
  SetJobRunState(true, number);
  state->runOnce = true;
  return true;
}

bool CJobScheduler::IsRunning(int number) const {
  const JobState* state = State(number);
  return state && state->running;
}

bool CJobScheduler::RunOncePending(int number) const {
  const JobState* state = State(number);
  return state && state->runOnce;
}

std::int64_t CJobScheduler::TimerDelayMs(int number) const {
  const JobState* state = State(number);
  return state ? state->timer->ArmedMs() : -1;
}

void CJobScheduler::WorkerLoop(int number) {
  JobState& state = *states[number - 1];
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(jobMutex);
      // exiting is checked after the wait, so the notify from StopAllJobs ends an idle worker. A
      // worker in a run sees exiting at its next wait.
      state.wake.wait(lock, [&] { return state.event || exiting; });
      state.event = false;
      if (exiting) break;
    }
    state.progress.Start();
    runner(number, stop, state.progress);
    // exchange clears the flag and reports whether it was set in one atomic step.
    if (state.runOnce.exchange(false)) {
      // Stopped here at once, so no tick wakes it again; the timer is killed on its own thread.
      Job(number)->enabled = false;
      QMetaObject::invokeMethod(this, [this, number] { SetJobRunState(false, number); }, Qt::QueuedConnection);
    }
    emit jobRan(number, clock().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    // running is cleared only after jobRan, so ticks until then are still dropped.
    state.running = false;
  }
  state.finished = true;
}

void CJobScheduler::StartLogPurge(const QString& folder, int period) {
  purgeFolder = folder;
  purgePeriod = period;
  // The first purge happens at the next midnight, not now.
  purgeTimer.Start(GetMsToHour(clock(), kHoursToMidnight));
}

void CJobScheduler::OnPurgeTimer() {
  DeleteOldLogFiles(purgeFolder, purgePeriod, clock().date(), [this](const QString& path) {
    log(Broker_Detail, QStringLiteral("%1 Delete Success!").arg(path));
  });
  // Each purge re-arms the timer for the following midnight.
  purgeTimer.Start(GetMsToHour(clock(), kHoursToMidnight));
  log(Broker_Detail, QStringLiteral("Log File Delete"));
}

bool CJobScheduler::StopAllJobs() {
  // A repeated call only reports the result recorded by the first call.
  if (stopped) return !runsLeft;
  stopped = true;
  purgeTimer.Stop();
  log(Broker_Error_Only, QStringLiteral("Shutdown: the jobs stop at their next row"));
  // The stop is requested before exiting is set and the workers are woken, so a run in progress
  // already sees it at its next row.
  stop.Request();
  {
    std::lock_guard<std::mutex> lock(jobMutex);
    exiting = true;
    for (const auto& state : states) {
      state->timer->Stop();
      state->wake.notify_one();
    }
  }
  WaitForWorkers(std::chrono::steady_clock::now() + kRunEndWait);
  for (std::size_t i = 0; i < states.size(); ++i) {
    JobState& state = *states[i];
    if (state.finished) {
      // Only finished workers are joined here; a left thread stays joinable for the destructor.
      state.thread.join();
    } else {
      runsLeft = true;
      LogRunLeft(static_cast<int>(i) + 1, state.progress);
    }
  }
  return !runsLeft;
}

void CJobScheduler::LogRunLeft(int number, const JobProgress& progress) {
  const QString what =
      progress.InCommit()
          ? QStringLiteral("while its commit waited for the server: whether the row was committed is not known, and "
                           "it may arrive again with the next run")
          : QStringLiteral("inside a call to a server that does not answer: the server rolls back what the run had "
                           "open, and the row and the rows after it stay for the next run");
  log(Broker_Error_Only,
      QStringLiteral("No. %1 Job left at %2 for the shutdown, %3").arg(QString::number(number), progress.Where(), what));
}

void CJobScheduler::WaitForWorkers(std::chrono::steady_clock::time_point deadline) {
  // Events are handled only on the scheduler's own thread with an application present, and never
  // user input. The single deadline bounds the total wait, so later workers are not waited for
  // once it has passed.
  const bool ownsEventLoop = QCoreApplication::instance() && QThread::currentThread() == thread();
  for (const auto& state : states) {
    while (!state->finished && std::chrono::steady_clock::now() < deadline) {
      // The window keeps painting the lines of the run it waits for.
      if (ownsEventLoop) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kStopPoll.count());
      std::this_thread::sleep_for(kStopPoll);
    }
  }
}
