// Opens a result of rows x 5 columns (int, varchar(40), double, date, numeric(18,4), each
// nullable column NULL in a tenth of the rows) as a static CMorvelRecordset and reads every field
// of every row as text; against it a lean storing loop (columns bound as text, blocks of 1000
// rows, each row's cells copied into large blocks, then every cell read back: what a careful C
// programmer writes). Both run interleaved, the order turning each round, each run in a child
// process of its own so that its peak memory is its own, on MariaDB, PostgreSQL and SQLite, at
// each row count given.
// Prints per server and row count: the medians of both tools' wall times, the median paired
// ratio (library / lean of the same round) with its lowest and highest, the median CPU ratio,
// both peak memories, the bytes the recordset holds against the rows' text, and the load.
#include "MariaTestServer.h"
#include "MorvelDatabase.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <sql.h>
#include <sqlext.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 5;

std::string Query(long rows) {
  return "SELECT id, name, amount, created, price FROM rows5 WHERE id <= " + std::to_string(rows) + " ORDER BY id";
}

// What a run hands back to the parent; counts let the two tools be checked against each other.
struct RunResult {
  long rows = 0;
  long long valueCells = 0;  // non-NULL cells
  long long textBytes = 0;   // bytes of the rows' text as the tool read it
  long long heldBytes = 0;   // bytes the tool's row cache holds
  double wall = 0;
};

struct Measured {
  RunResult result;
  double cpu = 0;
  long peakKb = 0;
};

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::_Exit(1);
}

// The rows as a careful C programmer keeps them: each row's cells (a length, -1 for NULL, then
// the bytes) appended to large blocks, one pointer a row.
RunResult LeanLoop(const std::string& connectionString, long rows) {
  constexpr SQLULEN kBlockRows = 1000;
  constexpr SQLLEN kWidth = 64;
  constexpr size_t kArenaBytes = size_t{1} << 20;
  const double start = WallSeconds();
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT))) {
    Fail("lean loop: cannot connect");
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  std::string query = Query(rows);
  if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)query.c_str(), SQL_NTS))) Fail("lean loop: query failed");
  std::vector<char> values(kColumns * kWidth * kBlockRows);
  std::vector<SQLLEN> indicators(kColumns * kBlockRows);
  for (SQLUSMALLINT c = 0; c < kColumns; ++c)
    SQLBindCol(stmt, c + 1, SQL_C_CHAR, &values[c * kWidth * kBlockRows], kWidth, &indicators[c * kBlockRows]);

  std::vector<std::unique_ptr<char[]>> arenas;
  size_t used = kArenaBytes;
  std::vector<const char*> rowStarts;
  RunResult result;
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    for (SQLULEN r = 0; r < fetched; ++r) {
      size_t rowBytes = 0;
      for (int c = 0; c < kColumns; ++c)
        rowBytes += sizeof(int) + std::max<SQLLEN>(indicators[c * kBlockRows + r], 0);
      if (used + rowBytes > kArenaBytes) {
        arenas.push_back(std::make_unique_for_overwrite<char[]>(kArenaBytes));
        result.heldBytes += kArenaBytes;
        used = 0;
      }
      char* at = arenas.back().get() + used;
      rowStarts.push_back(at);
      for (int c = 0; c < kColumns; ++c) {
        int length = static_cast<int>(std::max<SQLLEN>(indicators[c * kBlockRows + r], -1));
        std::memcpy(at, &length, sizeof length);
        at += sizeof length;
        if (length > 0) std::memcpy(at, &values[(c * kBlockRows + r) * kWidth], static_cast<size_t>(length));
        at += std::max(length, 0);
      }
      used += rowBytes;
    }
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  result.heldBytes += static_cast<long long>(rowStarts.capacity() * sizeof(const char*));

  // Every field of every row read as text.
  std::string text;
  for (const char* at : rowStarts) {
    for (int c = 0; c < kColumns; ++c) {
      int length;
      std::memcpy(&length, at, sizeof length);
      at += sizeof length;
      if (length < 0) continue;
      text.assign(at, static_cast<size_t>(length));
      at += length;
      ++result.valueCells;
      result.textBytes += static_cast<long long>(text.size());
    }
    ++result.rows;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  result.wall = WallSeconds() - start;
  return result;
}

RunResult Library(const std::string& connectionString, long rows) {
  const double start = WallSeconds();
  CMorvelDatabase database;
  QString error;
  if (!database.Open(&error, QString::fromStdString(connectionString), "", "")) Fail(qPrintable(error));
  // The lean loop has no time limit either: a loaded machine must not cut the read short.
  database.SetCommandTimeout(0);
  const size_t before = mallinfo2().uordblks;
  CMorvelRecordset recordset;
  if (!recordset.Open(error, database.GetActiveConnection(), QString::fromStdString(Query(rows)), 0)) {
    Fail(qPrintable(error));
  }
  RunResult result;
  result.heldBytes = static_cast<long long>(mallinfo2().uordblks - before);
  QString text;
  for (; !recordset.IsEof(); recordset.MoveNext()) {
    for (int c = 0; c < kColumns; ++c) {
      if (!recordset.GetFieldValue(c, text, "")) Fail("library: a field has no text");
      if (text.isEmpty()) continue;  // NULL: the data holds no empty texts
      ++result.valueCells;
      result.textBytes += text.size();
    }
    ++result.rows;
  }
  result.wall = WallSeconds() - start;
  return result;
}

// Runs `tool` in a child process: its result, its CPU time and its peak memory.
template <typename Tool>
Measured InChild(Tool tool) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) Fail("pipe failed");
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    close(pipeEnds[0]);
    RunResult result = tool();
    if (write(pipeEnds[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) std::_Exit(1);
    std::_Exit(0);
  }
  close(pipeEnds[1]);
  Measured measured;
  if (read(pipeEnds[0], &measured.result, sizeof measured.result) != static_cast<ssize_t>(sizeof measured.result)) {
    Fail("a run failed");
  }
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a run failed");
  measured.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  measured.peakKb = usage.ru_maxrss;
  return measured;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Load() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
  return text;
}

void Measure(const char* server, const std::string& connectionString, long rows, int rounds) {
  std::vector<double> leanWall, libraryWall, ratios, cpuRatios, leanPeak, libraryPeak, heldRatios;
  const std::string loadBefore = Load();
  Measured lean, library;
  for (int round = 0; round < rounds; ++round) {
    // The order turns each round, so that neither tool always meets the warmer server.
    if (round % 2 == 0) lean = InChild([&] { return LeanLoop(connectionString, rows); });
    library = InChild([&] { return Library(connectionString, rows); });
    if (round % 2 == 1) lean = InChild([&] { return LeanLoop(connectionString, rows); });
    if (lean.result.rows != rows || library.result.rows != rows || lean.result.valueCells != library.result.valueCells) {
      std::fprintf(stderr, "%s: rows or values differ (asked %ld; lean %ld rows %lld values; library %ld rows %lld values)\n",
                   server, rows, lean.result.rows, lean.result.valueCells, library.result.rows,
                   library.result.valueCells);
      std::exit(1);
    }
    leanWall.push_back(lean.result.wall);
    libraryWall.push_back(library.result.wall);
    ratios.push_back(library.result.wall / lean.result.wall);
    cpuRatios.push_back(library.cpu / lean.cpu);
    leanPeak.push_back(lean.peakKb / 1024.0);
    libraryPeak.push_back(library.peakKb / 1024.0);
    heldRatios.push_back(static_cast<double>(library.result.heldBytes) / static_cast<double>(lean.result.textBytes));
  }
  std::printf("%-10s %8ld rows  text %6.1f MB  lean %6.3f s  library %6.3f s  ratio %.2f (%.2f to %.2f)  cpu ratio %.2f  "
              "peak lean %6.1f MB library %6.1f MB  held/text %.2f  load %s -> %s\n",
              server, rows, lean.result.textBytes / 1e6, Median(leanWall), Median(libraryWall), Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
              Median(cpuRatios), Median(leanPeak), Median(libraryPeak), Median(heldRatios), loadBefore.c_str(),
              Load().c_str());
  std::fflush(stdout);
}

void MeasureSizes(const char* server, const std::string& connectionString, const std::vector<long>& sizes, int rounds) {
  for (long rows : sizes) Measure(server, connectionString, rows, rounds);
}

const char* const kCreate =
    "CREATE TABLE rows5 (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DOUBLE PRECISION, created DATE, "
    "price NUMERIC(18,4))";

// The columns of row x, each nullable one NULL in a tenth of the rows; `days` adds x % 3000 days
// to 2018-01-01 in the server's own words.
std::string RowValues(const std::string& name, const std::string& days) {
  return "x, CASE WHEN x % 10 = 1 THEN NULL ELSE " + name + " END, CASE WHEN x % 10 = 2 THEN NULL ELSE x * 1.25 END, " +
         "CASE WHEN x % 10 = 3 THEN NULL ELSE " + days + " END, CASE WHEN x % 10 = 4 THEN NULL ELSE x * 0.0625 END";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::vector<long> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {125000, 250000, 500000, 1000000};
  const std::string most = std::to_string(*std::max_element(sizes.begin(), sizes.end()));

  // MariaDB first: the server where the library lags most meets the machine as it was at the start.
  if (testenv::mariaServer()) {
    std::string name = testenv::createMariaDatabase("bench_rows");
    testenv::mariaSql(name, kCreate);
    testenv::mariaSql(name, "INSERT INTO rows5 SELECT " +
                                RowValues("CONCAT('name', x)", "DATE '2018-01-01' + INTERVAL (x % 3000) DAY") +
                                " FROM (SELECT seq AS x FROM seq_1_to_" + most + ") s");
    MeasureSizes("MariaDB", testenv::mariaConnectionString(name), sizes, rounds);
  }
  if (testenv::pgServer()) {
    std::string name = testenv::createPgDatabase("bench_rows");
    testenv::pgPsql(name, kCreate);
    testenv::pgPsql(name, "INSERT INTO rows5 SELECT " + RowValues("'name' || x", "DATE '2018-01-01' + (x % 3000)") +
                              " FROM generate_series(1, " + most + ") x");
    testenv::pgPsql(name, "VACUUM ANALYZE rows5");
    MeasureSizes("PostgreSQL", testenv::pgConnectionString(name), sizes, rounds);
  }

  std::string sqlitePath = testenv::newTempPath(".db");
  std::string sqlite = testenv::sqliteConnectionString(sqlitePath);
  {
    CMorvelDatabase database;
    QString error;
    if (!database.Open(&error, QString::fromStdString(sqlite), "", "")) Fail(qPrintable(error));
    // Filling a million rows on a loaded machine, or under a profiler, may take longer than a
    // command's usual limit.
    database.SetCommandTimeout(0);
    if (!database.Execute(kCreate, error)) Fail(qPrintable(error));
    database.BeginTransaction();
    if (!database.Execute(QString::fromStdString("INSERT INTO rows5 SELECT " +
                                                 RowValues("'name' || x", "date('2018-01-01', '+' || (x % 3000) || ' days')") +
                                                 " FROM (WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s LIMIT " +
                                                 most + ") SELECT x FROM s)"),
                          error)) {
      Fail(qPrintable(error));
    }
    database.CommitTransaction();
  }
  MeasureSizes("SQLite", sqlite, sizes, rounds);
  return 0;
}
