#pragma once
// A single-shot timer for delays beyond the 32-bit milliseconds of QTimer: a long delay runs as
// a chain of shorter ones. Lives on the thread that creates it.
#include <QTimer>

#include <cstdint>
#include <functional>

class LongTimer {
 public:
  explicit LongTimer(std::function<void()> fired);
  LongTimer(const LongTimer&) = delete;
  LongTimer& operator=(const LongTimer&) = delete;

  // Restarts the timer; a delay below 0 counts as 0.
  void Start(std::int64_t ms);
  void Stop();
  bool IsActive() const { return timer.isActive(); }
  // The delay of the running Start; -1 when the timer is stopped or has fired.
  std::int64_t ArmedMs() const { return IsActive() ? armed : -1; }

 private:
  void StartChunk();
  void OnTimeout();

  QTimer timer;
  std::int64_t remaining = 0;
  std::int64_t armed = -1;
  std::function<void()> fired;
};
