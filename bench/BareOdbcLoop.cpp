// The anchor of the batch benchmark: the fastest plain ODBC client loop over the same driver.
// Binds every column as text, fetches rows in blocks and writes comma-separated lines through a
// large buffer. Usage: BareOdbcLoop DSN USER PASSWORD SCRIPT_FILE OUTPUT_FILE
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr SQLULEN kRowsPerBlock = 1024;
constexpr SQLLEN kValueBytes = 512;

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
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD SCRIPT_FILE OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream scriptFile(argv[4], std::ios::binary);
  std::stringstream script;
  script << scriptFile.rdbuf();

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
  Check(SQLExecDirect(stmt, (SQLCHAR*)script.str().c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt,
        "SQLExecDirect");
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  std::vector<std::vector<char>> values(columns, std::vector<char>(kValueBytes * kRowsPerBlock));
  std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(kRowsPerBlock));
  for (SQLSMALLINT c = 0; c < columns; ++c)
    SQLBindCol(stmt, c + 1, SQL_C_CHAR, values[c].data(), kValueBytes, indicators[c].data());

  std::FILE* out = std::fopen(argv[5], "wb");
  std::vector<char> outBuffer(1 << 20);
  std::setvbuf(out, outBuffer.data(), _IOFBF, outBuffer.size());
  std::string line;
  long rows = 0;
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    for (SQLULEN r = 0; r < fetched; ++r) {
      line.clear();
      for (SQLSMALLINT c = 0; c < columns; ++c) {
        if (c) line += ',';
        if (indicators[c][r] != SQL_NULL_DATA) line += &values[c][r * kValueBytes];
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out);
      ++rows;
    }
  }
  std::fclose(out);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  std::printf("%ld rows\n", rows);
  return 0;
}
