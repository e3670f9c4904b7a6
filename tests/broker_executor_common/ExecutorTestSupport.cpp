/*
 * Gives the executor's tests real databases of three engines and the tools to drive them. A
 * TestDatabase names a SQLite file or a server database, gives out its connection text and runs
 * SQL through the engine's command-line client, with MariaDB's tab-separated output rewritten into
 * the "|" form. RunProgram forks and execs a client and collects stdout and stderr from one pipe.
 * LogRecorder keeps the executor's log lines through the sink it returns, RunJob runs one job and
 * closes its databases, and the Canonical helpers strip trailing fraction zeros so number text
 * compares equal across engines.
 */
#include "ExecutorTestSupport.h"

#include "CJobExecutor.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <QRegularExpression>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace executortest {

std::string RunProgram(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    // Both streams go into the same pipe, so a client's error text comes back as part of the
    // returned output.
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit ends the child without running the parent's exit
    // handlers that fork copied.
    _exit(127);
  }
  // The parent has to drop its own write end, or read would never see end of file while this
  // process still holds it.
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  // Reaps the child, but its exit status is thrown away, so a failing program shows only through
  // its output.
  waitpid(child, &status, 0);
  return output;
}

TestDatabase::TestDatabase(Engine engine, const std::string& prefix) : engine_(engine) {
  testenv::installOdbcIni();
  switch (engine) {
    case Engine::Sqlite: name_ = testenv::newTempPath("_" + prefix + ".db"); break;
    case Engine::Postgres: name_ = testenv::createPgDatabase(prefix); break;
    case Engine::Maria: name_ = testenv::createMariaDatabase(prefix); break;
  }
}

// Uses the private default constructor, so nothing is created here; Remove on the result still
// drops the named file or database.
TestDatabase TestDatabase::Existing(Engine engine, const std::string& name) {
  testenv::installOdbcIni();
  TestDatabase database;
  database.engine_ = engine;
  database.name_ = name;
  return database;
}

void TestDatabase::Remove() const {
  switch (engine_) {
    case Engine::Sqlite: std::filesystem::remove(name_); break;
    case Engine::Postgres: testenv::pgPsql("postgres", "DROP DATABASE IF EXISTS " + name_); break;
    case Engine::Maria: testenv::mariaSql("sabrel_test", "DROP DATABASE IF EXISTS `" + name_ + "`"); break;
  }
}

QString TestDatabase::ConnectionString() const {
  switch (engine_) {
    case Engine::Sqlite: return QString::fromStdString(testenv::sqliteConnectionString(name_));
    case Engine::Postgres: return QString::fromStdString(testenv::pgConnectionString(name_));
    case Engine::Maria: return QString::fromStdString(testenv::mariaConnectionString(name_));
  }
  return {};
}

namespace {

// The client's batch output (tab separated, NULL spelled out) in the form the other clients give.
std::string MariaRows(const std::string& output) {
  // For example "1\tNULL\tx" becomes "1||x"; a column equal to the text NULL is emptied as well.
  std::string rows;
  for (const QString& line : QString::fromStdString(output).split(u'\n', Qt::SkipEmptyParts)) {
    QStringList columns = line.split(u'\t');
    for (QString& column : columns)
      if (column == u"NULL") column.clear();
    rows += columns.join(u'|').toStdString() + "\n";
  }
  return rows;
}

}  // namespace

std::string TestDatabase::Run(const std::string& sql) const {
  switch (engine_) {
    // -bail stops at the first failing statement, so later SQL in the same text does not run.
    case Engine::Sqlite: return RunProgram({"sqlite3", "-batch", "-bail", name_, sql});
    case Engine::Postgres: return testenv::pgPsql(name_, sql);
    case Engine::Maria:
      // These settings are prepended to every statement: PIPES_AS_CONCAT makes || concatenate, and
      // the raised max_recursive_iterations allows deeper recursive queries.
      return MariaRows(testenv::mariaSql(
          name_, "SET SESSION sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT'), max_recursive_iterations = 100000;" + sql));
  }
  return {};
}

void TestDatabase::TerminateConnections() const {
  if (engine_ == Engine::Postgres) {
    // Terminates every backend on this database except the psql session that runs the query.
    testenv::pgPsql("postgres", "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
                                    name_ + "' AND pid <> pg_backend_pid()");
  } else if (engine_ == Engine::Maria) {
    // Lists the ids of the other connections and then KILLs each one in its own call.
    const std::string ids = testenv::mariaSql(
        name_, "SELECT id FROM information_schema.PROCESSLIST WHERE db = '" + name_ + "' AND id <> CONNECTION_ID()");
    for (const QString& id : QString::fromStdString(ids).split(u'\n', Qt::SkipEmptyParts))
      testenv::mariaSql(name_, "KILL " + id.toStdString());
  }
}

BrokerLogSink LogRecorder::Sink() {
  // The sink captures this, so the recorder must outlive every executor holding it; onLine runs
  // after the push, so it sees the new line already stored.
  return [this](int level, const QString& text) {
    lines.push_back(LogLine{level, text});
    if (onLine) onLine(lines.back());
  };
}

int LogRecorder::Count(const QString& text) const {
  int count = 0;
  for (const LogLine& line : lines) count += line.text == text ? 1 : 0;
  return count;
}

int LogRecorder::CountContaining(const QString& part) const {
  int count = 0;
  for (const LogLine& line : lines) count += line.text.contains(part) ? 1 : 0;
  return count;
}

bool LogRecorder::HasLevel2Containing(const QString& part) const {
  for (const LogLine& line : lines)
    if (line.level == Broker_Error_Only && line.text.contains(part)) return true;
  return false;
}

QString LogRecorder::Dump() const {
  QString dump;
  for (const LogLine& line : lines) dump += QStringLiteral("%1 %2\n").arg(QString::number(line.level), line.text);
  return dump;
}

int RunJob(const ST_Job& job, LogRecorder& log) {
  CJobExecutor executor(&job, log.Sink());
  const int result = executor.Run();
  executor.CloseDatabases();
  return result;
}

std::string CanonicalNumber(const std::string& text) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$"));
  QString value = QString::fromStdString(text);
  // Integers and non-numbers are returned as they are, because zeros at the end of "120" are
  // significant.
  if (!number.match(value).hasMatch() || !value.contains(u'.')) return text;
  while (value.endsWith(u'0')) value.chop(1);
  if (value.endsWith(u'.')) value.chop(1);
  if (value == u"-0") value = QStringLiteral("0");
  return value.toStdString();
}

std::string CanonicalRows(const std::string& rows) {
  std::string canonical;
  for (const QString& line : QString::fromStdString(rows).split(u'\n', Qt::SkipEmptyParts)) {
    QStringList columns = line.split(u'|');
    for (QString& column : columns) column = QString::fromStdString(CanonicalNumber(column.toStdString()));
    canonical += columns.join(u'|').toStdString() + "\n";
  }
  return canonical;
}

bool UseCommaDecimalLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
    if (std::setlocale(LC_ALL, name)) return true;
  }
  // Build one from the locale sources that the database server's packages bring along.
  const std::string folder = testenv::tempDir() + "/locales";
  std::filesystem::create_directories(folder);
  // localedef's output is ignored; success is judged only by the setlocale call below.
  RunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
  // LOCPATH makes glibc's setlocale look for locales in the folder just built.
  setenv("LOCPATH", folder.c_str(), 1);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return false;
  // The locale may load and still not use a comma, so the separator is checked directly.
  return std::localeconv()->decimal_point[0] == ',';
}

}  // namespace executortest
