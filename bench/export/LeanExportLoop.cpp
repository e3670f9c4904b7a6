// The lean anchor of the text export benchmark: what a careful C programmer writes to put a
// SELECT into a delimited file with every value whole. Every column bound as text in a buffer of
// its display size in UTF-8 bytes; rows fetched in blocks of 1024 where the driver can read a
// longer value of any row of a block again with SQLGetData and the sizes fit, else a row per
// fetch; a value longer than its buffer read again whole. A value holding a quote, a line break
// or the separator is quoted (quotes doubled), any other loses its blanks and control characters
// at both ends; each value is followed by the separator, lines end with CR LF, output goes
// through one large buffer. On SQLite the SELECT runs inside the program's query that marks a text
// holding a NUL, and a marked row ends the file before it with the program's refusal (exit 1).
// Usage: LeanExportLoop DSN USER PASSWORD SELECT SEPARATOR OUTPUT_FILE
#include "LeanNulMark.h"
#include "LeanOdbc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SQLULEN kRowsPerBlock = 1024;
constexpr SQLLEN kMaxBuffer = 4096;

// Appends one value as the export writes it.
void AppendValue(std::string& out, const char* value, std::size_t length, const std::string& separator) {
  bool quote = false;
  for (std::size_t i = 0; i < length && !quote; ++i) {
    const char c = value[i];
    quote = c == '"' || c == '\r' || c == '\n' ||
            (c == separator[0] && separator.compare(0, separator.size(), value + i,
                                                    std::min(separator.size(), length - i)) == 0);
  }
  if (quote) {
    out += '"';
    for (std::size_t i = 0; i < length; ++i) {
      if (value[i] == '"') out += '"';
      out += value[i];
    }
    out += '"';
  } else {
    std::size_t begin = 0, end = length;
    while (begin < end && (unsigned char)value[begin] <= 32) ++begin;
    while (end > begin && (unsigned char)value[end - 1] <= 32) --end;
    out.append(value + begin, end - begin);
  }
  out += separator;
}

// Reads the value of `column` in row `row` of the block whole.
void ReadWhole(SQLHSTMT stmt, SQLULEN blockRows, SQLULEN row, SQLSMALLINT column, std::string& whole) {
  if (blockRows > 1)
    CheckOdbc(SQLSetPos(stmt, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT, stmt, "SQLSetPos");
  whole.clear();
  char piece[65536];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
    if (rc == SQL_NO_DATA) return;
    CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
    const bool cut = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof piece);
    whole.append(piece, cut ? sizeof piece - 1 : std::size_t(indicator));
    if (!cut) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD SELECT SEPARATOR OUTPUT_FILE\n", argv[0]);
    return 2;
  }
  SQLHENV env = NewOdbcEnvironment();
  SQLHDBC dbc = ConnectOdbc(env, argv[1], argv[2], argv[3]);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  const TLeanNulMark mark = ExecuteWithNulMark(dbc, stmt, argv[4]);
  const SQLSMALLINT columns = mark.Shown;
  std::vector<SQLLEN> widths(columns);
  std::vector<std::string> names;
  bool sized = true;
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    char name[50] = {};
    SQLSMALLINT nameLength = 0;
    SQLColAttribute(stmt, c + 1, SQL_DESC_NAME, name, sizeof name, &nameLength, nullptr);
    names.emplace_back(name, WholeCharacters(name, strnlen(name, sizeof name)));
    SQLLEN display = 0;
    SQLColAttribute(stmt, c + 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
    sized = sized && display > 0 && display * 4 + 1 <= kMaxBuffer;
    widths[c] = std::clamp<SQLLEN>(display * 4 + 1, 64, kMaxBuffer);
  }
  SQLUINTEGER extensions = 0;
  SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
  const SQLUINTEGER blockReads = SQL_GD_BLOCK | SQL_GD_BOUND | SQL_GD_ANY_ORDER;
  const SQLULEN blockRows = sized && (extensions & blockReads) == blockReads ? kRowsPerBlock : 1;
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  std::vector<std::vector<char>> values(columns);
  std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(blockRows));
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    values[c].resize(std::size_t(widths[c]) * blockRows);
    SQLBindCol(stmt, c + 1, SQL_C_CHAR, values[c].data(), widths[c], indicators[c].data());
  }
  std::vector<char> marks(mark.Marked ? std::size_t(blockRows) * kNulMarkBytes : 0);
  std::vector<SQLLEN> markIndicators(marks.empty() ? 0 : blockRows);
  if (mark.Marked) SQLBindCol(stmt, columns + 1, SQL_C_CHAR, marks.data(), kNulMarkBytes, markIndicators.data());
  std::FILE* out = std::fopen(argv[6], "wb");
  if (!out) return 1;
  std::string refusal = mark.Sqlite && !mark.Marked && columns > 0 ? UnmarkedSqliteRefusal(names.front()) : "";
  const std::string separator = argv[5];
  std::string buffer, whole;
  buffer.reserve(1 << 17);
  long rows = 0;
  while (refusal.empty()) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    for (SQLULEN r = 0; r < fetched && refusal.empty(); ++r) {
      if (mark.Marked && markIndicators[r] != SQL_NULL_DATA) {
        refusal = NulTextRowRefusal(rows + 1, &marks[r * kNulMarkBytes], names);
        break;
      }
      for (SQLSMALLINT c = 0; c < columns; ++c) {
        const SQLLEN indicator = indicators[c][r];
        if (indicator == SQL_NULL_DATA) {
          buffer += separator;
        } else if (indicator == SQL_NO_TOTAL || indicator >= widths[c]) {
          ReadWhole(stmt, blockRows, r, c + 1, whole);
          AppendValue(buffer, whole.data(), whole.size(), separator);
        } else {
          AppendValue(buffer, &values[c][r * widths[c]], std::size_t(indicator), separator);
        }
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
  if (refusal.empty()) return 0;
  std::fprintf(stderr, "%s\n", refusal.c_str());
  return 1;
}
