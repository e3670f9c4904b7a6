#pragma once
// TEventPulse: lets the window handle its input during a long loop on the GUI thread, at most
// every few tens of milliseconds rather than at every step: each turn of the event loop repaints
// what changed, which costs more than many steps.
#include "Glob.h"

#include <QElapsedTimer>

class TEventPulse {
 public:
  TEventPulse() { clock_.start(); }
  // True, once, when the interval has passed since the last time it was due.
  bool Due() {
    if (clock_.elapsed() < kIntervalMs) return false;
    clock_.restart();
    return true;
  }
  void Beat() {
    if (Due()) ProcessPendingMessages();
  }

 private:
  static constexpr qint64 kIntervalMs = 30;
  QElapsedTimer clock_;
};
