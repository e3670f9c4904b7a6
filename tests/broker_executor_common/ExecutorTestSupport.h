#pragma once
// Real databases for the job executor's tests: SQLite files through the SQLite3 ODBC driver and
// PostgreSQL and MariaDB databases on the private test servers, each checked with its own
// command-line client, and a recorder for the executor's log lines.
#include "BrokerLogLevel.h"
#include "BrokerTestFolder.h"
#include "JobRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace executortest {

enum class Engine { Sqlite, Postgres, Maria };

// Runs a program without a shell; returns what it wrote to stdout and stderr.
std::string RunProgram(const std::vector<std::string>& arguments);

class TestDatabase {
 public:
  TestDatabase(Engine engine, const std::string& prefix);
  // One made before, by its file path or database name (another process's, say).
  static TestDatabase Existing(Engine engine, const std::string& name);

  Engine engine() const { return engine_; }
  const std::string& name() const { return name_; }
  // The connection text a job step carries.
  QString ConnectionString() const;
  // Runs SQL with the engine's own client; rows come back one a line, columns separated by "|",
  // NULL as an empty column. MariaDB's client session reads || as concatenation, as the others do.
  std::string Run(const std::string& sql) const;
  // Ends every other connection to a server's database.
  void TerminateConnections() const;
  // Removes the file or drops the database.
  void Remove() const;

 private:
  TestDatabase() = default;

  Engine engine_ = Engine::Sqlite;
  std::string name_;  // file path or database name
};

// Keeps every line; `onLine`, when set, runs inside the executor's call for each line.
class LogRecorder {
 public:
  BrokerLogSink Sink();
  const std::vector<LogLine>& Lines() const { return lines; }
  int Count(const QString& text) const;  // lines equal to text
  int CountContaining(const QString& part) const;
  bool HasLevel2Containing(const QString& part) const;
  QString Dump() const;
  std::function<void(const LogLine&)> onLine;

 private:
  std::vector<LogLine> lines;
};

// Runs the job once, as the scheduler does, and closes the databases.
int RunJob(const ST_Job& job, LogRecorder& log);

// A number's text without trailing zeros of the fraction ("12.5000" -> "12.5", "12.0" -> "12").
std::string CanonicalNumber(const std::string& text);
// Result rows with every number-looking column made canonical.
std::string CanonicalRows(const std::string& rows);

// Makes the process's C locale one with a comma as decimal separator; false when none can be made.
bool UseCommaDecimalLocale();

}  // namespace executortest
