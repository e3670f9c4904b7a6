/*
 * Finds and deletes old log files in a folder, judging each file by the number its name begins
 * with, compared against a yyyymmdd cutoff.
 */
#include "LogPurge.h"

#include "LeadingInteger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

int LogPurgeCutoff(const QDate& today, int period) {
  const QDate cutoff = today.addDays(-std::max(period, 0));
  // Year, month and day packed as yyyymmdd, so that comparing the integers orders the days.
  return cutoff.year() * 10000 + cutoff.month() * 100 + cutoff.day();
}

bool IsPurgedLogName(const QString& name, int cutoff) {
  if (name == QLatin1String("Thumbs.db")) return false;
  // Only digits count: a sign or white space before them is not a date.
  if (name.isEmpty() || !name[0].isDigit()) return true;
  // Only the leading digits of the first eight characters count, so "12.log" reads as 12 and is
  // purged.
  return LeadingInteger(name.left(8)) < cutoff;
}

void DeleteOldLogFiles(const QString& folder, int period, const QDate& today,
                       const std::function<void(const QString& path)>& deleted) {
  const int cutoff = LogPurgeCutoff(today, period);
  // Hidden and system files are listed too, so they are purged by the same rule.
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    // Links are skipped, so a link's target is never deleted.
    if (entry.isSymLink() || !entry.isFile() || !IsPurgedLogName(entry.fileName(), cutoff)) continue;
    const QString path = entry.absoluteFilePath();
    if (QFile::remove(path)) deleted(path);
  }
}
