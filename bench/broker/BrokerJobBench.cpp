// Usage: BrokerJobBench [rows] [rounds] [seconds] [source] [destination]. Moves the rows
// (default 100,000) from a source database to a destination database with a commit per row: with
// the plain ODBC loop, with a broker job run by CJobExecutor that writes the values into its
// statement, with the plain loop binding them to a statement prepared once, and with the job
// binding them to the markers of a prepared statement, on the same data sources, in a rotating
// order for the given rounds (default 2). The source is "postgres" (the default), "mariadb" or
// "sqlite" (a SQLite file), the destination "postgres" (the default) or "mariadb". Each run is a
// child process of its own, so that its peak memory is its own; each round's figures, the median
// rate and peak memory of each tool, the median rate ratios of the same round with their lowest
// and highest, and the load are printed, and the databases are removed at the end. With `seconds`
// above 0, each run is stopped after that long and its rate is the rows it delivered in that time
// (for sources too large to move whole in the time at hand; the source is still read from its
// start, so the cost of opening it counts). Needs the private test servers it uses
// (tools/pg-test-server start, tools/maria-test-server start); bench/broker/run-broker-bench does
// the whole round.
#include "CJobExecutor.h"
#include "ExecutorTestSupport.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "PlainOdbcLoop.h"

#include <algorithm>
#include <vector>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using executortest::Engine;
using executortest::TestDatabase;

const char* const kSourceQuery = "SELECT id, name, amount FROM src WHERE moved = 0 ORDER BY id";
// Both read the source as a careful client does with these drivers: in blocks through a cursor,
// or a row at a time as it is fetched, not the whole result at once. The MariaDB driver reads a
// result whole as it executes.
const char* const kStreamingPgSource = "UseDeclareFetch=1;Fetch=1000;";
// The marks' commits do not wait for the disk: the run measures the tools, not the disk.
const char* const kStreamingSqliteSource = "StepAPI=1;SyncPragma=OFF;";
const char* const kSourceTable =
    "CREATE TABLE src (id integer PRIMARY KEY, name varchar(60), amount numeric(18,4), moved integer NOT NULL DEFAULT 0);";

struct EngineNames {
  Engine engine;
  const char* argument;  // as the command line names it
  const char* server;
};
constexpr EngineNames kEngines[] = {
    {Engine::Sqlite, "sqlite", "SQLite"}, {Engine::Postgres, "postgres", "PostgreSQL"}, {Engine::Maria, "mariadb", "MariaDB"}};

const EngineNames& NamesOf(Engine engine) {
  return *std::find_if(std::begin(kEngines), std::end(kEngines), [engine](const EngineNames& names) { return names.engine == engine; });
}
const char* EngineName(Engine engine) { return NamesOf(engine).argument; }
const char* ServerName(Engine engine) { return NamesOf(engine).server; }

std::optional<Engine> EngineNamed(const char* name) {
  for (const EngineNames& names : kEngines)
    if (std::strcmp(name, names.argument) == 0) return names.engine;
  return std::nullopt;
}

bool Reachable(Engine engine) {
  if (engine == Engine::Postgres) return testenv::pgServer().has_value();
  if (engine == Engine::Maria) return testenv::mariaServer().has_value();
  return true;
}

std::string Doubled(const std::string& value) {
  std::string doubled;
  for (char c : value) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return doubled;
}

struct Databases {
  TestDatabase source;
  TestDatabase destination;
};

long Count(const TestDatabase& database, const std::string& sql) { return std::atol(database.Run(sql).c_str()); }

std::string SourceConnection(const TestDatabase& source) {
  switch (source.engine()) {
    case Engine::Sqlite: return testenv::sqliteConnectionString(source.name()) + kStreamingSqliteSource;
    case Engine::Postgres: return testenv::pgConnectionString(source.name(), kStreamingPgSource);
    case Engine::Maria: break;
  }
  return source.ConnectionString().toStdString();
}

std::string DestinationConnection(const TestDatabase& destination) { return destination.ConnectionString().toStdString(); }

// Removes the databases however the run ends.
struct DataSet {
  std::optional<Databases> databases;
  ~DataSet() {
    if (!databases) return;
    databases->source.Remove();
    databases->destination.Remove();
  }
};

// The source rows' insert: `count` rows numbered from 1.
std::string SourceRows(Engine engine, const std::string& count) {
  const std::string values = "SELECT n, 'O''Brien ' || n, n * 1.2345 FROM g;";
  switch (engine) {
    case Engine::Sqlite:
      return "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + count +
             ") INSERT INTO src (id, name, amount) " + values;
    case Engine::Postgres:
      return "INSERT INTO src (id, name, amount) SELECT n, 'O''Brien ' || n, n * 1.2345 FROM generate_series(1, " +
             count + ") n;";
    case Engine::Maria:
      return "SET SESSION max_recursive_iterations = " + count +
             "; INSERT INTO src (id, name, amount) WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g "
             "WHERE n < " + count + ") " + values;
  }
  return {};
}

void MakeDataSet(DataSet& set, long rows, Engine source, Engine destination) {
  set.databases.emplace(Databases{TestDatabase(source, "bench_src"), TestDatabase(destination, "bench_dst")});
  const Databases& databases = *set.databases;
  databases.source.Run(std::string(kSourceTable) + SourceRows(source, std::to_string(rows)));
  databases.destination.Run("CREATE TABLE dst (id integer PRIMARY KEY, name varchar(60), amount numeric(18,4));");
}

// Bytes of the source rows as text, the yardstick of the peak memory.
long SourceTextBytes(const TestDatabase& source) {
  switch (source.engine()) {
    case Engine::Sqlite: return Count(source, "SELECT sum(length(id) + length(CAST(name AS BLOB)) + length(amount)) FROM src");
    case Engine::Postgres: return Count(source, "SELECT sum(length(id::text) + octet_length(name) + length(amount::text)) FROM src");
    case Engine::Maria: return Count(source, "SELECT sum(length(id) + octet_length(name) + length(amount)) FROM src");
  }
  return 0;
}

// Every row unmoved and the destination empty; false when the data set is not in that state.
bool Reset(const Databases& databases, long rows) {
  databases.destination.Run("TRUNCATE TABLE dst");
  databases.source.Run("UPDATE src SET moved = 0");
  // VACUUM runs outside a transaction, so each statement goes on its own.
  if (databases.destination.engine() == Engine::Postgres) databases.destination.Run("VACUUM ANALYZE dst");
  if (databases.source.engine() == Engine::Postgres) databases.source.Run("VACUUM ANALYZE src");
  const long waiting = Count(databases.source, "SELECT count(*) FROM src WHERE moved = 0");
  const long present = Count(databases.destination, "SELECT count(*) FROM dst");
  return waiting == rows && present == 0;
}

// Rows delivered and marked; -1 when they differ by more than the one row a stopped run may
// have had between its two commits.
long MovedRows(const Databases& databases, bool stopped) {
  const long inDestination = Count(databases.destination, "SELECT count(*) FROM dst");
  const long marked = Count(databases.source, "SELECT count(*) FROM src WHERE moved = 1");
  return inDestination == marked || (stopped && inDestination == marked + 1) ? inDestination : -1;
}

void RunPlainLoop(const Databases& databases) {
  RunPlainOdbcLoop(
      SourceConnection(databases.source), DestinationConnection(databases.destination), kSourceQuery,
      [](const PlainRow& row) {
        return "INSERT INTO dst (id, name, amount) VALUES (" + row[0] + ", '" + Doubled(row[1]) + "', " + row[2] + ")";
      },
      [](const PlainRow& row) { return "UPDATE src SET moved = 1 WHERE id = " + row[0]; });
}

void RunPreparedLoop(const Databases& databases) {
  RunPreparedOdbcLoop(SourceConnection(databases.source), DestinationConnection(databases.destination), kSourceQuery,
                      "INSERT INTO dst (id, name, amount) VALUES (?, ?, ?)",
                      [](const PlainRow& row) { return "UPDATE src SET moved = 1 WHERE id = " + row[0]; });
}

// Returns the number of error lines the job logged. A prepared job binds the row's values to
// markers; the other writes them into the statement's text.
long RunBrokerJob(const Databases& databases, bool prepared) {
  ST_Job job;
  job.number = 1;
  job.sourceConnection = QString::fromStdString(SourceConnection(databases.source));
  job.sourceQuery = QString::fromLatin1(kSourceQuery);
  job.destConnection = databases.destination.ConnectionString();
  if (prepared) {
    std::vector<ST_Prepared> markers;
    for (const char* placeholder : {"#id#", "#name#", "#amount#"}) markers.push_back({placeholder, "N", "", "", ""});
    job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name, amount) VALUES (?, ?, ?)"), markers});
  } else {
    job.destQueries.push_back(
        {QStringLiteral("INSERT INTO dst (id, name, amount) VALUES (#id#, '#name#', #amount#)"), {}});
  }
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  long errorLines = 0;
  // The broker's default configured level: errors are written, simple lines shown in the window.
  BrokerLogSink sink = [&errorLines](int level, const QString& text) {
    if (level > Broker_Error_Only) return;
    if (++errorLines <= 5) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  };
  CJobExecutor executor(&job, sink, Broker_Simple);
  executor.Run();
  executor.CloseDatabases();
  return errorLines;
}

// The child's side: runs one tool once and exits 0 when it logged no error.
int RunTool(const std::string& tool, const Databases& databases) {
  if (tool == "loop") {
    RunPlainLoop(databases);
    return 0;
  }
  if (tool == "prepared-loop") {
    RunPreparedLoop(databases);
    return 0;
  }
  return RunBrokerJob(databases, tool == "prepared") == 0 ? 0 : 1;
}

struct ToolRun {
  double seconds = 0;
  long rows = 0;
  long peakKilobytes = 0;
  double cpuSeconds = 0;  // user and system time of the run's own process
  bool ok = false;
  bool stopped = false;
  double Rate() const { return rows / seconds; }
};

// Runs `tool` in a child process of this program, stopped after `limit` seconds when that is
// above 0; its time and peak resident memory.
ToolRun RunChild(const char* self, const char* tool, const Databases& databases, double limit) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(self, self, "--tool", tool, EngineName(databases.source.engine()), databases.source.name().c_str(),
          EngineName(databases.destination.engine()), databases.destination.name().c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ToolRun run;
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    if (limit > 0 && elapsed() >= limit && !run.stopped) {
      kill(child, SIGKILL);
      run.stopped = true;
    }
    usleep(20000);
  }
  run.seconds = elapsed();
  run.peakKilobytes = usage.ru_maxrss;
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.ok = run.stopped || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return run;
}

int Failed(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--tool") == 0) {
    const std::optional<Engine> source = EngineNamed(argv[3]), destination = EngineNamed(argv[5]);
    if (!source || !destination) return Failed("unknown engines");
    return RunTool(argv[2], Databases{TestDatabase::Existing(*source, argv[4]), TestDatabase::Existing(*destination, argv[6])});
  }
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const double limit = argc > 3 ? std::atof(argv[3]) : 0;
  const std::optional<Engine> source = EngineNamed(argc > 4 ? argv[4] : "postgres");
  const std::optional<Engine> destination = EngineNamed(argc > 5 ? argv[5] : "postgres");
  if (!source) return Failed("the source is sqlite, postgres or mariadb");
  if (!destination || *destination == Engine::Sqlite) return Failed("the destination is postgres or mariadb");
  testenv::installOdbcIni();
  for (Engine engine : {*source, *destination}) {
    if (!Reachable(engine)) {
      std::fprintf(stderr, "%s test server not reachable (start it with tools/%s-test-server start)\n", ServerName(engine),
                   engine == Engine::Maria ? "maria" : "pg");
      return 2;
    }
  }
  DataSet set;
  MakeDataSet(set, rows, *source, *destination);
  const Databases& databases = *set.databases;
  const long textBytes = SourceTextBytes(databases.source);
  constexpr int kTools = 4;
  const char* const tools[kTools] = {"loop", "broker", "prepared-loop", "prepared"};
  std::vector<ToolRun> runsOf[kTools];
  // Rotate the tools' order so that none always runs on a warmer server.
  for (int round = 0; round < rounds; ++round) {
    ToolRun runs[kTools];
    for (int step = 0; step < kTools; ++step) {
      const int t = (round + step) % kTools;
      if (!Reset(databases, rows)) return Failed("the data set could not be reset");
      runs[t] = RunChild(argv[0], tools[t], databases, limit);
      runs[t].rows = MovedRows(databases, runs[t].stopped);
      if (!runs[t].ok || runs[t].rows < 0 || (!runs[t].stopped && runs[t].rows != rows)) {
        std::fprintf(stderr, "%s moved %ld rows of %ld%s\n", tools[t], runs[t].rows, rows,
                     runs[t].ok ? "" : ", with errors");
        return 1;
      }
    }
    std::printf("round %d:", round + 1);
    for (int t = 0; t < kTools; ++t) {
      std::printf(" %s %ld rows in %.2f s (%.2f s processor), %ld KB;", tools[t], runs[t].rows, runs[t].seconds,
                  runs[t].cpuSeconds, runs[t].peakKilobytes);
      runsOf[t].push_back(runs[t]);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("rows: %ld%s, commit per row, %s to %s, source text %.1f MB, load %.1f %.1f %.1f\n", rows,
              limit > 0 ? " (each run stopped after the time given)" : "", ServerName(*source),
              ServerName(*destination), textBytes / 1e6, load[0], load[1], load[2]);
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  };
  for (int t = 0; t < kTools; ++t) {
    std::vector<double> rates, peaks;
    for (const ToolRun& run : runsOf[t]) {
      rates.push_back(run.Rate());
      peaks.push_back(run.peakKilobytes / 1024.0);
    }
    std::printf("%-13s median %.0f rows/s, peak memory %.1f MB\n", tools[t], median(rates), median(peaks));
  }
  // Rate ratios of the same round: the paired figure on a loaded machine.
  // Each job against the loop with its commit pattern and statement form, then the two forms.
  const int pairs[][2] = {{1, 0}, {3, 2}, {3, 1}};
  // The processor time a row, which waits on neither server, beside them.
  for (const auto& pair : pairs) {
    std::vector<double> ratios, processor;
    for (int round = 0; round < rounds; ++round) {
      const ToolRun &tool = runsOf[pair[0]][round], &anchor = runsOf[pair[1]][round];
      ratios.push_back(tool.Rate() / anchor.Rate());
      processor.push_back((tool.cpuSeconds / tool.rows) / (anchor.cpuSeconds / anchor.rows));
    }
    std::printf("rate %s / %s: median %.3f (rounds %.3f to %.3f); processor a row %.3f (%.3f to %.3f)\n", tools[pair[0]],
                tools[pair[1]], median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median(processor),
                *std::min_element(processor.begin(), processor.end()), *std::max_element(processor.begin(), processor.end()));
  }
  return 0;
}
