// Statement execution on TDereviDB: the synchronous operations, the batch output and the script
// run that starts the query thread.
#include "TodbcExecute.h"

#include "BlockFetch.h"
#include "ExactValueText.h"
#include "Glob.h"
#include "QryThread.h"
#include "SourceRoutes.h"
#include "TextResultColumns.h"
#include "Todbc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr SQLLEN kTextColumnBytes = 512;  // the widest column and value of text results
constexpr SQLLEN kColumnNameBytes = 50;
constexpr std::size_t kOutputFlushBytes = 1 << 16;
// Rows fetched per call by the batch output; kept within about 4 MB of value buffers.
constexpr SQLULEN kMaxRowsPerBlock = 1024;
constexpr std::size_t kBlockBufferBytes = 4 << 20;
// The characters of a value the catalog's browse shows.
constexpr SQLLEN kBrowseCharacters = 1023;

}  // namespace

// ---------------------------------------------------------------- shared pieces

TResultColumn DescribeResultColumn(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName) {
  TResultColumn result;
  char name[kColumnNameBytes] = {};
  SQLSMALLINT nameLength = 0;
  SQLColAttribute(statement, column, SQL_DESC_NAME, name, sizeof name, &nameLength, nullptr);
  result.Name = DropIncompleteTail(name);
  SQLColAttribute(statement, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr,
                  &result.DisplaySize);
  SQLColAttribute(statement, column, SQL_DESC_TYPE, nullptr, 0, nullptr, &result.Type);
  if (!DriverKnowsDisplaySize(statement, column, dbmsName)) result.DisplaySize = 0;
  return result;
}

int ResultColumnWidth(const TResultColumn& column, SQLLEN cap) {
  // A driver that does not know the size (SQL_NO_TOTAL, the PostgreSQL driver's bytea) gives no
  // reason to show less than the widest column.
  const SQLLEN size = column.DisplaySize > 0 ? std::min(column.DisplaySize, cap) : cap;
  return static_cast<int>(std::max<SQLLEN>(size, SQLLEN(CharacterCount(column.Name))));
}

int ResultColumnPixels(const TResultColumn& column) {
  return 10 * std::clamp(ResultColumnWidth(column, 512), 5, 35);
}

SQLLEN ShownValueBytes(const TResultColumn& column, SQLLEN capBytes) {
  constexpr SQLLEN kUtf8Bytes = 4;
  constexpr SQLLEN kNumberBytes = 256;
  SQLLEN bytes = SQLLEN(std::max(column.Width, 0)) * kUtf8Bytes + 1;
  if (IsNumericSqlType(column.Type) || IsDateTimeSqlType(column.Type)) bytes = std::max(bytes, kNumberBytes);
  return std::clamp<SQLLEN>(bytes, 2, capBytes);
}

SQLLEN FitTextColumn(TResultColumn& column) {
  column.Width = ResultColumnWidth(column, kTextColumnBytes);
  return ShownValueBytes(column, kTextColumnBytes);
}

bool IsNumericSqlType(SQLLEN type) {
  switch (type) {
    case SQL_INTEGER: case SQL_DECIMAL: case SQL_NUMERIC: case SQL_SMALLINT: case SQL_REAL:
    case SQL_FLOAT: case SQL_TINYINT: case SQL_BIGINT: case SQL_DOUBLE:
      return true;
    default:
      return false;
  }
}

SQLLEN WidestTypeText(SQLHSTMT statement, SQLUSMALLINT column, const std::string& dbmsName) {
  constexpr SQLLEN kWidestBigint = 20;
  SQLLEN type = 0;
  SQLColAttribute(statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
  if (KeepsAnyIntegerInIntegerColumns(dbmsName) && (type == SQL_TINYINT || type == SQL_SMALLINT || type == SQL_INTEGER))
    return kWidestBigint;
  switch (type) {
    case SQL_TINYINT: return 4;
    case SQL_SMALLINT: return 6;
    case SQL_INTEGER: return 11;
    case SQL_BIGINT: return kWidestBigint;
    case SQL_REAL: return 14;
    case SQL_FLOAT: case SQL_DOUBLE: return 24;
    case SQL_DATE: case SQL_TYPE_DATE: return 10;
    case SQL_TIME: case SQL_TYPE_TIME: return 17;
    case SQL_TIMESTAMP: case SQL_TYPE_TIMESTAMP: return 26;
    default: return 0;
  }
}

bool IsDateTimeSqlType(SQLLEN type) {
  switch (type) {
    case SQL_DATETIME: case SQL_TIME: case SQL_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
      return true;
    default:
      return false;
  }
}

std::string RoundedDoublesNote(const std::string& dbmsName, const TResultColumn& column) {
  if (!RoundsDoubles(dbmsName) || !IsApproximateSqlType(column.Type)) return {};
  return "Column " + column.Name +
         ": the SQLite driver gives doubles with 15 significant digits; they are written as it gives them.";
}

bool ReportsExactAsApproximate(const std::string& dbmsName, SQLLEN type, std::string_view typeName) {
  if (!RoundsDoubles(dbmsName) || !IsApproximateSqlType(type)) return false;
  auto startsWith = [&](std::string_view word) {
    return typeName.size() >= word.size() &&
           std::equal(word.begin(), word.end(), typeName.begin(), [](char a, char b) {
             return a == std::toupper(static_cast<unsigned char>(b));
           });
  };
  return startsWith("NUMERIC") || startsWith("DECIMAL");
}

bool IsBinarySqlType(SQLLEN type) {
  return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
}

std::string HexLiteral(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(std::size_t(HexLiteralSize(SQLLEN(bytes.size()))));
  text += "X'";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  text += '\'';
  return text;
}

SQLLEN HexLiteralDisplaySize(SQLHSTMT statement, SQLUSMALLINT column) {
  SQLLEN bytes = 0;
  SQLColAttribute(statement, column, SQL_DESC_LENGTH, nullptr, 0, nullptr, &bytes);
  constexpr SQLLEN kAnyLength = 1 << 30;
  return bytes > 0 && bytes < kAnyLength ? HexLiteralSize(bytes) : HexLiteralSize(kAnyLength);
}

bool ShowsBytesAsLiteral(TResultColumn& column, SQLHSTMT statement, SQLUSMALLINT number,
                         const std::string& dbmsName) {
  if (!ReadsAsBytes(column.Type, dbmsName)) return false;
  column.DisplaySize = HexLiteralDisplaySize(statement, number);
  return true;
}

std::string ShownHexLiteral(std::string_view bytes, SQLLEN characters) {
  std::string literal = HexLiteral(bytes.substr(0, std::size_t(HexLiteralBytesShown(characters))));
  if (SQLLEN(literal.size()) > characters) literal.resize(std::size_t(std::max<SQLLEN>(characters, 0)));
  return literal;
}

std::string BufferText(const char* buffer, SQLLEN bufferSize, SQLLEN indicator) {
  if (indicator == SQL_NULL_DATA) return {};
  const bool cut = indicator == SQL_NO_TOTAL || indicator >= bufferSize;
  // A whole value is its indicator's bytes, a NUL among them (MariaDB's BIT(1) 0 is one).
  if (!cut) return std::string(buffer, std::size_t(std::max<SQLLEN>(indicator, 0)));
  // The MariaDB driver fills a cut value's whole buffer, leaving no room for the terminator the
  // others write: a value shows at most the buffer less one byte on every server.
  return DropIncompleteTail(std::string(buffer, strnlen(buffer, std::size_t(std::max<SQLLEN>(bufferSize - 1, 0)))));
}

void AppendHeading(std::string& heading, std::string& rule, const TResultColumn& column) {
  AppendPadRight(heading, column.Name, column.Width, ' ');
  heading += ' ';
  rule.append(std::size_t(column.Width), '-');
  rule += ' ';
}

void AppendColumnText(std::string& line, std::string_view text, const TResultColumn& column,
                      bool alignNumbers) {
  const bool null = text.empty();
  if (null) text = "NULL";
  const bool number = IsNumericSqlType(column.Type);
  if (null || number || IsDateTimeSqlType(column.Type)) {
    const std::size_t characters = CharacterCount(std::string(text));
    const std::size_t pad =
        characters < std::size_t(std::max(column.Width, 0)) ? std::size_t(column.Width) - characters : 0;
    if (number && alignNumbers) line.append(pad, ' ');
    line.append(text);
    if (!(number && alignNumbers)) line.append(pad, ' ');
  } else {
    AppendPadRight(line, text, column.Width, ' ');
  }
  line += ' ';
}

std::string RowsAffectedText(SQLLEN count) { return std::to_string(count) + " Row(s) affected "; }

// ---------------------------------------------------------------- script run

void TDereviDB::RunQuery(const std::string& script, TResultPages* pages) {
  Cancelled = false;
  TQryThread::Start(*this, pages, script);
}

void TDereviDB::Cancel() {
  std::lock_guard lock(executionGuard_);
  Cancelled = true;
  if (!executing_) return;
  SQLRETURN rc = SQLCancel(hStmt);
  if (rc != SQL_SUCCESS) WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt));
}

bool TDereviDB::BeginExecution() {
  std::lock_guard lock(executionGuard_);
  executing_ = !Cancelled;
  return executing_;
}

void TDereviDB::EndExecution() {
  std::lock_guard lock(executionGuard_);
  executing_ = false;
}

// ---------------------------------------------------------------- synchronous operations

bool TDereviDB::ExecDerevi(const std::string& sql) {
  if (!Connected) {
    WriteDebugLog("Database connection not established");
    return false;
  }
  return Executed(SQLExecDirect(hStmt, SqlText(sql), SQL_NTS));
}

bool TDereviDB::ExecQuery(const std::string& sql) {
  if (!Connected) {
    WriteDebugLog("Database connection not established");
    return false;
  }
  return Executed(RunScriptStatement(*this, sql));
}

bool TDereviDB::Executed(SQLRETURN rc) {
  if (rc == SQL_SUCCESS || rc == SQL_NO_DATA) return true;
  WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt));
  return rc == SQL_SUCCESS_WITH_INFO;
}

bool TDereviDB::Prepare(const std::string& sql, SQLHSTMT statement) {
  SQLHSTMT target = statement != SQL_NULL_HSTMT ? statement : SQLHSTMT(hStmt);
  SQLRETURN rc = SQLPrepare(target, SqlText(sql), SQL_NTS);
  if (rc == SQL_SUCCESS) return true;
  WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, target));
  return rc == SQL_SUCCESS_WITH_INFO;
}

int TDereviDB::NumResultCols() {
  SQLSMALLINT count = 0;
  SQLRETURN rc = SQLNumResultCols(hStmt, &count);
  if (rc == SQL_SUCCESS) return count;
  WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt));
  return rc == SQL_SUCCESS_WITH_INFO ? count : -1;
}

void TDereviDB::GetColumnName(int column, SQLLEN& displaySize, std::string& name) {
  SQLLEN type = 0;
  GetColumnNameAndType(column, displaySize, name, type);
}

void TDereviDB::GetColumnNameAndType(int column, SQLLEN& displaySize, std::string& name,
                                     SQLLEN& type) {
  char buffer[255] = {};
  SQLSMALLINT length = 0;
  SQLColAttribute(hStmt, SQLUSMALLINT(column), SQL_DESC_NAME, buffer, sizeof buffer, &length,
                  nullptr);
  name = DropIncompleteTail(buffer);
  SQLColAttribute(hStmt, SQLUSMALLINT(column), SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr,
                  &displaySize);
  SQLColAttribute(hStmt, SQLUSMALLINT(column), SQL_DESC_TYPE, nullptr, 0, nullptr, &type);
}

bool TDereviDB::Fetch() {
  SQLRETURN rc = SQLFetch(hStmt);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return true;
  if (rc != SQL_NO_DATA) WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt));
  return false;
}

std::string TDereviDB::GetData(int column, std::size_t bufferSize) {
  bool failed = false;
  const std::optional<std::string> value = GetNullableData(column, bufferSize, &failed);
  return failed ? "Error" : value.value_or(std::string());
}

std::optional<std::string> TDereviDB::GetNullableData(int column, std::size_t bufferSize, bool* failed) {
  std::vector<char> buffer(std::max<std::size_t>(bufferSize, 1), '\0');
  SQLLEN indicator = 0;
  SQLRETURN rc = SQLGetData(hStmt, SQLUSMALLINT(column), SQL_C_CHAR, buffer.data(),
                            SQLLEN(buffer.size()), &indicator);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return BufferText(buffer.data(), SQLLEN(buffer.size()), indicator);
  }
  if (rc == SQL_ERROR) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt));
    if (failed) *failed = true;
    return std::nullopt;
  }
  return std::string();
}

std::string TDereviDB::GetHexLiteral(int column, SQLLEN characters) {
  std::vector<char> buffer(std::size_t(HexLiteralBytesShown(characters)));
  SQLLEN indicator = 0;
  const SQLRETURN rc = SQLGetData(hStmt, SQLUSMALLINT(column), SQL_C_BINARY, buffer.data(),
                                  SQLLEN(buffer.size()), &indicator);
  if (rc == SQL_ERROR) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt));
    return "Error";
  }
  if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) return {};
  const std::size_t read = indicator == SQL_NO_TOTAL ? buffer.size() : std::min(buffer.size(), std::size_t(indicator));
  return ShownHexLiteral(std::string_view(buffer.data(), read), characters);
}

bool TDereviDB::GetDateTime(int column, QDateTime& dateTime) {
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLLEN indicator = 0;
  SQLRETURN rc = SQLGetData(hStmt, SQLUSMALLINT(column), SQL_C_TIMESTAMP, &stamp, sizeof stamp,
                            &indicator);
  if (rc == SQL_ERROR) {
    ShowInfoMsg(WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, hStmt)));
    return false;
  }
  if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) return false;
  dateTime = TimestampToDateTime(stamp);
  return true;
}

void TDereviDB::CloseQuery() { SQLFreeStmt(hStmt, SQL_CLOSE); }

void TDereviDB::CloseCursor() { CloseQuery(); }

namespace {

// The statement's maximum-rows attribute for one run; the connection's statement is shared, so
// the attribute is taken off again.
class TMaxRowsScope {
 public:
  TMaxRowsScope(SQLHSTMT statement, int maxRows) : statement_(statement) { Set(SQLULEN(std::max(maxRows, 0))); }
  ~TMaxRowsScope() { Set(0); }
  TMaxRowsScope(const TMaxRowsScope&) = delete;
  TMaxRowsScope& operator=(const TMaxRowsScope&) = delete;

 private:
  void Set(SQLULEN rows) { SQLSetStmtAttr(statement_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(rows), 0); }
  SQLHSTMT statement_;
};

}  // namespace

int TDereviDB::QueryToGrid(const std::string& sql, TStringGridTarget& grid, int maxRows) {
  // The driver is asked for no more rows than are shown; one that ignores the attribute is
  // stopped by the fetch loop (and by the statement's own LIMIT, where the caller wrote one).
  // Not the SQLite driver: stopped by the attribute, it keeps its read of the database open past
  // the close, so every other connection's write fails as locked until this handle runs again.
  const TMaxRowsScope limit(hStmt, IsSqlite() ? 0 : maxRows);
  if (!ExecQuery(sql)) return -1;
  const std::string dbms = GetDBMSName();
  const TNulTextMark mark(hStmt, SQLSMALLINT(std::max(NumResultCols(), 0)), dbms);
  const int columns = mark.Shown();
  grid.Clear();
  grid.SetSize(columns, 5);
  std::vector<bool> bytes;
  std::vector<std::string> names;
  for (int c = 1; c <= columns; ++c) {
    TResultColumn column = DescribeResultColumn(hStmt, SQLUSMALLINT(c), dbms);
    bytes.push_back(ShowsBytesAsLiteral(column, hStmt, SQLUSMALLINT(c), dbms));
    grid.SetCell(c - 1, 0, column.Name);
    grid.SetColumnPixels(c - 1, ResultColumnPixels(column));
    names.push_back(column.Name);
  }
  int rows = 0;
  while (rows < maxRows && Fetch()) {
    // A text the driver gives cut ends the rows shown, with the reason.
    if (const auto nul = mark.Marked() ? GetNullableData(columns + 1, kNulMarkBytes) : std::nullopt) {
      ShowErrorMsg(WriteDebugLog(TNulTextMark::RowRefusal(rows + 1, *nul, names)));
      break;
    }
    ++rows;
    grid.AddRow();
    for (int c = 1; c <= columns; ++c)
      grid.SetCell(c - 1, rows, bytes[std::size_t(c - 1)] ? GetHexLiteral(c, kBrowseCharacters)
                                                          : GetData(c, kBrowseCharacters + 1));
  }
  CloseQuery();
  return rows;
}

QDateTime TDereviDB::TimestampToDateTime(const SQL_TIMESTAMP_STRUCT& stamp) {
  return QDateTime(QDate(stamp.year, stamp.month, stamp.day),
                   QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000)));
}

void TDereviDB::DateTimeToTimestamp(const QDateTime& dateTime, SQL_TIMESTAMP_STRUCT& stamp) {
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  stamp.year = SQLSMALLINT(date.year());
  stamp.month = SQLUSMALLINT(date.month());
  stamp.day = SQLUSMALLINT(date.day());
  stamp.hour = SQLUSMALLINT(time.hour());
  stamp.minute = SQLUSMALLINT(time.minute());
  stamp.second = SQLUSMALLINT(time.second());
  stamp.fraction = SQLUINTEGER(time.msec()) * 1000000u;
}

// ---------------------------------------------------------------- batch output

namespace {

// Lines of the batch output gathered into large writes; the file gets the same bytes as one
// WriteOutput per line. Lines are kept with their CR LF; WriteOutput adds the last one.
class TOutputLines {
 public:
  explicit TOutputLines(TDereviDB& db) : db_(db) {}
  ~TOutputLines() { Flush(); }
  TOutputLines(const TOutputLines&) = delete;
  TOutputLines& operator=(const TOutputLines&) = delete;

  void Add(std::string_view line) {
    pending_.append(line);
    EndLine();
  }
  // The buffer a line is appended to in place; EndLine completes it.
  std::string& Buffer() { return pending_; }
  void EndLine() {
    pending_ += "\r\n";
    ++lines_;
    if (pending_.size() >= kOutputFlushBytes) Flush();
  }
  void Flush() {
    if (lines_ > 0) {
      pending_.resize(pending_.size() - 2);
      db_.WriteOutput(pending_);
    }
    pending_.clear();
    lines_ = 0;
  }

 private:
  TDereviDB& db_;
  std::string pending_;
  std::size_t lines_ = 0;
};

// Writes the results of an executed statement as text: column values bound as text and fetched
// in blocks, so a long result costs one driver call per block instead of one per value.
class TBatchResultWriter {
 public:
  explicit TBatchResultWriter(TDereviDB& db) : db_(db), out_(db) {}

  // The current result; false when a failure was recorded.
  bool WriteResult() {
    SQLSMALLINT count = 0;
    SQLRETURN rc = SQLNumResultCols(db_.hStmt, &count);
    if (!SQL_SUCCEEDED(rc)) return Failure("SQLNumResultCols returned an error. Message is: ", rc);
    return count > 0 ? WriteRows(count) : WriteRowCount();
  }

  // A failure of a statement call, in the output file like the connection's own failures.
  bool Failure(const std::string& logLine, SQLRETURN rc) {
    out_.Flush();
    db_.RecordFailure(logLine, rc, SQL_HANDLE_STMT, db_.hStmt);
    return false;
  }

 private:
  bool WriteRowCount() {
    SQLLEN count = -1;
    SQLRETURN rc = SQLRowCount(db_.hStmt, &count);
    if (!SQL_SUCCEEDED(rc)) {
      out_.Add("SQLRowCount returned an error");
      return Failure("SQLRowCount returned an error", rc);
    }
    out_.Add(count < 1 ? kNoDataText : RowsAffectedText(count));
    return true;
  }

  bool WriteRows(SQLSMALLINT columnCount) {
    std::vector<TResultColumn> described;
    const std::string dbms = db_.GetDBMSName();
    const TNulTextMark mark(db_.hStmt, columnCount, dbms);
    for (SQLSMALLINT c = 1; c <= mark.Shown(); ++c) {
      described.push_back(DescribeResultColumn(db_.hStmt, SQLUSMALLINT(c), dbms));
      const std::string note = RoundedDoublesNote(dbms, described.back());
      if (!note.empty()) WriteDebugLog(note);
    }
    TTextResultColumns columns(std::move(described), db_.hStmt, dbms, mark);
    if (const std::string refusal = columns.Refusal(); !refusal.empty()) {
      WriteDebugLog(refusal);
      out_.Add(refusal);
      return false;
    }
    std::string heading, rule;
    columns.AppendHeadings(heading, rule);
    out_.Add(heading);
    out_.Add(rule);

    TBlockFetch block(db_.hStmt, columns.ValueBytes(), kBlockBufferBytes, kMaxRowsPerBlock,
                      db_.DriverRowsPerFetch);
    columns.ReadBytesOf(block);
    SQLRETURN rc = block.Bind();
    if (!SQL_SUCCEEDED(rc)) return Failure("SQLBindCol returned an error. Message is: ", rc);
    bool ok = true;
    SQLLEN rows = 0;
    for (;;) {
      rc = block.Next();
      if (rc == SQL_SUCCESS_WITH_INFO) WriteDebugLog(db_.ReportError(rc, SQL_HANDLE_STMT, db_.hStmt));
      // The rows read before a failing one are written ahead of its error.
      bool rowErrorReported = false;
      for (SQLULEN r = 0; r < block.Rows(); ++r) {
        if (block.RowFailed(r)) {
          // The driver could not read this row's values: the row stays empty, as a value read
          // that fails ends the row's columns.
          if (!rowErrorReported) ok = Failure("SQLFetch returned an error. Message is: ", rc);
          rowErrorReported = true;
        } else if (!columns.AppendRow(out_.Buffer(), block, r, false, long(rows) + 1)) {
          WriteDebugLog(columns.Problem());
          ok = false;
        }
        out_.EndLine();
        ++rows;
      }
      if (rc == SQL_ERROR) ok = Failure("SQLFetch returned an error. Message is: ", rc);
      if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    }
    out_.Add(" ");
    out_.Add(RowsAffectedText(rows));
    out_.Add(" ");
    return ok;
  }

  TDereviDB& db_;
  TOutputLines out_;
};

}  // namespace

bool TDereviDB::ExecuteScriptToFile(const std::string& script) {
  const TSqlDialect dialect = SqlDialectOf(GetDBMSName());
  if (dialect != TSqlDialect::MySql) return ExecuteToFile(script);
  // A MySQL-family driver either sends the whole text as one statement, which the server refuses,
  // or (where its data source allows lists) cuts it itself and drops every comment on the way,
  // versioned ones included. Cut here, each statement keeps its comments; like a list, the run
  // stops at the first failing statement.
  StatementReader reader(script, true, ";", false, dialect);
  for (std::string statement; reader.Next(statement);)
    if (!statement.empty() && !ExecuteToFile(statement)) return false;
  return true;
}

bool TDereviDB::ExecuteToFile(const std::string& sql) {
  if (!Connected) {
    WriteOutput("Database connection not established");
    return false;
  }
  TBatchResultWriter writer(*this);
  SQLRETURN rc = RunScriptStatement(*this, sql);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    writer.Failure("SQLExecDirect returned an error. Message is: ", rc);
    CloseCursor();
    return false;
  }
  // SQL_NO_DATA (a searched update or delete that touched no row) is a result without rows.
  bool ok = true;
  for (;;) {
    ok = writer.WriteResult() && ok;
    rc = SQLMoreResults(hStmt);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      ok = writer.Failure("SQLMoreResults returned an error. Message is: ", rc);
      break;
    }
  }
  CloseCursor();
  return ok;
}
