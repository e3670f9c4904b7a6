// The lean anchor of the batch benchmark: what a careful C programmer writes to dump a result to
// a file over the same driver in the batch run's layout. Every column bound as text with a buffer
// of its display size in UTF-8 bytes (numbers 256, at most 512), rows fetched in blocks of 1024 (or
// BLOCK_ROWS, the data source's own fetch size), each value padded to its column's width in
// characters (at least the name's; at most 512) and a blank, NULL as "NULL", lines ended by CR
// LF, a heading, a rule and the row count as the batch run writes them, all into one large output
// buffer written in 1 MB pieces, every write checked and completed. On SQLite the statement runs
// inside the program's query that marks a text holding a NUL, and a marked row's line is the
// program's refusal of it (LeanNulMark.h).
// Prints the number of rows on standard output; exits 1 when a row or the result was refused.
// Usage: BareOdbcLoop DSN USER PASSWORD SCRIPT_FILE OUTPUT_FILE [BLOCK_ROWS]
#include "LeanNulMark.h"
#include "LeanOdbc.h"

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
  if (!file) {
    std::perror("opening the script");
    std::exit(1);
  }
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

bool IsNumber(SQLLEN type) {
  switch (type) {
    case SQL_INTEGER: case SQL_DECIMAL: case SQL_NUMERIC: case SQL_SMALLINT: case SQL_REAL:
    case SQL_FLOAT: case SQL_TINYINT: case SQL_BIGINT: case SQL_DOUBLE:
      return true;
    default:
      return false;
  }
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t Characters(const char* text, std::size_t bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes; ++i) count += !IsContinuation(text[i]);
  return count;
}

// Appends `text` padded with blanks to `width` characters, cut there unless `whole`, and a blank.
char* Pad(char* at, const char* text, std::size_t bytes, std::size_t width, bool whole) {
  std::size_t end = 0, chars = 0;
  for (; end < bytes; ++end) {
    if (IsContinuation(text[end])) continue;
    if (chars == width && !whole) break;
    ++chars;
  }
  std::memcpy(at, text, end);
  at += end;
  if (chars < width) {
    std::memset(at, ' ', width - chars);
    at += width - chars;
  }
  *at++ = ' ';
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  const SQLULEN rowsPerBlock = argc == 7 ? std::strtoul(argv[6], nullptr, 10) : kDefaultRowsPerBlock;
  if ((argc != 6 && argc != 7) || rowsPerBlock == 0) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD SCRIPT_FILE OUTPUT_FILE [BLOCK_ROWS]\n", argv[0]);
    return 2;
  }
  const std::string script = ReadScript(argv[4]);

  SQLHENV env = NewOdbcEnvironment();
  SQLHDBC dbc = ConnectOdbc(env, argv[1], argv[2], argv[3]);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
  SQLULEN fetched = 0;
  CheckOdbc(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerBlock), 0),
        SQL_HANDLE_STMT, stmt, "SQLSetStmtAttr");
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  const TLeanNulMark mark = ExecuteWithNulMark(dbc, stmt, script);
  const SQLSMALLINT columns = mark.Shown;

  // Column-wise binding, each column's buffer as wide as its display size in UTF-8 bytes.
  std::vector<SQLLEN> widths(columns), types(columns);
  std::vector<std::size_t> textWidths(columns);
  std::vector<std::vector<char>> values(columns);
  std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(rowsPerBlock));
  std::vector<std::string> names;
  std::string heading, rule;
  SQLLEN lineBytes = 3;
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    SQLLEN display = 0;
    char name[50] = {};
    SQLSMALLINT nameLength = 0;
    SQLColAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_NAME, name, sizeof name, &nameLength, nullptr);
    SQLColAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
    SQLColAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_TYPE, nullptr, 0, nullptr, &types[c]);
    const std::size_t nameBytes = WholeCharacters(name, strnlen(name, sizeof name));
    names.emplace_back(name, nameBytes);
    textWidths[c] = std::max(std::size_t(std::clamp<SQLLEN>(display, 0, kMaxValueBytes)), Characters(name, nameBytes));
    widths[c] = std::clamp<SQLLEN>(std::max<SQLLEN>(SQLLEN(textWidths[c]) * 4 + 1, IsNumber(types[c]) ? 256 : 0), 2,
                                   kMaxValueBytes);
    char cell[4096];
    heading.append(cell, std::size_t(Pad(cell, name, nameBytes, textWidths[c], false) - cell));
    rule.append(textWidths[c], '-');
    rule += ' ';
    lineBytes += SQLLEN(textWidths[c]) * 4 + kMaxValueBytes + 1;
    values[c].resize(std::size_t(widths[c]) * rowsPerBlock);
    CheckOdbc(SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_CHAR, values[c].data(), widths[c],
                     indicators[c].data()),
          SQL_HANDLE_STMT, stmt, "SQLBindCol");
  }
  std::vector<char> marks(mark.Marked ? std::size_t(rowsPerBlock) * kNulMarkBytes : 0);
  std::vector<SQLLEN> markIndicators(marks.empty() ? 0 : rowsPerBlock);
  if (mark.Marked)
    CheckOdbc(SQLBindCol(stmt, SQLUSMALLINT(columns + 1), SQL_C_CHAR, marks.data(), kNulMarkBytes, markIndicators.data()),
              SQL_HANDLE_STMT, stmt, "SQLBindCol");
  const std::string refusal = mark.Sqlite && !mark.Marked && columns > 0 ? UnmarkedSqliteRefusal(names.front()) : "";

  const int out = ::open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    std::perror(argv[5]);
    return 1;
  }
  // A refused row's line names two columns besides its text.
  std::vector<char> buffer(kWriteBytes + std::size_t(lineBytes) + 512);
  if (!refusal.empty()) {
    const std::string line = refusal + "\r\n";
    WriteAll(out, line.data(), line.size());
    ::close(out);
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  std::string head = heading + "\r\n" + rule + "\r\n";
  WriteAll(out, head.data(), head.size());
  std::size_t used = 0;
  long rows = 0;
  bool refused = false;
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    for (SQLULEN r = 0; r < fetched; ++r) {
      char* at = buffer.data() + used;
      const bool marked = mark.Marked && markIndicators[r] != SQL_NULL_DATA;
      if (marked) {
        const std::string line = NulTextRowRefusal(rows + long(r) + 1, &marks[r * kNulMarkBytes], names);
        std::memcpy(at, line.data(), line.size());
        at += line.size();
        refused = true;
      }
      for (SQLSMALLINT c = 0; c < columns && !marked; ++c) {
        const SQLLEN length = indicators[c][r];
        const char* value = &values[c][r * std::size_t(widths[c])];
        if (length == SQL_NULL_DATA) {
          at = Pad(at, "NULL", 4, textWidths[c], true);
        } else if (length != SQL_NO_TOTAL && length < widths[c]) {
          at = Pad(at, value, std::size_t(length), textWidths[c], IsNumber(types[c]));
        } else {
          const std::size_t bytes = WholeCharacters(value, strnlen(value, std::size_t(widths[c] - 1)));
          at = Pad(at, value, bytes, textWidths[c], IsNumber(types[c]));
        }
      }
      *at++ = '\r';
      *at++ = '\n';
      used = std::size_t(at - buffer.data());
      if (used >= kWriteBytes) {
        WriteAll(out, buffer.data(), used);
        used = 0;
      }
    }
    rows += long(fetched);
  }
  const std::string count = " \r\n" + std::to_string(rows) + " Row(s) affected \r\n \r\n";
  std::memcpy(buffer.data() + used, count.data(), count.size());
  used += count.size();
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
  return refused ? 1 : 0;
}
