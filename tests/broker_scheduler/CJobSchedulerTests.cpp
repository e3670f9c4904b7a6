// The scheduler with its real worker threads and timers, running a job body given by each test:
// dropped ticks, run-once jobs, "Run Immediately", tick-to-tick timers and stopping mid-run.
#include "CJobScheduler.h"
#include "JobSchedule.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Upper bound, in milliseconds, for each wait on a worker thread, so a hung run fails the test
// instead of stalling it.
constexpr int kWaitMs = 10000;

// Jobs whose body blocks until the test releases it, counting the runs.
class Jobs {
 public:
  // Jobs are numbered from 1, with a 3600-second interval; the tests switch jobs on themselves.
  explicit Jobs(int count) {
    for (int i = 0; i < count; ++i) {
      auto job = std::make_unique<ST_Job>();
      job->number = i + 1;
      job->interval = 3600;
      records.push_back(std::move(job));
    }
  }
  // The scheduler gets raw pointers only; this object keeps ownership and must outlive the
  // scheduler.
  std::vector<ST_Job*> Pointers() const {
    std::vector<ST_Job*> pointers;
    for (const auto& job : records) pointers.push_back(job.get());
    return pointers;
  }
  // Looks up a job by its 1-based number.
  ST_Job& operator[](int number) { return *records[number - 1]; }

  // The body runs on the scheduler's worker threads, so the counters are changed under the mutex.
  // A run counts its start, waits while held, counts its finish and returns 1. The lambda captures
  // this object, which therefore must outlive the scheduler.
  CJobScheduler::JobRunner Runner() {
    return [this](int number, const JobStop&, JobProgress&) {
      std::unique_lock<std::mutex> lock(mutex);
      ++started[number];
      released.wait(lock, [&] { return !holding; });
      ++finished[number];
      return 1;
    };
  }
  // Must be called before a run starts for that run to block.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex);
    holding = true;
  }
  // The flag is cleared under the lock before notifying, so a waking body sees it cleared and no
  // wake-up is lost.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      holding = false;
    }
    released.notify_all();
  }
  int Started(int number) {
    std::lock_guard<std::mutex> lock(mutex);
    return started[number];
  }
  int Finished(int number) {
    std::lock_guard<std::mutex> lock(mutex);
    return finished[number];
  }

 private:
  std::vector<std::unique_ptr<ST_Job>> records;
  std::mutex mutex;
  std::condition_variable released;
  bool holding = false;
  // An unseen job number reads as zero runs.
  std::map<int, int> started;
  std::map<int, int> finished;
};

struct LogLines {
  std::vector<std::pair<int, QString>> lines;
  // Records each line's level and text in the order they are written.
  BrokerLogSink Sink() {
    return [this](int level, const QString& text) { lines.emplace_back(level, text); };
  }
};

// A fixed clock 30 seconds before 14:00, so a daily hour of 14 is 30000 ms away and jobRan reports
// a known time.
QDateTime FixedNow() { return QDateTime(QDate(2026, 6, 10), QTime(13, 59, 30), QTimeZone("Europe/Berlin")); }

// Members are built in declaration order, so jobs and log exist before the scheduler and are
// destroyed after it. The worker threads are created before any test signals a job.
struct Fixture {
  explicit Fixture(int count) : jobs(count), scheduler(jobs.Pointers(), jobs.Runner(), log.Sink(), FixedNow) {
    scheduler.CreateJobThreads();
  }
  Jobs jobs;
  LogLines log;
  CJobScheduler scheduler;
};

// While job 1 is held, a second tick and "Run Immediately" are both refused, and job 2 still runs
// on its own worker.
TEST(CJobScheduler, ATickWhileTheJobRunsIsDropped) {
  Fixture f(2);
  f.jobs[1].enabled = true;
  f.jobs.Hold();
  EXPECT_TRUE(f.scheduler.SignalJob(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobs.Started(1) == 1; }, kWaitMs));
  EXPECT_TRUE(f.scheduler.IsRunning(1));
  EXPECT_FALSE(f.scheduler.SignalJob(1));
  EXPECT_FALSE(f.scheduler.RunImmediately(1));
  // Another job is not held up by it.
  f.jobs[2].enabled = true;
  EXPECT_TRUE(f.scheduler.SignalJob(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobs.Started(2) == 1; }, kWaitMs));
  // Release lets both held runs finish; after that, job 1 accepts a tick again and runs a second
  // time.
  f.jobs.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.scheduler.IsRunning(1); }, kWaitMs));
  EXPECT_EQ(f.jobs.Finished(1), 1);
  EXPECT_TRUE(f.scheduler.SignalJob(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobs.Finished(1) == 2; }, kWaitMs));
}

// "Run Immediately" works only for an enabled job that exists and is not running.
TEST(CJobScheduler, RunImmediatelyOnlyForAnEnabledIdleJob) {
  Fixture f(1);
  EXPECT_FALSE(f.scheduler.RunImmediately(1)) << "stopped job";
  f.scheduler.SetJobRunState(true, 1);
  QSignalSpy ran(&f.scheduler, &CJobScheduler::jobRan);
  EXPECT_TRUE(f.scheduler.RunImmediately(1));
  // The run may finish before a wait would start listening: wait for the count instead.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.count() == 1; }, kWaitMs));
  EXPECT_EQ(ran.at(0).at(0).toInt(), 1);
  // jobRan carries the job number and the fixed clock's time in the scheduler's format.
  EXPECT_EQ(ran.at(0).at(1).toString(), QStringLiteral("2026/06/10 13:59:30"));
  EXPECT_FALSE(f.scheduler.RunImmediately(7)) << "no such job";
}

// Delays by mode: an interval in seconds times 1000, so 3000000 s gives 3e9 ms, beyond a 32-bit
// int. Interval 0 waits for the daily hour, 30000 ms from the fixed clock to 14:00. Interval -1
// uses GetMsToHour for hour 15.
TEST(CJobScheduler, TimersAreArmedByModeAndKilledOnStop) {
  Fixture f(3);
  f.jobs[1].interval = 3000000;  // beyond 32 bits of milliseconds
  f.jobs[2].interval = 0;
  f.jobs[2].hour = 14;
  f.jobs[3].interval = -1;
  f.jobs[3].hour = 15;
  for (int number : {1, 2, 3}) f.scheduler.SetJobRunState(true, number);
  EXPECT_EQ(f.scheduler.TimerDelayMs(1), std::int64_t{3000000} * 1000);
  EXPECT_EQ(f.scheduler.TimerDelayMs(2), 30 * 1000);
  EXPECT_EQ(f.scheduler.TimerDelayMs(3), GetMsToHour(FixedNow(), 15));
  QSignalSpy changed(&f.scheduler, &CJobScheduler::jobRunStateChanged);
  // Stopping disarms the timer (delay -1), clears enabled and emits jobRunStateChanged with number
  // and false.
  f.scheduler.SetJobRunState(false, 1);
  EXPECT_EQ(f.scheduler.TimerDelayMs(1), -1);
  EXPECT_FALSE(f.jobs[1].enabled);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.at(0), (QList<QVariant>{1, false}));
  // A stopped job is not armed by StartSetTimer; an unknown one is logged.
  EXPECT_EQ(f.scheduler.StartSetTimer(1), 0);
  EXPECT_EQ(f.scheduler.TimerDelayMs(1), -1);
  // An unknown job returns -1 and writes one level-2 log line.
  EXPECT_EQ(f.scheduler.StartSetTimer(4), -1);
  ASSERT_EQ(f.log.lines.size(), 1u);
  EXPECT_EQ(f.log.lines[0], (std::pair<int, QString>{2, QStringLiteral("StartSetTimer : POSITION Fail(Job No = 4)")}));
}

// A one-second interval ticks repeatedly, and the timer is re-armed at 1000 ms after each tick.
TEST(CJobScheduler, IntervalTicksRunTheJobAgainAndAgain) {
  Fixture f(1);
  f.jobs[1].interval = 1;
  f.scheduler.SetJobRunState(true, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobs.Finished(1) >= 2; }, kWaitMs));
  EXPECT_EQ(f.scheduler.TimerDelayMs(1), 1000) << "re-armed after each tick";
}

// ExecuteOnce enables the job and marks a pending single run. While that is pending, "Run
// Immediately" and a second ExecuteOnce are refused.
TEST(CJobScheduler, ExecuteOnceRunsAtTheNextTickThenStopsTheJob) {
  Fixture f(1);
  f.jobs[1].interval = 1;
  EXPECT_TRUE(f.scheduler.ExecuteOnce(1));
  EXPECT_TRUE(f.jobs[1].enabled);
  EXPECT_TRUE(f.scheduler.RunOncePending(1));
  EXPECT_FALSE(f.scheduler.RunImmediately(1)) << "a run-once is pending";
  EXPECT_FALSE(f.scheduler.ExecuteOnce(1)) << "already enabled";
  QSignalSpy changed(&f.scheduler, &CJobScheduler::jobRunStateChanged);
  // After the one run the job stops itself: disabled, nothing pending, timer disarmed. A
  // 2.5-second wait then checks that no second run came.
  ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, kWaitMs));
  EXPECT_EQ(changed.at(0), (QList<QVariant>{1, false}));
  EXPECT_FALSE(f.jobs[1].enabled);
  EXPECT_FALSE(f.scheduler.RunOncePending(1));
  EXPECT_EQ(f.scheduler.TimerDelayMs(1), -1);
  // No further tick comes.
  QTest::qWait(2500);
  EXPECT_EQ(f.jobs.Finished(1), 1);
}

// Stopped by hand before its run and enabled again, a run-once job is an ordinary enabled job.
TEST(CJobScheduler, EnablingAStoppedRunOnceJobClearsItsRunOnce) {
  Fixture f(1);
  ASSERT_TRUE(f.scheduler.ExecuteOnce(1));
  f.scheduler.SetJobRunState(false, 1);
  f.scheduler.SetJobRunState(true, 1);
  EXPECT_FALSE(f.scheduler.RunOncePending(1));
  QSignalSpy ran(&f.scheduler, &CJobScheduler::jobRan);
  ASSERT_TRUE(f.scheduler.RunImmediately(1)) << "the menu offers Run Immediately again";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.count() == 1; }, kWaitMs));
  // A short wait gives a stop after the run time to act before checking that the job is still
  // enabled.
  QTest::qWait(100);
  EXPECT_TRUE(f.jobs[1].enabled) << "it does not stop itself after the run";
  // An ordinary enabled job is re-armed with its 3600-second interval.
  EXPECT_EQ(f.scheduler.TimerDelayMs(1), 3600 * 1000);
}

TEST(CJobScheduler, StopWaitsForTheRunInProgressAndDeliversItsLastSignals) {
  Fixture f(2);
  f.scheduler.SetJobRunState(true, 1);
  f.jobs.Hold();
  ASSERT_TRUE(f.scheduler.RunImmediately(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.jobs.Started(1) == 1; }, kWaitMs));
  QSignalSpy ran(&f.scheduler, &CJobScheduler::jobRan);
  // StopAllJobs blocks this thread, so another thread releases the held run after 300 ms.
  std::thread releaser([&] {
    std::this_thread::sleep_for(300ms);
    f.jobs.Release();
  });
  f.scheduler.StopAllJobs();
  releaser.join();
  EXPECT_EQ(f.jobs.Finished(1), 1) << "the run was finished, not cut";
  // The jobRan signal queued during the stop is delivered before StopAllJobs returns.
  EXPECT_EQ(ran.size(), 1) << "queued while stopping, handled before StopAllJobs returned";
  EXPECT_EQ(f.jobs.Started(2), 0);
  EXPECT_FALSE(f.scheduler.SignalJob(1)) << "a stopped scheduler's workers are gone";
  // A second stop on an already stopped scheduler is called here with nothing further expected.
  f.scheduler.StopAllJobs();
}

// A run inside a call to a server that does not answer ignores the stop (the body below stands for
// it): the stop waits a few seconds, not for ever, and names the job and the row it leaves.
TEST(CJobScheduler, StopLeavesARunThatDoesNotEndAndNamesItsRow) {
  // Each case blocks the run either in a statement or in its row's commit. The expected level-2
  // log line differs in what it says about the row.
  struct Case {
    const char* what;
    bool committing;
    const char* line;
  };
  const Case cases[] = {
      {"in a statement", false,
       "No. 1 Job left at row 7 (#ID#=7) for the shutdown, inside a call to a server that does not answer: the server "
       "rolls back what the run had open, and the row and the rows after it stay for the next run"},
      {"in the row's commit", true,
       "No. 1 Job left at row 7 (#ID#=7) for the shutdown, while its commit waited for the server: whether the row "
       "was committed is not known, and it may arrive again with the next run"},
  };
  // The row's mark query and prepared list are passed to AtRow along with the row, so a left run
  // can be named by its row.
  const QString markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #ID#");
  const std::vector<ST_Prepared> noPrepared;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jobs jobs(2);
    std::mutex mutex;
    std::condition_variable answered;
    bool serverAnswers = false;
    std::atomic<bool> inCall{false};
    LogLines log;
    auto scheduler = std::make_unique<CJobScheduler>(
        jobs.Pointers(),
        [&](int number, const JobStop&, JobProgress& progress) {
          if (number != 1) return 1;
          const RecordFields row{{"#ID#", "7"}, {"#NAME#", "seven"}};
          progress.AtRow(JobProgress::RowKind::Source, 7, row, markQuery, noPrepared);
          progress.Committing(c.committing);
          std::unique_lock<std::mutex> lock(mutex);
          inCall = true;
          answered.wait(lock, [&] { return serverAnswers; });
          return 0;
        },
        log.Sink(), FixedNow);
    scheduler->CreateJobThreads();
    scheduler->SetJobRunState(true, 1);
    ASSERT_TRUE(scheduler->RunImmediately(1));
    // Waiting until the body is inside its blocking call ensures the stop happens mid-call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inCall.load(); }, kWaitMs));

    // StopAllJobs returns false when it had to leave a run still going; a second call still
    // returns false.
    EXPECT_FALSE(scheduler->StopAllJobs()) << "the run was not left";
    EXPECT_FALSE(scheduler->StopAllJobs()) << "called again";
    const std::pair<int, QString> left{2, QString::fromUtf8(c.line)};
    // The row line is written once even though the stop was asked twice.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), left), 1) << log.lines.back().second.toStdString();
    EXPECT_EQ(log.lines.size(), 2u) << "the shutdown line and the run's; none for the idle job";
    // The server answers at last: the run ends, and the scheduler can go.
    {
      std::lock_guard<std::mutex> lock(mutex);
      serverAnswers = true;
    }
    // The run is released before the scheduler is destroyed, so its body no longer waits on the
    // locals it captured by reference.
    answered.notify_all();
    scheduler.reset();
  }
}

// After StartLogPurge the purge delay is the time to hour 24, that is, to midnight.
TEST(CJobScheduler, PurgeRunsAtMidnight) {
  Fixture f(1);
  f.scheduler.StartLogPurge(QStringLiteral("/nonexistent"), 15);
  EXPECT_EQ(f.scheduler.PurgeDelayMs(), GetMsToHour(FixedNow(), 24));
}

}  // namespace
