// Opens rows x 4 columns as a CMorvelRecordset and reads the same result with a bare ODBC loop
// (columns bound as text, blocks of 1024 rows: what a careful C programmer writes), interleaved
// A B A B on SQLite and PostgreSQL. Prints the time ratio (best library open / best bare loop,
// with the lowest and highest ratio of a single round), the same ratio of the process's CPU time
// and the memory ratio (bytes the open recordset holds / bytes of the rows' text), side by side.
#include "MorvelDatabase.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <sql.h>
#include <sqlext.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kQuery = "SELECT id, name, amount, created FROM rows4";

struct BareResult {
  long rows = 0;
  long long textBytes = 0;
};

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best wall and CPU time of one tool over the rounds. On a busy machine the process's CPU
// time is the steadier measure where the driver runs in the process (SQLite).
struct BestTime {
  double wall = 1e9;
  double cpu = 1e9;
  double lastWall = 0;

  template <typename Run>
  auto Time(Run run) {
    // Each run starts from a trimmed heap: a run that inherits the free memory of the one
    // before it skips the page faults its driver's allocations would cost, whichever tool it is.
    malloc_trim(0);
    const double wallStart = WallSeconds(), cpuStart = CpuSeconds();
    auto result = run();
    lastWall = WallSeconds() - wallStart;
    wall = std::min(wall, lastWall);
    cpu = std::min(cpu, CpuSeconds() - cpuStart);
    return result;
  }
};

BareResult BareLoop(const std::string& connectionString) {
  constexpr SQLULEN kRows = 1024;
  constexpr SQLLEN kWidth = 256;
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT))) {
    std::fprintf(stderr, "bare loop: cannot connect\n");
    std::exit(1);
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  SQLExecDirect(stmt, (SQLCHAR*)kQuery, SQL_NTS);
  std::vector<std::vector<char>> values(4, std::vector<char>(kWidth * kRows));
  std::vector<std::vector<SQLLEN>> indicators(4, std::vector<SQLLEN>(kRows));
  for (SQLUSMALLINT c = 0; c < 4; ++c) SQLBindCol(stmt, c + 1, SQL_C_CHAR, values[c].data(), kWidth, indicators[c].data());
  BareResult result;
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    for (SQLULEN r = 0; r < fetched; ++r) {
      for (int c = 0; c < 4; ++c)
        if (indicators[c][r] > 0) result.textBytes += indicators[c][r];
      ++result.rows;
    }
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return result;
}

struct LibraryResult {
  long rows = 0;
  size_t heldBytes = 0;
};

LibraryResult LibraryOpen(const std::string& connectionString) {
  CMorvelDatabase database;
  QString error;
  if (!database.Open(&error, QString::fromStdString(connectionString), "", "")) {
    std::fprintf(stderr, "library: %s\n", qPrintable(error));
    std::exit(1);
  }
  size_t before = mallinfo2().uordblks;
  CMorvelRecordset recordset;
  if (!recordset.Open(error, database.GetActiveConnection(), kQuery, 0)) {
    std::fprintf(stderr, "library: %s\n", qPrintable(error));
    std::exit(1);
  }
  LibraryResult result;
  result.heldBytes = mallinfo2().uordblks - before;
  result.rows = static_cast<long>(recordset.GetRecordCount());
  return result;
}

// The rows' text as the library gives it, to check it against the bare loop's.
long long LibraryTextBytes(const std::string& connectionString) {
  CMorvelDatabase database;
  QString error;
  database.Open(&error, QString::fromStdString(connectionString), "", "");
  CMorvelRecordset recordset;
  recordset.Open(error, database.GetActiveConnection(), kQuery, 0);
  long long bytes = 0;
  for (; !recordset.IsEof(); recordset.MoveNext()) {
    for (int c = 0; c < 4; ++c) {
      QString text;
      recordset.GetFieldValue(c, text, "");
      bytes += text.toUtf8().size();
    }
  }
  return bytes;
}

void Measure(const char* driver, const std::string& connectionString, int rounds) {
  BestTime bare, library;
  double lowest = 1e9, highest = 0;
  BareResult bareResult;
  LibraryResult libraryResult;
  for (int round = 0; round < rounds; ++round) {
    bareResult = bare.Time([&] { return BareLoop(connectionString); });
    libraryResult = library.Time([&] { return LibraryOpen(connectionString); });
    lowest = std::min(lowest, library.lastWall / bare.lastWall);
    highest = std::max(highest, library.lastWall / bare.lastWall);
  }
  long long libraryText = LibraryTextBytes(connectionString);
  if (bareResult.rows != libraryResult.rows) {
    std::fprintf(stderr, "%s: row counts differ (%ld bare, %ld library)\n", driver, bareResult.rows, libraryResult.rows);
    std::exit(1);
  }
  std::printf("%-10s rows %ld  text %.1f MB (library's text %.1f MB)  bare %.3f s  open %.3f s  held %.1f MB  "
              "time ratio %.2f (rounds %.2f to %.2f)  cpu ratio %.2f  memory ratio %.2f\n",
              driver, bareResult.rows, bareResult.textBytes / 1e6, libraryText / 1e6, bare.wall, library.wall,
              libraryResult.heldBytes / 1e6, library.wall / bare.wall, lowest, highest, library.cpu / bare.cpu,
              static_cast<double>(libraryResult.heldBytes) / bareResult.textBytes);
}

std::string RowsInsert(long rows, const std::string& sequence) {
  return "INSERT INTO rows4 SELECT x, 'name' || x, x * 1.5, '2018-01-27 13:05:09' FROM " + std::string(sequence) +
         " WHERE x <= " + std::to_string(rows);
}

}  // namespace

int main(int argc, char** argv) {
  long rows = argc > 1 ? std::atol(argv[1]) : 500000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const char* create = "CREATE TABLE rows4 (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(14,2), created TIMESTAMP)";

  std::string sqlitePath = testenv::newTempPath(".db");
  std::string sqlite = testenv::sqliteConnectionString(sqlitePath);
  {
    CMorvelDatabase database;
    QString error;
    database.Open(&error, QString::fromStdString(sqlite), "", "");
    database.Execute(create, error);
    database.BeginTransaction();
    database.Execute(QString::fromStdString(RowsInsert(rows, "(WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s "
                                                             "LIMIT " + std::to_string(rows) + ") SELECT x FROM s)")),
                     error);
    database.CommitTransaction();
  }
  Measure("SQLite", sqlite, rounds);

  if (testenv::pgServer()) {
    std::string name = testenv::createPgDatabase("bench_rows");
    testenv::pgPsql(name, create);
    testenv::pgPsql(name, RowsInsert(rows, "generate_series(1, " + std::to_string(rows) + ") x"));
    testenv::pgPsql(name, "VACUUM ANALYZE rows4");
    Measure("PostgreSQL", testenv::pgConnectionString(name), rounds);
  }
  return 0;
}
