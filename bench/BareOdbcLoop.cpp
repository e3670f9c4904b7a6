// The lean anchor of the batch benchmark: what a careful C programmer writes to dump a result to
// a file over the same driver. Every column bound as text with a buffer of its display size,
// rows fetched in blocks of 1024 (or BLOCK_ROWS, the data source's own fetch size), each value copied straight into one large output buffer that is
// written in 1 MB pieces, every write checked and completed. Lines are comma-separated values.
// Prints the number of rows on standard output.
// Usage: BareOdbcLoop DSN USER PASSWORD SCRIPT_FILE OUTPUT_FILE [BLOCK_ROWS]
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr SQLULEN kDefaultRowsPerBlock = 1024;
constexpr SQLLEN kMaxValueBytes = 512;
constexpr std::size_t kWriteBytes = 1 << 20;

[[noreturn]] void Fail(const char* what, SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLCHAR message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (handle) SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  std::fprintf(stderr, "%s failed: %s %s\n", what, state, message);
  std::exit(1);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (!SQL_SUCCEEDED(rc)) Fail(what, type, handle);
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::perror("write");
      std::exit(1);
    }
    data += written;
    size -= std::size_t(written);
  }
}

std::string ReadScript(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) Fail("opening the script", 0, nullptr);
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const SQLULEN rowsPerBlock = argc == 7 ? std::strtoul(argv[6], nullptr, 10) : kDefaultRowsPerBlock;
  if ((argc != 6 && argc != 7) || rowsPerBlock == 0) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD SCRIPT_FILE OUTPUT_FILE [BLOCK_ROWS]\n", argv[0]);
    return 2;
  }
  const std::string script = ReadScript(argv[4]);

  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  Check(SQLConnect(dbc, (SQLCHAR*)argv[1], SQL_NTS, (SQLCHAR*)argv[2], SQL_NTS, (SQLCHAR*)argv[3],
                   SQL_NTS),
        SQL_HANDLE_DBC, dbc, "SQLConnect");
  Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
  SQLULEN fetched = 0;
  Check(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerBlock), 0),
        SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr");
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  Check(SQLExecDirect(stmt, (SQLCHAR*)script.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt,
        "SQLExecDirect");
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");

  // Column-wise binding, each column's buffer as wide as its display size (and a NUL).
  std::vector<SQLLEN> widths(columns);
  std::vector<std::vector<char>> values(columns);
  std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(rowsPerBlock));
  SQLLEN lineBytes = 1;
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    SQLLEN display = 0;
    SQLColAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
    // A size the driver does not know (0) takes the largest buffer.
    widths[c] = display > 0 ? std::min<SQLLEN>(display + 1, kMaxValueBytes) : kMaxValueBytes;
    lineBytes += widths[c];
    values[c].resize(std::size_t(widths[c]) * rowsPerBlock);
    Check(SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_CHAR, values[c].data(), widths[c],
                     indicators[c].data()),
          SQL_HANDLE_STMT, stmt, "SQLBindCol");
  }

  const int out = ::open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    std::perror(argv[5]);
    return 1;
  }
  std::vector<char> buffer(kWriteBytes + std::size_t(lineBytes));
  std::size_t used = 0;
  long rows = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    for (SQLULEN r = 0; r < fetched; ++r) {
      char* at = buffer.data() + used;
      for (SQLSMALLINT c = 0; c < columns; ++c) {
        if (c) *at++ = ',';
        const SQLLEN length = indicators[c][r];
        if (length == SQL_NULL_DATA) continue;
        const std::size_t bytes = std::size_t(std::min<SQLLEN>(length, widths[c] - 1));
        std::memcpy(at, &values[c][r * std::size_t(widths[c])], bytes);
        at += bytes;
      }
      *at++ = '\n';
      used = std::size_t(at - buffer.data());
      if (used >= kWriteBytes) {
        WriteAll(out, buffer.data(), used);
        used = 0;
      }
    }
    rows += long(fetched);
  }
  WriteAll(out, buffer.data(), used);
  if (::close(out) != 0) {
    std::perror("close");
    return 1;
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  std::printf("%ld rows\n", rows);
  return 0;
}
