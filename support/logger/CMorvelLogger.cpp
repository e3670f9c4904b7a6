#include "CMorvelLogger.h"

#include "MorvelProgramFolder.h"
#include "OneLineLogText.h"

#include <QDir>

#include <utility>

namespace {
constexpr int kNoLogLevel = 1;

QString stamp(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }
}  // namespace

CMorvelLogger::CMorvelLogger()
    : CMorvelLogger(MorvelProgramFolder() + QStringLiteral("/Log"), [] { return QDateTime::currentDateTime(); }) {}

CMorvelLogger::CMorvelLogger(QString logFolder, Clock clock)
    : logFolder(std::move(logFolder)), clock(std::move(clock)) {}

void CMorvelLogger::Init(int level, const QString& levelName, const QString& applicationName,
                         const QString& version, const QString& releaseDate) {
  std::lock_guard<std::mutex> lock(mutex);
  configuredLevel = level;
  this->applicationName = applicationName;
  // Single-pass arg(): a "%n" inside one of the texts is never taken for a marker.
  header = QStringLiteral("%1 %2 (%3), log level %4 %5")
               .arg(applicationName, version, releaseDate, QString::number(level), levelName);
  file.close();
  openFileDate.clear();
  initialised = true;
}

bool CMorvelLogger::OpenFileFor(const QDateTime& now) {
  QString date = now.toString(QStringLiteral("yyyyMMdd"));
  if (file.isOpen() && date == openFileDate) return true;
  file.close();
  if (!QDir().mkpath(logFolder)) return false;
  file.setFileName(QStringLiteral("%1/%2_%3.log").arg(logFolder, date, applicationName));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
  openFileDate = date;
  file.write(QStringLiteral("%1 ---- %2\n").arg(stamp(now), header).toUtf8());
  return true;
}

int CMorvelLogger::Add(int level, const QString& text) {
  std::lock_guard<std::mutex> lock(mutex);
  if (!initialised || configuredLevel <= kNoLogLevel || level > configuredLevel) return 0;
  QDateTime now = clock();
  if (!OpenFileFor(now)) return -1;
  QString line = QStringLiteral("%1 [%2] %3\n")
                     .arg(stamp(now), QString::number(level), OneLineLogText(text));
  // Flushed per line: the broker may be killed, and operators read the file while it runs.
  if (file.write(line.toUtf8()) < 0 || !file.flush()) return -1;
  return 1;
}
