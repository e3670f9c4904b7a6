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
