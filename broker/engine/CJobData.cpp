/*
 * Loads the broker's configuration and runs single jobs. LoadConfiguration reads the database list
 * and then decrypts each password into a full connection string. It then reads the job list, whose
 * pre, source, destination, mark and premark steps pull in their query and filter files, and binds
 * each step to a database by name. All reading goes through the one shared reader, whose cursor
 * moves in and out of elements, so the order of the Read calls follows the order of elements in
 * the files. RunJob and ExecuteJob hand a loaded job to CJobExecutor.
 */
#include "CJobData.h"

#include "AgentConnectionText.h"
#include "CJobExecutor.h"
#include "FilterFile.h"
#include "LeadingInteger.h"
#include "MorvelProgramFolder.h"
#include "PasswordCipherText.h"
#include "QueryFile.h"
#include "RegularFile.h"
#include "SqlZoneScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

#include <exception>
#include <new>
#include <utility>

namespace {

// Labels that name the two list files in the messages of ExplainEmptyList and in load failures;
// the paths themselves come from the reader.
const QString kDatabaseListLabel = QStringLiteral("Morvel Database.xml");
const QString kJobListLabel = QStringLiteral("Morvel Joblist.xml");

// The list does not say whether the agent or a driver reads the string: both readings are masked.
QString masked(const QString& connectionString) {
  // The connection string passes through std::string only because MaskAgentConnectionText works on
  // it; the masking itself happens there.
  return QString::fromStdString(MaskAgentConnectionText(connectionString.toStdString()));
}

// A value that would end its item early or be read differently is braced, "}" doubled.
QString connectionValue(const QString& value) {
  // A value is plain when it holds no ";", "{" or "}" and has no leading or trailing space: "p;q"
  // becomes "{p;q}", "x}y" becomes "{x}}y}", and "abc" stays as it is.
  bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
               !value.contains(QLatin1Char('}')) && value == value.trimmed();
  if (plain) return value;
  return QLatin1Char('{') + QString(value).replace(QLatin1String("}"), QLatin1String("}}")) + QLatin1Char('}');
}

// Items of a connection string split at ";", a braced value kept whole.
QStringList connectionItems(const QString& connectionString) {
  // Characters build up in item until an unbraced ";" closes it. For "Password={a;b}}c};X=1" the
  // brace opens after "Password=", the ";" inside is kept, "}}" is copied whole, and the lone "}"
  // closes the brace. This gives "Password={a;b}}c}" and "X=1"; the last item is always added, so
  // an empty string gives one empty item.
  QStringList items;
  QString item;
  bool braced = false;
  for (qsizetype i = 0; i < connectionString.size(); ++i) {
    QChar c = connectionString[i];
    if (braced && c == QLatin1Char('}')) {
      bool escaped = i + 1 < connectionString.size() && connectionString[i + 1] == QLatin1Char('}');
      item += c;
      if (escaped) item += connectionString[++i];
      else braced = false;
      continue;
    }
    if (!braced && c == QLatin1Char(';')) {
      items << item;
      item.clear();
      continue;
    }
    // A "{" opens a braced value only right after "=", so "A{b" in the middle of a value is copied
    // as ordinary text.
    if (!braced && c == QLatin1Char('{') && item.endsWith(QLatin1Char('='))) braced = true;
    item += c;
  }
  items << item;
  return items;
}

// Strips one pair of outer braces and halves doubled "}": "{a;b}}c}" becomes "a;b}c"; a value
// shorter than two characters or without both braces comes back unchanged.
QString unbraced(const QString& value) {
  if (value.size() < 2 || !value.startsWith(QLatin1Char('{')) || !value.endsWith(QLatin1Char('}'))) return value;
  return value.mid(1, value.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
}

// The SQLite file a connection string opens, as an absolute path; empty for another driver or
// a data source named by DSN.
QString sqliteFile(const QString& connectionString) {
  // Keys are trimmed and compared without regard to case, and a later DRIVER or DATABASE item
  // overwrites an earlier one.
  QString driver;
  QString file;
  for (const QString& item : connectionItems(connectionString)) {
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    if (equals < 0) continue;
    const QString key = item.left(equals).trimmed();
    const QString value = unbraced(item.mid(equals + 1).trimmed());
    if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0) driver = value;
    if (key.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) file = value;
  }
  if (file.isEmpty() || !driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) return QString();
  const QFileInfo info(file);
  // An existing file gets its canonical path, with links resolved, so two spellings of one file
  // compare equal; a file not yet created gets its absolute path, so the string comparison in
  // SameFile still works.
  return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// The same file by path, or by device and inode: a hard link is the same file under another name.
bool SameFile(const QString& first, const QString& second) {
  // If either stat call fails, two different strings count as different files.
  if (first == second) return true;
  struct stat a {};
  struct stat b {};
  return ::stat(QFile::encodeName(first).constData(), &a) == 0 && ::stat(QFile::encodeName(second).constData(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// Gives the step name used in log lines; a value outside the enum gives an empty name.
QString QueryFileKindName(QueryFileKind kind) {
  switch (kind) {
    case QueryFileKind::Pre: return QStringLiteral("Pre");
    case QueryFileKind::Source: return QStringLiteral("Source");
    case QueryFileKind::Destination: return QStringLiteral("Destination");
    case QueryFileKind::Mark: return QStringLiteral("Mark");
    case QueryFileKind::PreMark: return QStringLiteral("PreMark");
  }
  return QString();
}

CJobData::CJobData(BrokerLogSink sink) : CJobData(std::move(sink), MorvelProgramFolder()) {}

// The reader is built from this->programFolder because the parameter has already been moved; this
// works only because programFolder is declared before reader in the class.
CJobData::CJobData(BrokerLogSink sink, QString programFolder)
    : sink(std::move(sink)), programFolder(std::move(programFolder)), reader(this->programFolder) {}

void CJobData::Log(int level, const QString& text) const {
  // With no sink the text is dropped.
  if (sink) sink(level, text);
}

// Always returns false, so a caller can log and fail in one statement: return Fail(...).
bool CJobData::Fail(const QString& text) const {
  Log(Broker_Error_Only, text);
  return false;
}

ST_Job* CJobData::Job(int number) const {
  // Numbers are 1-based: with three jobs, 1 to 3 are valid, and 0 or 4 give null.
  if (number < 1 || number > static_cast<int>(jobs.size())) return nullptr;
  return jobs[static_cast<size_t>(number - 1)].get();
}

int CJobData::RunJob(int number, int levelRead, const JobStop* stop, JobProgress* progress) {
  // The start and end lines are written even when ExecuteJob finds no such job.
  Log(Broker_Simple, QStringLiteral("No. %1 Job Start").arg(number));
  const int result = ExecuteJob(number, levelRead, stop, progress);
  Log(Broker_Simple, QStringLiteral("No. %1 Job End").arg(number));
  return result;
}

int CJobData::ExecuteJob(int number, int levelRead, const JobStop* stop, JobProgress* progress) {
  const ST_Job* job = Job(number);
  if (!job) {
    Log(Broker_Error_Only, QStringLiteral("No. %1 Job Get Tamsel_JobData Fail").arg(number));
    return 0;
  }
  // A job must have at least one destination query or use a web host; otherwise nothing would
  // receive its rows.
  if (job->destQueries.empty() && !job->useWebHost) {
    Log(Broker_Error_Only, QStringLiteral("No. %1 Job Tamsel Destination Job Count is zero").arg(number));
    return 0;
  }
  // The executor's connections are closed after Run whatever it returned.
  CJobExecutor executor(job, sink, levelRead, stop, progress);
  const int result = executor.Run();
  executor.CloseDatabases();
  return result;
}

bool CJobData::LoadConfiguration() {
  // Both counts are checked before any list is loaded; a zero in either stops the start with a
  // reason instead of an empty broker.
  databaseCount = reader.GetDatabaseCount();
  if (databaseCount == 0) return ExplainEmptyList(reader.GetDBFileName(), kDatabaseListLabel, "item");
  jobCount = reader.GetJobListCount();
  if (jobCount == 0) return ExplainEmptyList(reader.GetJobFileName(), kJobListLabel, "job_item");
  // Short-circuit order matters: passwords need the loaded databases, and binding needs both
  // lists, so the first failure stops the rest.
  return LoadDatabaseList() && PasswordDecoder() && LoadJobList() && InsertDatabaseInfo();
}

// An empty count used to stop the start without a word; say which file and why.
bool CJobData::ExplainEmptyList(const QString& path, const QString& fileLabel, const char* itemName) {
  // A separate markup object loads the file, so the message gives this file's own load error
  // without disturbing the shared reader.
  CMorvelMarkup probe(programFolder);
  if (!probe.Load(path)) {
    Log(Broker_Error_Only, fileLabel + QStringLiteral(" Load Fail"));
    return Fail(QStringLiteral("%1: %2").arg(path, probe.GetLoadError()));
  }
  // The file loaded, so the count was zero because no element of that name is in it.
  return Fail(QStringLiteral("%1 holds no %2 element").arg(fileLabel, QLatin1String(itemName)));
}

bool CJobData::LoadDatabaseList() {
  if (!reader.Load(reader.GetDBFileName())) {
    Log(Broker_Error_Only, QStringLiteral("Morvel Database.xml Load Fail"));
    return Fail(QStringLiteral("%1: %2").arg(reader.GetDBFileName(), reader.GetLoadError()));
  }
  return ReadDatabaseList();
}

bool CJobData::ReadDatabaseList() {
  // Each item gets its 1-based number before it is read, so error messages can name it; a failing
  // item stops the list, and the items read before it stay in databases.
  if (!reader.FindElem("morvel_database")) return Fail(QStringLiteral("morvel_database xml structure Fail"));
  int number = 0;
  while (reader.FindChildElem("item")) {
    auto database = std::make_unique<ST_Database>();
    database->number = QString::number(++number);
    if (!ReadDatabaseItem(*database)) return false;
    databases.push_back(std::move(database));
  }
  Log(Broker_Detail, QStringLiteral("%1 database list registration success").arg(databases.size()));
  return true;
}

bool CJobData::ReadDatabaseItem(ST_Database& database) {
  if (!reader.IntoElem()) return Fail(QStringLiteral("IntoElem xml structure Fail"));
  database.databaseType = reader.GetAttrib("database_type");
  database.databaseName = reader.GetAttrib("database_name");
  database.characterSet = reader.GetAttrib("character_set");
  database.listener = reader.GetAttrib("listener");
  if (!ReadCommandTimeout(database)) return false;
  if (!reader.FindChildElem("connection_string")) return Fail(QStringLiteral("connection_string xml structure Fail"));
  database.connectionString = reader.GetChildData();
  if (!reader.FindChildElem("password")) return Fail(QStringLiteral("password xml structure Fail"));
  database.password = reader.GetChildData();
  reader.OutOfElem();
  return true;
}

bool CJobData::ReadCommandTimeout(ST_Database& database) {
  // An absent or blank attribute keeps the default timeout. "30" gives 30, while "1.5", "-1" and
  // "30s" fail the load.
  const QString text = reader.GetAttrib("command_timeout").trimmed();
  if (text.isEmpty()) return true;
  bool whole = false;
  const int seconds = text.toInt(&whole);
  if (!whole || seconds < 0) {
    return Fail(QStringLiteral("No. %1 database [%2] command_timeout [%3] is not a whole number of seconds (0 = no limit)")
                    .arg(database.number, database.databaseName, text));
  }
  database.commandTimeout = seconds;
  return true;
}

bool CJobData::PasswordDecoder() {
  // An empty list passes here with a level-0 line; InsertDatabaseInfo then refuses the start
  // because no database is held.
  if (databases.empty()) {
    Log(0, QStringLiteral("PasswordDecoder : POSITION Fail"));
    return true;
  }
  bool allDecrypted = true;
  int i = 0;
  try {
    // The cipher is created inside the outer try, so an exception while building it fails the
    // whole decoder through the outer catch.
    CAES cipher;
    for (const auto& database : databases) {
      ++i;
      // i is the same 1-based position as each database's number.
      QString cipherText = database->password.trimmed();
      if (cipherText.isEmpty()) {
        // Databases without a password (SQLite files, trusted logins) connect with the string alone.
        Log(Broker_Detail, QStringLiteral("No. %1 Password empty!").arg(i));
        database->fullConnectionString = database->connectionString;
        continue;
      }
      try {
        QString password = ReadPasswordCipherText(cipher, cipherText);
        // For a decrypted password "p;q" and connection string "DSN=x", the result is
        // "DSN=x;Password={p;q};".
        database->fullConnectionString =
            database->connectionString + QStringLiteral(";Password=") + connectionValue(password) + QLatin1Char(';');
        Log(Broker_Developer,
            QStringLiteral("No. %1 Database ConnectString = %2").arg(QString::number(i), masked(database->fullConnectionString)));
      } catch (const std::exception& error) {
        // A failed decryption leaves an empty Password item and moves on, so every database is
        // tried; the false result then stops LoadConfiguration before the job list.
        database->fullConnectionString = database->connectionString + QStringLiteral(";Password=;");
        Log(Broker_Error_Only, QStringLiteral("No. %1 Password Decryption Error").arg(i));
        Log(Broker_Error_Only, QStringLiteral("No. %1 database_name [%2]: %3")
                                   .arg(QString::number(i), database->databaseName, QString::fromUtf8(error.what())));
        allDecrypted = false;
      }
    }
  } catch (const std::exception& error) {
    return Fail(QStringLiteral("PasswordDecoder : %1").arg(QString::fromUtf8(error.what())));
  }
  return allDecrypted;
}

bool CJobData::LoadJobList() {
  if (!reader.Load(reader.GetJobFileName())) {
    Log(Broker_Error_Only, QStringLiteral("Morvel Joblist.xml Load Fail"));
    return Fail(QStringLiteral("%1: %2").arg(reader.GetJobFileName(), reader.GetLoadError()));
  }
  return ReadJobList();
}

bool CJobData::ReadJobList() {
  if (!reader.FindElem("morvel_joblist")) return Fail(QStringLiteral("morvel_joblist xml structure Fail"));
  int number = 0;
  while (reader.FindChildElem("job_item")) {
    std::unique_ptr<ST_Job> job;
    try {
      // Only the allocation is guarded; bad_alloc elsewhere in the loop is not caught here.
      job = std::make_unique<ST_Job>();
    } catch (const std::bad_alloc&) {
      return Fail(QStringLiteral("Memory allocation failed."));
    }
    // Jobs are numbered 1-based in file order, and these numbers are what Job() and RunJob take.
    job->number = ++number;
    if (!ReadJobItem(*job)) return false;
    jobs.push_back(std::move(job));
  }
  return true;
}

bool CJobData::ReadJobItem(ST_Job& job) {
  if (!reader.IntoElem()) return Fail(QStringLiteral("job_item into xml structure Fail"));
  job.jobName = reader.GetAttrib("job_name");
  const QString interval = reader.GetAttrib("interval").trimmed();
  job.interval = LeadingInteger(interval);
  // "-5" or "abc" would quietly make a daily job at 00:00.
  const QString digits = interval.startsWith(QLatin1Char('+')) ? interval.mid(1) : interval;
  // "+30" passes, while "-5", "abc" and "+" fail; a blank attribute passes the check.
  if (!interval.isEmpty() && (job.interval < 0 || digits.isEmpty() || !digits.front().isDigit())) {
    return Fail(QStringLiteral("No. %1 Job interval [%2] is not a whole number of seconds (0 = once a day at hour); "
                               "the job list is not loaded")
                    .arg(QString::number(job.number), interval));
  }
  // Hour mode is used only when the interval is zero; an hour of 24 or more is replaced by 1, so
  // "25" becomes 1.
  if (job.interval == 0) {
    job.hour = LeadingInteger(reader.GetAttrib("hour"));
    job.hourMode = true;
    if (job.hour >= 24) job.hour = 1;
  }
  job.autostart = reader.GetAttrib("autostart");
  // enabled is derived from the autostart text through IsYes, and the text itself is kept as well.
  job.enabled = IsYes(job.autostart);
  if (!reader.IntoElem()) return Fail(QStringLiteral("source into xml structure Fail"));
  // Each element is searched for after the one before, so their order in the file matters.
  bool read = ReadPreStep(job) && ReadSourceStep(job) && ReadDestinationStep(job) &&
              ReadMarkStep(job, "mark", "mark_query", QueryFileKind::Mark, QStringLiteral("mark into xml structure Fail"),
                           QStringLiteral("Failed to mark_query file."), job.markQuery, job.markPrepared) &&
              ReadMarkStep(job, "premark", "premark_query", QueryFileKind::PreMark,
                           QStringLiteral("pre mark into xml structure Fail"), QStringLiteral("Failed to premark_query file."),
                           job.premarkQuery, job.premarkPrepared);
  if (!read) return false;
  reader.OutOfElem();  // back to the job item
  reader.OutOfElem();  // back to the list, the job item as child
  return true;
}

bool CJobData::ReadPreStep(ST_Job& job) {
  // Pre is optional: without it preDatabaseName stays empty, and BindStep accepts that for the pre
  // step.
  if (!reader.FindElem("pre")) return true;
  job.preDatabaseName = reader.GetAttrib("database_name");
  job.preTamsel = reader.GetAttrib("Tamsel");
  if (!reader.IntoElem()) return Fail(QStringLiteral("pre database_name xml structure Fail"));
  if (!reader.FindElem("pre_query")) return Fail(QStringLiteral("pre_query into xml structure Fail"));
  // A missing query file is not a failure here: it gives an empty query, and only a file that
  // cannot be read fails.
  if (!GetQueryFilePath(QueryFileKind::Pre, reader.GetAttrib("filename"), job.preQuery)) {
    return Fail(QStringLiteral("Failed to read pre_query file."));
  }
  if (!ReadFilterFile(QueryFileKind::Pre, job.preFilters)) return false;
  reader.OutOfElem();
  return true;
}

bool CJobData::ReadSourceStep(ST_Job& job) {
  // Unlike pre, the source element is required.
  if (!reader.FindElem("source")) return Fail(QStringLiteral("source xml structure Fail"));
  job.sourceDatabaseName = reader.GetAttrib("database_name");
  job.sourceTamsel = reader.GetAttrib("Tamsel");
  if (!reader.IntoElem()) return Fail(QStringLiteral("source database_name xml structure Fail"));
  if (!reader.FindElem("source_query")) return Fail(QStringLiteral("source_query into xml structure Fail"));
  const QString sourceFile = reader.GetAttrib("filename");
  if (!GetQueryFilePath(QueryFileKind::Source, sourceFile, job.sourceQuery)) {
    return Fail(QStringLiteral("Failed to read source_query file."));
  }
  // Only pre values fill the source query.
  if (!job.preQuery.isEmpty() && !CheckPlaceholders(job, QueryFileKind::Source, sourceFile, job.sourceQuery)) {
    return false;
  }
  // Only pre values can fill the source query's parameters.
  if (!job.preQuery.isEmpty()) job.sourcePrepared = ReadPreparedChildren(false);
  if (!ReadFilterFile(QueryFileKind::Source, job.sourceFilters)) return false;
  reader.OutOfElem();
  return true;
}

bool CJobData::ReadDestinationStep(ST_Job& job) {
  if (!reader.FindElem("destination")) return Fail(QStringLiteral("destination xml structure Fail"));
  job.destDatabaseName = reader.GetAttrib("database_name");
  job.destTamsel = reader.GetAttrib("Tamsel");
  reader.IntoElem();
  // Destination queries are read in file order, and that order is kept in destQueries; any failing
  // query stops the load.
  while (reader.FindElem("destination_query")) {
    ST_DestinationQuery query;
    const QString fileName = reader.GetAttrib("filename");
    if (!GetQueryFilePath(QueryFileKind::Destination, fileName, query.query)) {
      return Fail(QStringLiteral("Failed to read destination_query file."));
    }
    if (!CheckPlaceholders(job, QueryFileKind::Destination, fileName, query.query)) return false;
    query.prepared = ReadPreparedChildren(true);
    job.destQueries.push_back(std::move(query));
  }
  ReadWebHost(job);
  // The web host counts as the destination only when there are no destination queries.
  job.useWebHost = !job.webHostUrl.isEmpty() && job.destQueries.empty();
  reader.OutOfElem();
  return true;
}

void CJobData::ReadWebHost(ST_Job& job) {
  // send_data and interval are looked for only after a url, and in that order.
  if (!reader.FindElem("destination_webhost")) return;
  reader.IntoElem();
  if (reader.FindElem("url")) {
    job.webHostUrl = reader.GetData();
    if (reader.FindElem("send_data")) job.webHostSendData = reader.GetData();
    if (reader.FindElem("interval")) job.webHostInterval = LeadingInteger(reader.GetData());
  }
  reader.OutOfElem();
}

bool CJobData::ReadMarkStep(const ST_Job& job, const char* element, const char* queryElement, QueryFileKind kind,
                            const QString& structureFail, const QString& readFail, QString& query,
                            std::vector<ST_Prepared>& prepared) {
  // Mark and premark are optional; when absent, the query stays empty and the executor skips that
  // step.
  if (!reader.FindElem(element)) return true;
  reader.IntoElem();
  if (!reader.FindElem(queryElement)) return Fail(structureFail);
  const QString fileName = reader.GetAttrib("filename");
  if (!GetQueryFilePath(kind, fileName, query)) return Fail(readFail);
  if (!CheckPlaceholders(job, kind, fileName, query)) return false;
  prepared = ReadPreparedChildren(true);
  reader.OutOfElem();
  return true;
}

// A placeholder in a comment, a dollar-quoted body or an escape-string literal would put a row's
// value where the server, not the broker, decides what it means: such a job is not loaded.
bool CJobData::CheckPlaceholders(const ST_Job& job, QueryFileKind kind, const QString& fileName,
                                 const QString& query) const {
  // FindSealedPlaceholder gives an empty placeholder when none is sealed.
  const SealedPlaceholder sealed = FindSealedPlaceholder(query);
  if (sealed.placeholder.isEmpty()) return true;
  return Fail(QStringLiteral("No. %1 Job %2 query file %3: the placeholder %4 stands in %5, where no value may be "
                             "written; the job list is not loaded")
                  .arg(QString::number(job.number), QueryFileKindName(kind), fileName, sealed.placeholder,
                       SqlZoneName(sealed.zone)));
}

// The "prepared" children of the current query element; the cursor ends on that element again.
std::vector<ST_Prepared> CJobData::ReadPreparedChildren(bool withAttributes) {
  std::vector<ST_Prepared> prepared;
  reader.IntoElem();
  while (reader.FindElem("prepared")) {
    ST_Prepared element;
    element.placeholder = reader.GetData();
    if (withAttributes) {
      // Only destination, mark and premark prepared elements take out, success and failure.
      element.out = reader.GetAttrib("out");
      element.success = reader.GetAttrib("success");
      element.failure = reader.GetAttrib("failure");
    }
    prepared.push_back(std::move(element));
  }
  reader.OutOfElem();
  return prepared;
}

// A filter file that cannot be read leaves the step without filters; a line that is no filter
// stops the load, since running the job without it would move unfiltered values.
bool CJobData::ReadFilterFile(QueryFileKind kind, std::vector<ST_Filter>& filters) {
  if (!reader.FindElem("filter")) return true;
  QString text;
  // A filter file that cannot be read returns true with filters left as they were, so the step
  // runs without filters.
  if (!GetQueryFilePath(kind, reader.GetAttrib("filename"), text)) return true;
  FilterFileContent content = ParseFilterText(text);
  if (!content.malformedLine.isEmpty()) {
    return Fail(QStringLiteral("%1 Filter line is not column=function(argument)chain: %2")
                    .arg(QueryFileKindName(kind), content.malformedLine));
  }
  filters = std::move(content.filters);
  return true;
}

bool CJobData::InsertDatabaseInfo() {
  // Both checks come after loading, so an empty database list let through by PasswordDecoder is
  // refused here.
  if (jobs.empty()) return Fail(QStringLiteral("InsertDatabaseInfo : Job POSITION Fail"));
  if (databases.empty()) return Fail(QStringLiteral("InsertDatabaseInfo : Database POSITION Fail"));
  bool allBound = true;
  // &= is used instead of && so that every step of every job is checked and every unbound name is
  // logged before the result comes back.
  for (const auto& job : jobs) {
    // The pre step passes false: a job without a pre database is accepted.
    allBound &= BindStep(*job, "Pre", job->preDatabaseName, job->preTamsel, false, job->preConnection,
                         job->preUser, job->prePassword, job->preCharacterSet, job->preListener,
                         job->preCommandTimeout);
    allBound &= BindStep(*job, "Source", job->sourceDatabaseName, job->sourceTamsel, true, job->sourceConnection,
                         job->sourceUser, job->sourcePassword, job->sourceCharacterSet, job->sourceListener,
                         job->sourceCommandTimeout);
    // A web host job without destination queries needs no destination database.
    allBound &= BindStep(*job, "Destination", job->destDatabaseName, job->destTamsel, !job->destQueries.empty(),
                         job->destConnection, job->destUser, job->destPassword, job->destCharacterSet,
                         job->destListener, job->destCommandTimeout);
    // SharesSqliteFile returns true when it refuses, hence the negation.
    allBound &= !SharesSqliteFile(*job);
  }
  return allBound;
}

// SQLite lets one connection of a file write at a time: a destination waiting for the source's
// mark (or the other way round) would wait on every row until its timeout.
bool CJobData::SharesSqliteFile(const ST_Job& job) const {
  // An agent on either side, or no destination queries, means no two SQLite connections are
  // opened, so there is nothing to check.
  if (IsYes(job.sourceTamsel) || IsYes(job.destTamsel) || job.destQueries.empty()) return false;
  const QString file = sqliteFile(job.sourceConnection);
  const QString destFile = sqliteFile(job.destConnection);
  // Both sides must resolve to a SQLite file and be the same file, by path or by device and inode.
  if (file.isEmpty() || destFile.isEmpty() || !SameFile(file, destFile)) return false;
  Fail(QStringLiteral("No. %1 Job Source and Destination are the same SQLite file [%2]: one connection of the file "
                      "can write at a time, so no row could be delivered; use two files")
           .arg(QString::number(job.number), file));
  return true;
}

// An agent step gets the plain connection string; the agent holds its own credentials.
bool CJobData::BindStep(const ST_Job& job, const char* label, const QString& databaseName, const QString& tamsel,
                        bool needsDatabase, QString& connection, QString& user, QString& password,
                        QString& characterSet, QString& listener, long& commandTimeout) {
  const ST_Database* match = nullptr;
  // There is no break: with duplicate names (compared without regard to case) the last database in
  // the list wins.
  for (const auto& database : databases) {
    if (databaseName.compare(database->databaseName, Qt::CaseInsensitive) == 0) match = database.get();
  }
  if (!match) {
    // A missing match is accepted only for a step that needs no database and names none; a name
    // that is not in the list always fails.
    if (!needsDatabase && databaseName.isEmpty()) return true;
    return Fail(QStringLiteral("No. %1 Job %2 database_name [%3] is not in the database list")
                    .arg(QString::number(job.number), QLatin1String(label), databaseName));
  }
  // An agent step gets the string without the decrypted password; every other step gets
  // fullConnectionString.
  connection = IsYes(tamsel) ? match->connectionString : match->fullConnectionString;
  // User and password are taken from the full string: "Server=s;UID=u;Password={p;q};" gives user
  // "u" and password "p;q".
  user = GetConnectionValue(match->fullConnectionString, ConnectionValueKey::User);
  password = GetConnectionValue(match->fullConnectionString, ConnectionValueKey::Password);
  characterSet = match->characterSet;
  listener = match->listener;
  commandTimeout = match->commandTimeout;
  return true;
}

QString CJobData::GetConnectionValue(const QString& connectionString, ConnectionValueKey key) {
  QLatin1String longKey = key == ConnectionValueKey::User ? QLatin1String("USER ID=") : QLatin1String("PASSWORD=");
  QLatin1String shortKey = key == ConnectionValueKey::User ? QLatin1String("UID=") : QLatin1String("PWD=");
  // Items are scanned in order and the first match wins, trying the long key before the short key
  // within each item: "PWD=a;Password=b" gives "a".
  for (const QString& item : connectionItems(connectionString)) {
    for (QLatin1String wanted : {longKey, shortKey}) {
      // Items are not trimmed, so " UID=u" with a leading space does not match.
      if (item.startsWith(wanted, Qt::CaseInsensitive)) return unbraced(item.mid(wanted.size()));
    }
  }
  return QString();
}

bool CJobData::GetQueryFilePath(QueryFileKind kind, const QString& fileName, QString& text) {
  // Job lists written on Windows separate folders with "\".
  QString path = programFolder + QLatin1Char('/') + QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
  std::optional<QString> read = ReadQueryFile(path, kind);
  // On a read failure text is set to empty, so callers never keep a stale value.
  text = read.value_or(QString());
  return read.has_value();
}

std::optional<QString> CJobData::ReadQueryFile(const QString& path, QueryFileKind kind) {
  QString kindName = QueryFileKindName(kind);
  // A missing file is logged but still returns a value (an empty text), which GetQueryFilePath
  // reports as success.
  if (!QFileInfo::exists(path)) {
    Log(Broker_Error_Only, QStringLiteral("%1 Query File failed to find.").arg(kindName));
    Log(Broker_Error_Only, QStringLiteral("%1 Query File Path = %2").arg(kindName, path));
    return QString();
  }
  std::string bytes;
  // ReadRegularFile reads at most kMaxQueryFileBytes and returns an empty string on success or the
  // reason for the failure.
  const std::string failure = ReadRegularFile(QFile::encodeName(path).toStdString(), kMaxQueryFileBytes, bytes);
  if (!failure.empty()) {
    Log(Broker_Error_Only, QStringLiteral("%1 Query File failed to read: %2 (%3)")
                               .arg(kindName, path, QString::fromStdString(failure)));
    return std::nullopt;
  }
  // The returned text is content.text; untrimmed is used only for the log line below.
  QueryFileText content = QueryTextFromBytes(QByteArray::fromStdString(bytes));
  Log(Broker_Detail, QStringLiteral("%1 Query File Path = %2").arg(kindName, path));
  // The log shows the file's text as written, but a line end that closes it would split the line.
  QString logged = content.untrimmed;
  while (logged.endsWith(QLatin1Char('\n')) || logged.endsWith(QLatin1Char('\r'))) logged.chop(1);
  Log(Broker_Detail, QStringLiteral("%1 Query = %2").arg(kindName, logged));
  return content.text;
}
