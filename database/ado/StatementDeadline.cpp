#include "StatementDeadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace ado {
namespace {

using Clock = std::chrono::steady_clock;

// The margin after the timeout that a driver or server keeping it itself has to report it.
constexpr std::chrono::milliseconds kOwnLimitMargin{500};

// One thread for the whole process watches every statement that runs under a timeout.
class Watchdog {
 public:
  // Never destroyed: its detached thread may still wait while the program exits.
  static Watchdog& Shared() {
    static Watchdog* watchdog = new Watchdog();
    return *watchdog;
  }

  std::uint64_t Arm(SQLHSTMT statement, Clock::time_point deadline) {
    std::lock_guard lock(mutex_);
    if (!started_) {
      std::thread([this] { Watch(); }).detach();
      started_ = true;
    }
    std::uint64_t id = ++lastId_;
    watches_.emplace(id, Entry{statement, deadline, false});
    // Waking the watcher for every statement would cost each one a thread switch: it only needs
    // to hear of a deadline earlier than the one it sleeps until.
    if (deadline < wakeAt_) wake_.notify_one();
    return id;
  }

  // Whether the statement was cancelled. Once this returns, it is cancelled no more.
  bool Disarm(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto entry = watches_.find(id);
    bool cancelled = entry->second.cancelled;
    watches_.erase(entry);
    return cancelled;
  }

 private:
  struct Entry {
    SQLHSTMT statement;
    Clock::time_point deadline;
    bool cancelled;
  };

  Watchdog() = default;

  void Watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
      Clock::time_point now = Clock::now();
      Clock::time_point next = Clock::time_point::max();
      for (auto& [id, entry] : watches_) {
        if (entry.cancelled) continue;
        if (entry.deadline <= now) {
          // Under the lock, so that the statement cannot be freed meanwhile.
          SQLCancel(entry.statement);
          entry.cancelled = true;
        } else if (entry.deadline < next) {
          next = entry.deadline;
        }
      }
      wakeAt_ = next;
      if (next == Clock::time_point::max()) {
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, next);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::uint64_t, Entry> watches_;
  std::uint64_t lastId_ = 0;
  // When the watcher wakes next by itself; a statement ended before then leaves it asleep.
  Clock::time_point wakeAt_ = Clock::time_point::max();
  bool started_ = false;
};

}  // namespace

SQLRETURN ExecuteWithin(const OdbcHandle& statement, long seconds, const std::function<SQLRETURN()>& execute) {
  if (seconds <= 0) return execute();
  Watchdog& watchdog = Watchdog::Shared();
  const Clock::time_point start = Clock::now();
  std::uint64_t watch = watchdog.Arm(statement.Get(), start + std::chrono::seconds(seconds) + kOwnLimitMargin);
  SQLRETURN rc;
  try {
    rc = execute();
  } catch (...) {
    watchdog.Disarm(watch);
    throw;
  }
  // A statement that ended well just as it was cancelled keeps its result.
  if (watchdog.Disarm(watch) && !SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    throw ComError(kTimeoutExpired, QStringLiteral("ODBC"),
                   QStringLiteral("The statement ran past the command timeout of %1 seconds and was cancelled.").arg(seconds),
                   QStringLiteral("HYT00"));
  }
  // A server that stops only part of a statement at its own limit (MariaDB's SLEEP inside a
  // procedure) answers success after the time: the statement still ran past its timeout.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  if ((SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) && elapsed >= std::chrono::seconds(seconds)) {
    throw ComError(kTimeoutExpired, QStringLiteral("ODBC"),
                   QStringLiteral("The statement ran past the command timeout of %1 seconds (it ended after %2 ms, not "
                                  "stopped whole): what it did before its end may have been done.")
                       .arg(seconds)
                       .arg(elapsed.count()),
                   QStringLiteral("HYT00"));
  }
  return rc;
}

}  // namespace ado
