#include "JobSchedule.h"

#include <algorithm>

std::int64_t GetMsToHour(const QDateTime& now, int hour) {
  // A negative hour would name a time already past and fire at once, again and again.
  hour = std::max(hour, 0);
  const QDateTime second = now.addMSecs(-now.time().msec());
  QDate day = second.date();
  if (second.time().hour() >= hour) day = day.addDays(1);
  // Hour 24 and beyond roll into the following days, as a calendar time would.
  QDateTime target = second;
  target.setDate(day.addDays(hour / 24));
  target.setTime(QTime(hour % 24, 0));
  return second.msecsTo(target);
}

std::int64_t JobTimerDelayMs(int interval, int hour, const QDateTime& now) {
  if (interval > 0) return static_cast<std::int64_t>(interval) * 1000;
  return GetMsToHour(now, hour);
}
