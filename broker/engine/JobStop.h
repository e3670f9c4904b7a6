#pragma once
// The broker's shutdown as the running jobs see it: set once, read at every row boundary, and
// waking any wait a job is in (the web host's interval between posts).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class JobStop {
 public:
  void Request();
  bool Requested() const { return requested; }
  // Waits `duration` unless the stop comes first; true when it came.
  bool WaitFor(std::chrono::milliseconds duration) const;

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable wake;
  std::atomic<bool> requested{false};
};
