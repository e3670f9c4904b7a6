#include "JobSchedule.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// Minutes after a wall-clock time within which the clock shows a time again: the longest jump
// of any zone is a whole day.
constexpr int kLongestGapMinutes = 48 * 60;

// `day` and `time` by the clock `like` is read on (its zone, or local time).
QDateTime OnClockOf(const QDateTime& like, QDate day, QTime time) {
  if (like.timeSpec() == Qt::TimeZone) return QDateTime(day, time, like.timeZone());
  if (like.timeSpec() == Qt::OffsetFromUTC) return QDateTime(day, time, Qt::OffsetFromUTC, like.offsetFromUtc());
  return QDateTime(day, time, like.timeSpec());
}

// The first time at or after `day` `time` that the clock shows: a time a spring-forward change
// skips does not exist, and that day the hour comes at the end of the gap. A time the clock
// shows twice at an autumn change is taken once.
QDateTime FirstShownTime(const QDateTime& like, QDate day, QTime time) {
  QDateTime shown = OnClockOf(like, day, time);
  for (int minute = 0; !shown.isValid() && minute < kLongestGapMinutes; ++minute) {
    time = time.addSecs(60);
    if (time == QTime(0, 0)) day = day.addDays(1);
    shown = OnClockOf(like, day, time);
  }
  return shown;
}

}  // namespace

std::int64_t GetMsToHour(const QDateTime& now, int hour) {
  // A negative hour would name a time already past and fire at once, again and again.
  hour = std::max(hour, 0);
  const QDateTime second = now.addMSecs(-now.time().msec());
  QDate day = second.date();
  if (second.time().hour() >= hour) day = day.addDays(1);
  // Hour 24 and beyond roll into the following days, as a calendar time would.
  const QDateTime target = FirstShownTime(second, day.addDays(hour / 24), QTime(hour % 24, 0));
  return second.msecsTo(target);
}

std::int64_t JobTimerDelayMs(int interval, int hour, const QDateTime& now) {
  if (interval > 0) return static_cast<std::int64_t>(interval) * 1000;
  return GetMsToHour(now, hour);
}
