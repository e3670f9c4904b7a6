#pragma once
// The broker's configuration: the database list ("Morvel Database.xml") with its passwords
// decrypted, the job list ("Morvel Joblist.xml") with the query and filter files it names, and
// every job step bound to its database. Loaded once at start-up (LoadConfiguration); afterwards
// only ST_Job::enabled changes. Every message goes to the log sink with its level.
#include "BrokerLogLevel.h"
#include "CMorvelMarkup.h"
#include "JobProgress.h"
#include "JobRecords.h"
#include "JobStop.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The step a query or filter file belongs to, named in log lines.
enum class QueryFileKind : int { Pre = 1, Source = 2, Destination = 3, Mark = 5, PreMark = 6 };
QString QueryFileKindName(QueryFileKind kind);

enum class ConnectionValueKey { User, Password };

class CJobData {
 public:
  explicit CJobData(BrokerLogSink sink);
  CJobData(BrokerLogSink sink, QString programFolder);

  // The loading sequence, stopping at the first failure: both lists must hold at least one item,
  // then LoadDatabaseList, PasswordDecoder, LoadJobList, InsertDatabaseInfo.
  bool LoadConfiguration();

  bool LoadDatabaseList();
  // The list items of the document Reader() holds (LoadDatabaseList after loading the file).
  bool ReadDatabaseList();
  // Builds every database's fullConnectionString. False when a password does not decrypt.
  bool PasswordDecoder();
  bool LoadJobList();
  // The jobs of the document Reader() holds (LoadJobList after loading the file).
  bool ReadJobList();
  // Binds the pre, source and destination step of every job to its database. False when a job
  // names a database the list does not hold.
  bool InsertDatabaseInfo();

  // Reads program folder + "/" + fileName into text. False only when the file exists but could
  // not be read; a missing file gives an empty text.
  bool GetQueryFilePath(QueryFileKind kind, const QString& fileName, QString& text);
  // The file's text; empty when the file does not exist; no value when reading it failed.
  std::optional<QString> ReadQueryFile(const QString& path, QueryFileKind kind);

  // The user ("User ID=", else "UID=") or password ("Password=", else "PWD=") item of a
  // connection string; keys without regard to case, values as written (a braced value unbraced).
  static QString GetConnectionValue(const QString& connectionString, ConnectionValueKey key);

  // Runs job `number` once on the calling thread between the lines "No. n Job Start" and
  // "No. n Job End"; 1 = success, 0 = failure. Lines above `levelRead` are not made. A requested
  // `stop` ends the run at its next row boundary; `progress` hears where the run is.
  int RunJob(int number, int levelRead, const JobStop* stop = nullptr, JobProgress* progress = nullptr);
  int ExecuteJob(int number, int levelRead, const JobStop* stop = nullptr, JobProgress* progress = nullptr);

  CMorvelMarkup& Reader() { return reader; }
  const std::vector<std::unique_ptr<ST_Database>>& Databases() const { return databases; }
  const std::vector<std::unique_ptr<ST_Job>>& Jobs() const { return jobs; }
  // Job `number` (1-based); null when there is none.
  ST_Job* Job(int number) const;
  int DatabaseCount() const { return databaseCount; }
  int JobCount() const { return jobCount; }
  const QString& ProgramFolder() const { return programFolder; }

 private:
  void Log(int level, const QString& text) const;
  bool Fail(const QString& text) const;
  bool ExplainEmptyList(const QString& path, const QString& fileLabel, const char* itemName);
  bool ReadDatabaseItem(ST_Database& database);
  // The optional command_timeout attribute; a value that is no whole number of seconds fails.
  bool ReadCommandTimeout(ST_Database& database);
  bool ReadJobItem(ST_Job& job);
  bool ReadPreStep(ST_Job& job);
  bool ReadSourceStep(ST_Job& job);
  bool ReadDestinationStep(ST_Job& job);
  bool ReadMarkStep(const ST_Job& job, const char* element, const char* queryElement, QueryFileKind kind, const QString& structureFail,
                    const QString& readFail, QString& query, std::vector<ST_Prepared>& prepared);
  void ReadWebHost(ST_Job& job);
  bool CheckPlaceholders(const ST_Job& job, QueryFileKind kind, const QString& fileName, const QString& query) const;
  std::vector<ST_Prepared> ReadPreparedChildren(bool withAttributes);
  bool ReadFilterFile(QueryFileKind kind, std::vector<ST_Filter>& filters);
  // Logs and refuses a job whose source and destination open the same SQLite file.
  bool SharesSqliteFile(const ST_Job& job) const;
  bool BindStep(const ST_Job& job, const char* label, const QString& databaseName, const QString& tamsel,
                bool needsDatabase, QString& connection, QString& user, QString& password, QString& characterSet,
                QString& listener, long& commandTimeout);

  BrokerLogSink sink;
  QString programFolder;
  CMorvelMarkup reader;
  std::vector<std::unique_ptr<ST_Database>> databases;
  int databaseCount = 0;
  int jobCount = 0;
  std::vector<std::unique_ptr<ST_Job>> jobs;
};
