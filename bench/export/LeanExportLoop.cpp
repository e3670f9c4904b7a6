// The lean anchor of the text export benchmark: what a careful C programmer writes to put a
// SELECT into a delimited file. Every column bound as text, rows fetched in blocks of 1024, each
// value followed by the separator, lines ended by CR LF, output through one large buffer.
// Usage: LeanExportLoop DSN USER PASSWORD SELECT SEPARATOR OUTPUT_FILE
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SQLULEN kRowsPerBlock = 1024;

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (SQL_SUCCEEDED(rc)) return;
  SQLCHAR state[6] = {};
  SQLCHAR message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  std::fprintf(stderr, "%s failed: %s %s\n", what, state, message);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD SELECT SEPARATOR OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  Check(SQLConnect(dbc, (SQLCHAR*)argv[1], SQL_NTS, (SQLCHAR*)argv[2], SQL_NTS, (SQLCHAR*)argv[3],
                   SQL_NTS),
        SQL_HANDLE_DBC, dbc, "SQLConnect");
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerBlock), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  Check(SQLExecDirect(stmt, (SQLCHAR*)argv[4], SQL_NTS), SQL_HANDLE_STMT, stmt, "SQLExecDirect");
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  std::vector<SQLLEN> widths(columns);
  std::vector<std::vector<char>> values(columns);
  std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(kRowsPerBlock));
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    SQLLEN display = 0;
    SQLColAttribute(stmt, c + 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
    widths[c] = std::clamp<SQLLEN>(display + 1, 64, 4096);
    values[c].resize(std::size_t(widths[c]) * kRowsPerBlock);
    SQLBindCol(stmt, c + 1, SQL_C_CHAR, values[c].data(), widths[c], indicators[c].data());
  }
  std::FILE* out = std::fopen(argv[6], "wb");
  if (!out) return 1;
  const std::string separator = argv[5];
  std::string buffer;
  buffer.reserve(1 << 17);
  long rows = 0;
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    for (SQLULEN r = 0; r < fetched; ++r) {
      for (SQLSMALLINT c = 0; c < columns; ++c) {
        const SQLLEN indicator = indicators[c][r];
        if (indicator > 0) buffer.append(&values[c][r * widths[c]], std::size_t(std::min(indicator, widths[c] - 1)));
        buffer += separator;
      }
      buffer += "\r\n";
      ++rows;
      if (buffer.size() >= (1 << 16)) {
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        buffer.clear();
      }
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  std::fclose(out);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  std::printf("%ld rows\n", rows);
  return 0;
}
