#pragma once
// Daily log files of the broker family. Init once, then Add from any thread. A line is written when
// its level is at most the configured level; a configured level of 1 ("no log") or below writes
// nothing. Files lie in the log folder (default: "Log" under the program folder) and are named
// "yyyymmdd_<application>.log" after the local date of the line, so a new file starts at midnight.
// Each line: "yyyy-MM-dd HH:mm:ss.zzz [level] text", the text's control and direction characters
// escaped (OneLineLogText.h).
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>
#include <mutex>

class CMorvelLogger {
 public:
  using Clock = std::function<QDateTime()>;

  CMorvelLogger();
  // For tests and installs that keep logs elsewhere; clock gives the local time of each line.
  CMorvelLogger(QString logFolder, Clock clock);

  // level: the configured level, kept as given; levelName, applicationName, version and
  // releaseDate head every file this logger opens.
  void Init(int level, const QString& levelName, const QString& applicationName, const QString& version,
            const QString& releaseDate);
  // 1: written; 0: above the configured level (or before Init); -1: the file could not be written.
  int Add(int level, const QString& text);

  QString LogFolder() const { return logFolder; }

 private:
  bool OpenFileFor(const QDateTime& now);

  QString logFolder;
  Clock clock;
  std::mutex mutex;
  bool initialised = false;
  int configuredLevel = 0;
  QString header;
  QString applicationName;
  QString openFileDate;
  QFile file;
};
