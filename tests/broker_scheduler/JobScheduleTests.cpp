// When timers fire: hour mode across midnight and daylight-saving changes, long intervals, and
// which log files the daily purge deletes.
#include "JobSchedule.h"
#include "LogPurge.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ctime>
#include <cstdint>
#include <set>

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kHour = 3600 * kSecond;

QDateTime Berlin(int year, int month, int day, int hour, int minute, int second, int msec = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), QTimeZone("Europe/Berlin"));
}

struct HourCase {
  const char* what;
  QDateTime now;
  int hour;
  std::int64_t expected;
};

TEST(GetMsToHour, CountsRealTimeUntilTheNextWallClockHour) {
  const HourCase cases[] = {
      {"later today", Berlin(2026, 6, 10, 13, 59, 30), 14, 30 * kSecond},
      {"hour already begun: tomorrow", Berlin(2026, 6, 10, 14, 30, 0), 14, 23 * kHour + 30 * 60 * kSecond},
      {"exactly the hour: a day", Berlin(2026, 6, 10, 14, 0, 0), 14, 24 * kHour},
      {"milliseconds are dropped", Berlin(2026, 6, 10, 13, 59, 59, 999), 14, kSecond},
      {"24 is the next midnight", Berlin(2026, 6, 10, 23, 59, 0), 24, 60 * kSecond},
      {"0 is the next midnight too", Berlin(2026, 6, 10, 0, 0, 1), 0, 24 * kHour - kSecond},
      {"across the year's end", Berlin(2026, 12, 31, 23, 0, 0), 1, 2 * kHour},
      {"a negative hour is midnight", Berlin(2026, 6, 10, 22, 0, 0), -5, 2 * kHour},
      // 29 March 2026: clocks go from 02:00 to 03:00, the day has 23 hours.
      {"spring forward: an hour less", Berlin(2026, 3, 29, 1, 0, 0), 4, 2 * kHour},
      {"spring forward: next day's hour", Berlin(2026, 3, 28, 14, 0, 0), 14, 23 * kHour},
      // 25 October 2026: clocks go from 03:00 back to 02:00, the day has 25 hours.
      {"fall back: an hour more", Berlin(2026, 10, 25, 1, 0, 0), 4, 4 * kHour},
      {"fall back: midnight to midnight", Berlin(2026, 10, 25, 0, 0, 0), 24, 25 * kHour},
  };
  for (const HourCase& c : cases) {
    EXPECT_EQ(GetMsToHour(c.now, c.hour), c.expected) << c.what;
    // Whatever the day, the timer lands on the hour by the wall clock.
    const QDateTime fired = c.now.addMSecs(-c.now.time().msec()).addMSecs(GetMsToHour(c.now, c.hour));
    EXPECT_EQ(fired.time(), QTime(std::max(c.hour, 0) % 24, 0)) << c.what;
  }
}

// An hour-mode timer as the scheduler runs it from `start` to `end`: armed, fired, a second's
// run, armed again. The times it fired at, by the clock's own zone.
QStringList FireTimes(const QDateTime& start, const QDateTime& end, int hour) {
  QStringList fired;
  QDateTime now = start;
  while (fired.size() < 20) {
    const std::int64_t delay = GetMsToHour(now, hour);
    if (delay <= 0) return fired << QStringLiteral("at once after ") + now.toString(Qt::ISODate);
    now = now.addMSecs(delay);
    if (now > end) break;
    fired << now.toString(Qt::ISODate);
    now = now.addSecs(1);
  }
  return fired;
}

QDateTime InZone(const char* zone, int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(zone));
}

struct ChangeCase {
  const char* what;
  QDateTime start;
  QDateTime end;
  int hour;
  QStringList fired;
};

// Once a wall-clock day, across both changes: an hour the spring change skips comes at the end
// of its gap, an hour the autumn change shows twice comes once.
TEST(GetMsToHour, FiresOnceADayAcrossDaylightSavingChanges) {
  const ChangeCase cases[] = {
      {"Berlin, 2 o'clock skipped", InZone("Europe/Berlin", 2027, 3, 27, 1, 59, 50),
       InZone("Europe/Berlin", 2027, 3, 29, 12), 2,
       {"2027-03-27T02:00:00+01:00", "2027-03-28T03:00:00+02:00", "2027-03-29T02:00:00+02:00"}},
      {"Berlin, 2 o'clock twice", InZone("Europe/Berlin", 2027, 10, 30, 1), InZone("Europe/Berlin", 2027, 11, 1, 12),
       2, {"2027-10-30T02:00:00+02:00", "2027-10-31T02:00:00+01:00", "2027-11-01T02:00:00+01:00"}},
      {"New York, 2 o'clock skipped", InZone("America/New_York", 2027, 3, 13, 0),
       InZone("America/New_York", 2027, 3, 15, 12), 2,
       {"2027-03-13T02:00:00-05:00", "2027-03-14T03:00:00-04:00", "2027-03-15T02:00:00-04:00"}},
      {"New York, 1 o'clock twice", InZone("America/New_York", 2027, 11, 6, 0),
       InZone("America/New_York", 2027, 11, 8, 12), 1,
       {"2027-11-06T01:00:00-04:00", "2027-11-07T01:00:00-05:00", "2027-11-08T01:00:00-05:00"}},
      {"Santiago, midnight skipped", InZone("America/Santiago", 2027, 9, 3, 12),
       InZone("America/Santiago", 2027, 9, 6, 12), 24,
       {"2027-09-04T00:00:00-04:00", "2027-09-05T01:00:00-03:00", "2027-09-06T00:00:00-03:00"}},
      {"Santiago, the hour before midnight twice", InZone("America/Santiago", 2027, 4, 2, 12),
       InZone("America/Santiago", 2027, 4, 5, 12), 24,
       {"2027-04-03T00:00:00-03:00", "2027-04-04T00:00:00-04:00", "2027-04-05T00:00:00-04:00"}},
  };
  for (const ChangeCase& c : cases) EXPECT_EQ(FireTimes(c.start, c.end, c.hour), c.fired) << c.what;
}

// The program's clock is local time: the process's zone decides.
TEST(GetMsToHour, LocalTimeFollowsTheProcessZone) {
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  const QDateTime start(QDate(2027, 3, 27), QTime(1, 59, 50), Qt::LocalTime);
  const QStringList fired = FireTimes(start, start.addDays(2), 2);
  if (saved.isNull()) qunsetenv("TZ"); else qputenv("TZ", saved);
  tzset();
  EXPECT_EQ(fired, (QStringList{"2027-03-27T02:00:00", "2027-03-28T03:00:00"}));
}

TEST(JobTimerDelayMs, IntervalInSecondsWithoutWrapElseHourMode) {
  const QDateTime now = Berlin(2026, 6, 10, 13, 0, 0);
  EXPECT_EQ(JobTimerDelayMs(60, 14, now), 60 * kSecond);
  // Beyond 32 bits of milliseconds (about 24.8 days).
  EXPECT_EQ(JobTimerDelayMs(3000000, 14, now), std::int64_t{3000000} * kSecond);
  EXPECT_EQ(JobTimerDelayMs(2147483647, 0, now), std::int64_t{2147483647} * kSecond);
  // Interval 0 and below: hour mode.
  EXPECT_EQ(JobTimerDelayMs(0, 14, now), kHour);
  EXPECT_EQ(JobTimerDelayMs(-10, 14, now), kHour);
}

struct PurgeCase {
  const char* name;
  bool deleted;
};

TEST(LogPurge, DeletesByCalendarDaysAndNamesWithoutDates) {
  // 1 March of a year without 29 February, 15 days kept: 13 February and before go.
  const int cutoff = LogPurgeCutoff(QDate(2027, 3, 1), 15);
  EXPECT_EQ(cutoff, 20270214);
  const PurgeCase cases[] = {
      {"20270213_Broker.log", true},  {"20270214_Broker.log", false}, {"20270301_Broker.log", false},
      {"20261231.log", true},         {"notes.txt", true},            {".hidden", true},
      {"Thumbs.db", false},           {"thumbs.db", true},            {"2027.log", true},
      {"20270214", false},            {"-20270301.log", true},        {"99999999_future.log", false},
  };
  for (const PurgeCase& c : cases) EXPECT_EQ(IsPurgedLogName(QString::fromUtf8(c.name), cutoff), c.deleted) << c.name;
}

TEST(LogPurge, CutoffCountsCalendarDaysNotSeconds) {
  EXPECT_EQ(LogPurgeCutoff(QDate(2028, 3, 1), 15), 20280215);  // leap year
  EXPECT_EQ(LogPurgeCutoff(QDate(2026, 3, 30), 1), 20260329);   // the day after a 23-hour day
  EXPECT_EQ(LogPurgeCutoff(QDate(2026, 1, 5), 10), 20251226);
  // Period 0: everything before today; a negative period never reaches today's file.
  EXPECT_EQ(LogPurgeCutoff(QDate(2026, 6, 10), 0), 20260610);
  EXPECT_EQ(LogPurgeCutoff(QDate(2026, 6, 10), -3), 20260610);
}

TEST(LogPurge, DeletesOnlyRegularFilesOfTheFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.path();
  for (const char* name : {"20260101_Broker.log", "20260609_Broker.log", "20260610_Broker.log", "readme", "Thumbs.db"}) {
    QFile file(path + u'/' + QString::fromUtf8(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QDir(path).mkdir(QStringLiteral("old"));
  QDir(path).mkdir(QStringLiteral("20200101_archive"));
  QTemporaryDir outside;
  QFile kept(outside.path() + QStringLiteral("/20200101_keep.log"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::link(kept.fileName(), path + QStringLiteral("/20200101_link.log")));

  std::set<QString> deleted;
  DeleteOldLogFiles(path, 0, QDate(2026, 6, 10), [&](const QString& file) { deleted.insert(QFileInfo(file).fileName()); });

  EXPECT_EQ(deleted, (std::set<QString>{"20260101_Broker.log", "20260609_Broker.log", "readme"}));
  const QStringList left = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  EXPECT_EQ(left, (QStringList{"20200101_archive", "20200101_link.log", "20260610_Broker.log", "Thumbs.db", "old"}));
  EXPECT_TRUE(QFile::exists(kept.fileName()));
}

}  // namespace
