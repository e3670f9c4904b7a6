#include "LongTimer.h"

#include <algorithm>
#include <climits>
#include <utility>

LongTimer::LongTimer(std::function<void()> fired) : fired(std::move(fired)) {
  timer.setSingleShot(true);
  // A coarse timer may fire early; an hour-mode job re-armed a little before its hour would run twice.
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [this] { OnTimeout(); });
}

void LongTimer::Start(std::int64_t ms) {
  armed = std::max<std::int64_t>(ms, 0);
  remaining = armed;
  StartChunk();
}

void LongTimer::Stop() {
  timer.stop();
  remaining = 0;
}

void LongTimer::StartChunk() {
  const std::int64_t chunk = std::min<std::int64_t>(remaining, INT_MAX);
  remaining -= chunk;
  timer.start(static_cast<int>(chunk));
}

void LongTimer::OnTimeout() {
  if (remaining > 0) {
    StartChunk();
    return;
  }
  fired();
}
