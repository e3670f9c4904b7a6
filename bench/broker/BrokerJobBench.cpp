// Usage: BrokerJobBench [rows] [rounds]. Moves the rows (default 100,000) from one PostgreSQL
// database to another with a commit per row: with a broker job run by CJobExecutor and with the
// plain ODBC loop, on the same data sources, alternating the two for the given rounds (default
// 2), and prints the best rows per second of each and their ratio. Needs the private test server
// (tools/pg-test-server start); bench/broker/run-broker-bench does the whole round.
#include "CJobExecutor.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "PlainOdbcLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kSourceQuery = "SELECT id, name, amount FROM src WHERE moved = 0 ORDER BY id";

std::string Doubled(const std::string& value) {
  std::string doubled;
  for (char c : value) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return doubled;
}

struct Databases {
  std::string source;
  std::string destination;
};

Databases MakeDataSet(long rows) {
  Databases databases{testenv::createPgDatabase("bench_src"), testenv::createPgDatabase("bench_dst")};
  testenv::pgPsql(databases.source,
                  "CREATE TABLE src (id integer PRIMARY KEY, name varchar(60), amount numeric(18,4), "
                  "moved integer NOT NULL DEFAULT 0);"
                  "INSERT INTO src (id, name, amount) SELECT g, 'O''Brien ' || g, g * 1.2345 "
                  "FROM generate_series(1, " + std::to_string(rows) + ") g;");
  testenv::pgPsql(databases.destination,
                  "CREATE TABLE dst (id integer PRIMARY KEY, name varchar(60), amount numeric(18,4));");
  return databases;
}

// Every row unmoved and the destination empty; false when the data set is not in that state.
bool Reset(const Databases& databases, long rows) {
  // VACUUM runs outside a transaction, so each statement goes on its own.
  testenv::pgPsql(databases.destination, "TRUNCATE dst");
  testenv::pgPsql(databases.destination, "VACUUM ANALYZE dst");
  testenv::pgPsql(databases.source, "UPDATE src SET moved = 0");
  testenv::pgPsql(databases.source, "VACUUM ANALYZE src");
  const long waiting = std::atol(testenv::pgPsql(databases.source, "SELECT count(*) FROM src WHERE moved = 0").c_str());
  const long present = std::atol(testenv::pgPsql(databases.destination, "SELECT count(*) FROM dst").c_str());
  return waiting == rows && present == 0;
}

long MovedRows(const Databases& databases) {
  const long inDestination = std::atol(testenv::pgPsql(databases.destination, "SELECT count(*) FROM dst").c_str());
  const long marked = std::atol(testenv::pgPsql(databases.source, "SELECT count(*) FROM src WHERE moved = 1").c_str());
  return inDestination == marked ? inDestination : -1;
}

template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunPlainLoop(const Databases& databases) {
  return Seconds([&] {
    RunPlainOdbcLoop(
        testenv::pgConnectionString(databases.source), testenv::pgConnectionString(databases.destination),
        kSourceQuery,
        [](const PlainRow& row) {
          return "INSERT INTO dst (id, name, amount) VALUES (" + row[0] + ", '" + Doubled(row[1]) + "', " + row[2] +
                 ")";
        },
        [](const PlainRow& row) { return "UPDATE src SET moved = 1 WHERE id = " + row[0]; });
  });
}

double RunBrokerJob(const Databases& databases, long& errorLines) {
  ST_Job job;
  job.number = 1;
  job.sourceConnection = QString::fromStdString(testenv::pgConnectionString(databases.source));
  job.sourceQuery = QString::fromLatin1(kSourceQuery);
  job.destConnection = QString::fromStdString(testenv::pgConnectionString(databases.destination));
  job.destQueries.push_back(
      {QStringLiteral("INSERT INTO dst (id, name, amount) VALUES (#id#, '#name#', #amount#)"), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  // The broker's default configured level: only errors are kept.
  BrokerLogSink sink = [&errorLines](int level, const QString& text) {
    if (level > Broker_Error_Only) return;
    if (++errorLines <= 5) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  };
  return Seconds([&] {
    CJobExecutor executor(&job, sink);
    executor.Run();
    executor.CloseDatabases();
  });
}

int Failed(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  testenv::installOdbcIni();
  if (!testenv::pgServer()) {
    std::fprintf(stderr, "PostgreSQL test server not reachable (start it with tools/pg-test-server start)\n");
    return 2;
  }
  const Databases databases = MakeDataSet(rows);
  double bestLoop = 0, bestBroker = 0;
  long errorLines = 0;
  // Alternate the two so that neither always runs on a warmer server.
  for (int round = 0; round < rounds; ++round) {
    if (!Reset(databases, rows)) return Failed("the data set could not be reset");
    const double loop = RunPlainLoop(databases);
    if (MovedRows(databases) != rows) {
      std::fprintf(stderr, "plain loop moved %ld rows of %ld\n", MovedRows(databases), rows);
      return 1;
    }
    if (!Reset(databases, rows)) return Failed("the data set could not be reset");
    const double broker = RunBrokerJob(databases, errorLines);
    if (MovedRows(databases) != rows || errorLines != 0) {
      std::fprintf(stderr, "broker job moved %ld rows of %ld, %ld error lines\n", MovedRows(databases), rows,
                   errorLines);
      return 1;
    }
    std::printf("round %d: plain loop %.2f s, broker job %.2f s\n", round + 1, loop, broker);
    bestLoop = round == 0 || loop < bestLoop ? loop : bestLoop;
    bestBroker = round == 0 || broker < bestBroker ? broker : bestBroker;
  }
  const double loopRate = rows / bestLoop;
  const double brokerRate = rows / bestBroker;
  std::printf("rows: %ld, commit per row, PostgreSQL to PostgreSQL\n", rows);
  std::printf("plain ODBC loop: %.0f rows/s\n", loopRate);
  std::printf("broker job:      %.0f rows/s\n", brokerRate);
  std::printf("ratio (broker / loop): %.3f\n", brokerRate / loopRate);
  return 0;
}
