#pragma once
// Daily log files of the broker family. Init once, then Add from any thread. A line is written when
// its level is at most the configured level; a configured level of 1 ("no log") or below writes
// nothing. Files lie in the log folder (default: "Log" under the program folder) and are named
// "yyyymmdd_<application>.log" after the local date of the line, so a new file starts at midnight.
// Each line: "yyyy-MM-dd HH:mm:ss.zzz [level] text", the text's control and direction characters
// escaped (OneLineLogText.h).
//
// A line is written whole or not at all: a write that fails part-way (a full disk) is taken back,
// so that no cut line runs into the next. When writing fails, and when it works again, the
// listener hears of it once; the first line written again is preceded by one that says how many
// were lost.
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>
#include <mutex>

class CMorvelLogger {
 public:
  using Clock = std::function<QDateTime()>;
  // A change between writing and failing to write: the file, and why it failed (writable false)
  // or how many lines were lost meanwhile (writable true).
  struct WriteState {
    bool writable;
    QString file;
    QString reason;
    long lostLines;
  };
  using WriteStateListener = std::function<void(const WriteState&)>;

  CMorvelLogger();
  // For tests and installs that keep logs elsewhere; clock gives the local time of each line.
  CMorvelLogger(QString logFolder, Clock clock);

  // level: the configured level, kept as given; levelName, applicationName, version and
  // releaseDate head every file this logger opens.
  void Init(int level, const QString& levelName, const QString& applicationName, const QString& version,
            const QString& releaseDate);
  // Called inside Add, under the logger's lock, so the changes arrive in their order: it must
  // not call Add.
  void SetWriteStateListener(WriteStateListener listener);
  // 1: written; 0: above the configured level (or before Init); -1: the file could not be written.
  int Add(int level, const QString& text);

  QString LogFolder() const { return logFolder; }

 private:
  // The file of the day, opened (with its head line) when it is not; false with the reason.
  bool OpenFileFor(const QDateTime& now, QString& failure);
  // The whole of `bytes` at the end of the open file, or nothing of them; false with the reason.
  bool WriteWhole(const QByteArray& bytes, QString& failure);
  // Writes the line that says how many lines were lost, once writing works again.
  bool WriteLostLinesLine(const QDateTime& now, QString& failure);
  void NoteWritten(bool written, const QString& failure);

  QString logFolder;
  Clock clock;
  std::mutex mutex;
  bool initialised = false;
  int configuredLevel = 0;
  QString header;
  QString applicationName;
  QString openFileDate;
  QString filePath;  // of the line being written
  QFile file;
  WriteStateListener writeStateListener;
  bool failing = false;
  long lostLines = 0;
  QString lostReason;
};
