/*
 * Writes level-filtered, time-stamped lines to one file per local day, all under one mutex. Add
 * builds the line, then OpenFileFor switches to the day's file (head line first),
 * WriteLostLinesLine reports lost lines when writing had been failing, and WriteWhole writes the
 * line in one piece. NoteWritten keeps the failing flag, lost-line count and first reason, and
 * calls the listener only when writing turns from working to failing or back.
 */
#include "CMorvelLogger.h"

#include "MorvelProgramFolder.h"
#include "OneLineLogText.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kNoLogLevel = 1;

QString stamp(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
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
  // Init may run again: the closed file and cleared date make the next Add reopen it, writing a
  // head line with the new settings.
  file.close();
  openFileDate.clear();
  initialised = true;
}

void CMorvelLogger::SetWriteStateListener(WriteStateListener listener) {
  std::lock_guard<std::mutex> lock(mutex);
  writeStateListener = std::move(listener);
}

bool CMorvelLogger::OpenFileFor(const QDateTime& now, QString& failure) {
  QString date = now.toString(QStringLiteral("yyyyMMdd"));
  // Set even while the file stays open, so a failure reported to the listener names the file of
  // this line's date.
  filePath = QStringLiteral("%1/%2_%3.log").arg(logFolder, date, applicationName);
  if (file.isOpen() && date == openFileDate) return true;
  file.close();
  openFileDate.clear();
  QDir().mkpath(logFolder);
  file.setFileName(filePath);
  // Unbuffered: a line reaches the file in one write, and a failed one leaves nothing behind
  // in a buffer to be written with the next.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    failure = file.errorString();
    return false;
  }
  openFileDate = date;
  if (WriteWhole(QStringLiteral("%1 ---- %2\n").arg(stamp(now), header).toUtf8(), failure)) return true;
  // A file whose head line failed is closed and forgotten, so the next Add tries the whole opening
  // again.
  file.close();
  openFileDate.clear();
  return false;
}

bool CMorvelLogger::WriteWhole(const QByteArray& bytes, QString& failure) {
  const int descriptor = file.handle();
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    failure = ErrnoText(errno);
    return false;
  }
  qsizetype written = 0;
  // write may take fewer bytes than asked; the loop resumes after them, and a call interrupted by
  // a signal is retried.
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (count > 0) {
      written += count;
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      failure = count < 0 ? ErrnoText(errno) : QStringLiteral("the file takes no more bytes");
      // The part that was written would run into the next line.
      if (written > 0 && S_ISREG(status.st_mode) && ::ftruncate(descriptor, status.st_size) != 0) {
        failure += QStringLiteral("; the part written could not be taken back: ") + ErrnoText(errno);
      }
      return false;
    }
  }
  return true;
}

bool CMorvelLogger::WriteLostLinesLine(const QDateTime& now, QString& failure) {
  // Example: after three failed Adds, the next writes "... ---- 3 lines could not be written
  // before this one (first reason)" ahead of its own line.
  return WriteWhole(QStringLiteral("%1 ---- %2 lines could not be written before this one (%3)\n")
                        .arg(stamp(now), QString::number(lostLines), lostReason)
                        .toUtf8(),
                    failure);
}

void CMorvelLogger::NoteWritten(bool written, const QString& failure) {
  // Example: fail, fail, success calls the listener with writable false and the first reason, then
  // with writable true and 2 lost lines.
  if (!written) {
    ++lostLines;
    if (failing) return;
    failing = true;
    lostReason = failure;
    if (writeStateListener) writeStateListener({false, filePath, failure, 0});
    return;
  }
  if (!failing) return;
  failing = false;
  if (writeStateListener) writeStateListener({true, filePath, QString(), lostLines});
  lostLines = 0;
}

int CMorvelLogger::Add(int level, const QString& text) {
  std::lock_guard<std::mutex> lock(mutex);
  // Returns 0 before Init, when the configured level is kNoLogLevel or less, or when the line's
  // level exceeds it: with level 3, levels up to 3 are written.
  if (!initialised || configuredLevel <= kNoLogLevel || level > configuredLevel) return 0;
  QDateTime now = clock();
  const QByteArray line =
      QStringLiteral("%1 [%2] %3\n").arg(stamp(now), QString::number(level), OneLineLogText(text)).toUtf8();
  QString failure;
  // Each line goes to the file at once: the broker may be killed, and operators read the file
  // while it runs.
  const bool written = OpenFileFor(now, failure) && (!failing || WriteLostLinesLine(now, failure)) &&
                       WriteWhole(line, failure);
  NoteWritten(written, failure);
  return written ? 1 : -1;
}
