#pragma once
// A temporary broker program folder: fixture files copied in, placeholders filled, and the
// configuration's log lines captured.
#include "CJobData.h"
#include "QStringPrinter.h"

#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct LogLine {
  int level;
  QString text;
  bool operator==(const LogLine&) const = default;
};
void PrintTo(const LogLine& line, std::ostream* out);

class BrokerTestFolder {
 public:
  BrokerTestFolder();

  const QString& Path() const { return path; }
  // Copies tests/broker/fixtures/<name> into the folder, replacing each key of `fill` by its value
  // in the two XML lists.
  void CopyFixture(const QString& name, const std::map<QString, QString>& fill = {});
  void Write(const QString& relativePath, const QByteArray& bytes);

  // A CJobData on this folder whose log lines go to Log().
  std::unique_ptr<CJobData> NewJobData();
  const std::vector<LogLine>& Log() const { return log; }
  std::vector<LogLine> LogAtLevel(int level) const;
  bool LogContains(const QString& part) const;

 private:
  QString path;
  std::vector<LogLine> log;
};

// The password cipher text the encryption tool would write for `password` on this host.
QString EncryptedPassword(const QString& password);
