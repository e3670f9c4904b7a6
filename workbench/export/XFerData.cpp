#include "XFerData.h"

#include "CreateTable.h"
#include "ExactValueText.h"
#include "Glob.h"
#include "SourceRoutes.h"
#include "SqlScan.h"
#include "TextRowReader.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr SQLLEN kMaxTextWidth = 255;
constexpr SQLLEN kTransferChunk = 65530;
constexpr std::size_t kOutputFlushBytes = 1 << 16;
constexpr long kProgressEvery = 100;
constexpr long kPulseEvery = 16;
// Bound text buffers of the text export: a column's display size in UTF-8 bytes, small enough
// for a block of 1024 rows; longer values are read again whole.
constexpr SQLLEN kUtf8Bytes = 4;
constexpr SQLLEN kMinTextBuffer = 64;
constexpr SQLLEN kMaxTextBuffer = 4096;
// A non-long transfer column's buffer: its display size in UTF-8 bytes, within reason.
constexpr SQLLEN kMaxColumnBuffer = 1 << 20;

bool IsLongType(std::int16_t sqlType) {
  return sqlType == SQL_LONGVARCHAR || sqlType == SQL_LONGVARBINARY || sqlType == SQL_WLONGVARCHAR;
}

bool IsTimestampType(std::int16_t sqlType) {
  return sqlType == SQL_TIMESTAMP || sqlType == SQL_TYPE_TIMESTAMP;
}

bool IsTimeType(std::int16_t sqlType) { return sqlType == SQL_TIME || sqlType == SQL_TYPE_TIME; }

bool IsDateType(std::int16_t sqlType) { return sqlType == SQL_DATE || sqlType == SQL_TYPE_DATE; }

bool IsTemporalType(std::int16_t sqlType) {
  return IsDateType(sqlType) || IsTimeType(sqlType) || IsTimestampType(sqlType);
}

// The characters of the longest time text before its fraction digits: a sign, three hour digits,
// minutes, seconds and the point.
constexpr SQLULEN kTimeTextLength = 11;

SQLLEN FixedCTypeSize(std::int16_t cType) {
  switch (cType) {
    case SQL_C_LONG:
    case SQL_C_SLONG: return sizeof(SQLINTEGER);
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return sizeof(SQLSMALLINT);
    case SQL_C_DOUBLE: return sizeof(SQLDOUBLE);
    case SQL_C_FLOAT: return sizeof(SQLREAL);
    case SQL_C_DATE: return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TIME: return sizeof(SQL_TIME_STRUCT);
    case SQL_C_TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_BIT:
    case SQL_C_TINYINT: return 1;
    default: return 0;
  }
}

// The C type a pair's value goes as in this row.
std::int16_t CTypeOf(const TBufferPair& pair) { return pair.RowCType != 0 ? pair.RowCType : pair.CType; }

// The value a pair holds for this row: read apart from its buffer, or in it.
std::string_view BoundText(const TBufferPair& pair) {
  return pair.Rebound || pair.ReadAhead ? std::string_view(pair.UpFront)
                                        : std::string_view(pair.Data.data(), std::size_t(pair.Indicator));
}

bool IsVariableCType(std::int16_t cType) { return cType == SQL_C_CHAR || cType == SQL_C_BINARY; }

// SQLite's driver takes a bound binary value of length 0 as the previous row's value, and keeps
// the length of the first value after a binding: bytes go there at execution, as they are.
bool TakesBoundBytesWrongly(const TBufferPair& pair, bool sqliteTarget) {
  return CTypeOf(pair) == SQL_C_BINARY && sqliteTarget;
}

SQLLEN ColumnBufferBytes(const TDBFields& column, std::int16_t cType) {
  if (!IsVariableCType(cType)) return std::max<SQLLEN>(FixedCTypeSize(cType), 8);
  // Characters may take four UTF-8 bytes; binary display sizes count two hex digits a byte.
  const SQLLEN bytes = cType == SQL_C_CHAR ? SQLLEN(column.DisplaySize) * 4 : column.DisplaySize;
  return std::clamp<SQLLEN>(bytes + 1, 32, kMaxColumnBuffer);
}

std::string StatementDiagnostics(TDereviDB& db, SQLHSTMT statement) {
  return db.ReportError(SQL_ERROR, SQL_HANDLE_STMT, statement);
}

// One pass over the value: a quote, a line break or the separator.
bool NeedsQuotes(std::string_view value, const std::string& separator) {
  const char lead = separator.empty() ? '"' : separator.front();
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Letters and digits lie above the quote: two comparisons pass most characters.
    if (static_cast<unsigned char>(c) > '"' && c != lead) continue;
    if (c == '"' || c == '\r' || c == '\n') return true;
    if (c == lead && !separator.empty() && value.substr(i, separator.size()) == separator) return true;
  }
  return false;
}

}  // namespace

// Writes the output file in large pieces; false once a write failed.
class TXFerData::TTextOutput {
 public:
  ~TTextOutput() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Create(const std::string& name) {
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ >= 0;
  }
  std::string& Buffer() { return buffer_; }
  bool FlushIfFull() { return buffer_.size() < kOutputFlushBytes || Flush(); }
  bool Flush() {
    std::size_t done = 0;
    while (error_ == 0 && done < buffer_.size()) {
      const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) error_ = written == 0 ? ENOSPC : errno;
      else done += std::size_t(written);
    }
    buffer_.clear();
    return error_ == 0;
  }
  // Why the last write failed (a full disk, a file-size limit).
  std::string Failure() const { return std::strerror(error_); }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string buffer_;
};

// ---------------------------------------------------------------- texts

void AppendFixedWidthValue(std::string& line, std::string_view value, int width) {
  const std::size_t start = line.size();
  AppendPadRight(line, value, width, ' ');
  // A row read by position is one line: line breaks and tabs inside a value become blanks.
  std::replace_if(line.begin() + std::ptrdiff_t(start), line.end(),
                  [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
}

bool LongColumnsAreLast(std::vector<TDBFields>& columns) {
  bool afterLong = false;
  for (TDBFields& column : columns) {
    // A column of any length (a SQLite BLOB, which its driver reports as BINARY(255)) after a long
    // one is read as long too, as ODBC asks of columns after the first one read in parts.
    column.IsLong = IsLongType(column.SQLType) || (afterLong && SizeUnknown(column));
    afterLong = afterLong || column.IsLong;
  }
  const auto firstLong =
      std::find_if(columns.begin(), columns.end(), [](const TDBFields& c) { return c.IsLong; });
  return std::none_of(firstLong, columns.end(), [](const TDBFields& c) { return !c.IsLong; });
}

std::string ProgressText(long rows) { return "Records exported so far: " + std::to_string(rows); }

std::string ElapsedTimeText(std::chrono::milliseconds elapsed) {
  long long ms = elapsed.count() % (24LL * 60 * 60 * 1000);
  const long long minutes = ms / 60000;
  const long long seconds = ms / 1000 % 60;
  return std::to_string(minutes) + ":" + std::to_string(seconds) + "." +
         std::to_string(ms % 1000);
}

std::string SuccessText(long rows, std::chrono::milliseconds elapsed) {
  return "Successfully exported " + std::to_string(rows) + " in " + ElapsedTimeText(elapsed) +
         " minutes.";
}

void AppendDelimitedValue(std::string& line, std::string_view value, const std::string& separator) {
  if (!NeedsQuotes(value, separator)) {
    line += TrimView(value);
    return;
  }
  line += '"';
  for (char c : value) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string InsertMarkersProblem(const std::string& insert, std::size_t includedColumns,
                                 const std::string& dbmsName) {
  const std::size_t markers = CountParameterMarkers(insert, SqlDialectOf(dbmsName));
  if (markers == includedColumns) return {};
  return "The INSERT statement has " + std::to_string(markers) +
         " parameter markers (?), but the mapping includes " + std::to_string(includedColumns) +
         " columns: each included column needs one marker, in the mapping's order.";
}

// ---------------------------------------------------------------- run

TXFerData::TXFerData(MessageReceiver* ownerForm) : OwnerForm(ownerForm) {}

TXFerData::~TXFerData() { Disconnect(); }

bool TXFerData::Run(const TExpFmt& exportTemplate) {
  Template = &exportTemplate;
  successText_.clear();
  LogFile.Open(TransferLogName(exportTemplate.GetFileName()));
  LogFile.Write("New data transfer started");
  bool ok = false;
  try {
    ok = exportTemplate.IsTextExport() ? ExportText() : Transfer();
  } catch (const std::exception& error) {
    LogBoth(error.what());
    ok = false;
  }
  Disconnect();
  LogFile.Write(OutcomeText(ok));
  LogFile.Write("Transfer complete.");
  LogFile.Close();
  // The success box waits for the user: the log's lines carry the time the rows were written.
  if (ok && !successText_.empty()) SendSuccess();
  // Progress is sent every hundred rows; after a failure the window must not keep an older count.
  if (!ok) SendProgress(written_);
  return ok;
}

std::string TXFerData::OutcomeText(bool ok) const {
  const std::string written = "rows written: " + std::to_string(written_);
  if (ok) return "Every row was written (" + written + ").";
  const std::string where = failedRow_ > 0 ? " at row " + std::to_string(failedRow_) : "";
  return (stopped_ ? "Transfer stopped" : "Transfer failed") + where + " (" + written + "): " + failure_;
}

void TXFerData::LogBoth(const std::string& text) {
  LogFile.Write(WriteDebugLog(text));
  failure_ = text;
}

void TXFerData::LogFailure(const std::string& text) {
  LogFile.Write(text);
  failure_ = text;
}

void TXFerData::SendProgress(long rowsBefore) {
  if (!OwnerForm) return;
  const std::string text = ProgressText(rowsBefore);
  CurrentHost().SendMessage(*OwnerForm, WM_TASK_PROGRESS, 1, std::intptr_t(text.c_str()));
}

void TXFerData::AfterRow(long rowsBefore) {
  if (rowsBefore % kProgressEvery == 0) SendProgress(rowsBefore);
  // Reading the clock costs about as much as writing a short row.
  if (rowsBefore % kPulseEvery == 0) pulse_.Beat();
}

bool TXFerData::StopsBeforeRow(long rowsWritten) {
  if (!stopRequested_) return false;
  stopped_ = true;
  failedRow_ = rowsWritten + 1;
  written_ = rowsWritten;
  LogBoth("Stopped by the user at row " + std::to_string(rowsWritten + 1) + "; the " +
          std::to_string(rowsWritten) + " rows before it were exported.");
  return true;
}

void TXFerData::NoteSuccess(long rows) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start_);
  successText_ = SuccessText(rows, elapsed);
}

void TXFerData::SendSuccess() {
  if (!OwnerForm) return;
  CurrentHost().SendMessage(*OwnerForm, WM_TASK_PROGRESS, 2, std::intptr_t(successText_.c_str()));
}

bool TXFerData::Connect() {
  Disconnect();
  const TExportConnectionInfo info = Template->GetConnectionInfo();
  SourceText = info.SourceSQL;
  TargetText = info.TargetSQL;
  // A template is replayed unattended as well: its empty user name is the login it was made with.
  SourceDB = std::make_unique<TDereviDB>(OwnerForm, info.SourceUser, info.SourcePassword,
                                         info.SourceDSN, true, TDereviDB::EmptyUser::IsLogin);
  if (!SourceDB->Connected) LogFailure("Could not establish connection to source database.");
  if (Template->IsTextExport()) return SourceDB->Connected;
  TargetDB = std::make_unique<TDereviDB>(OwnerForm, info.TargetUser, info.TargetPassword,
                                         info.TargetDSN, true, TDereviDB::EmptyUser::IsLogin);
  if (!TargetDB->Connected) LogFailure("Could not establish connection to target database.");
  return SourceDB->Connected && TargetDB->Connected;
}

void TXFerData::Disconnect() {
  // Statements first: their bindings point into BoundBuffers.
  TargetDB.reset();
  SourceDB.reset();
  BoundBuffers.clear();
}

// ---------------------------------------------------------------- text export

bool TXFerData::ExportText() {
  if (!Connect()) return false;
  SetBusyCursor(true);
  start_ = std::chrono::steady_clock::now();
  TDereviDB& db = *SourceDB;
  SQLHSTMT statement = db.hStmt;
  const std::string outputName = Template->GetOutputFile();
  TTextOutput output;
  if (!output.Create(outputName)) {
    LogBoth("Could not create export text file. " + outputName + ": " + std::strerror(errno));
    return false;
  }
  // A statement that cannot be read as the server's text runs as it is: its columns the driver
  // gives changed are refused.
  SQLRETURN rc = RunForExactText(db, SourceText);
  SQLSMALLINT columnCount = 0;
  if ((rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) ||
      !SQL_SUCCEEDED(SQLNumResultCols(statement, &columnCount))) {
    LogBoth(StatementDiagnostics(db, statement));
    db.CloseCursor();
    return false;
  }
  if (columnCount == 0) {
    SQLLEN count = 0;
    SQLRowCount(statement, &count);
    LogBoth(count < 1 ? std::string(kNoDataText)
                      : "This query did not return any data.\nHowever, " + std::to_string(count) +
                            " Row(s) were affected");
    db.CloseCursor();
    return true;
  }
  long rows = 0;
  const bool ok = WriteTextResult(output, columnCount, rows);
  LogFile.Write("Total number or rows transfered: " + std::to_string(rows));
  if (ok) written_ = rows;
  db.CloseCursor();
  if (!ok) return false;
  WriteDebugLog("Successfully exported " + std::to_string(rows) + " row(s) of data");
  NoteSuccess(rows);
  return true;
}

TXFerData::TTextLayout TXFerData::DescribeTextColumns(SQLSMALLINT columnCount) const {
  TTextLayout layout;
  layout.Fixed = Template->GetFixedLength();
  layout.Separator = Template->GetSeparator();
  layout.NullText = Template->GetNullFlag();
  const std::string dbms = SourceDB->GetDBMSName();
  const bool bytesAsText = GivesBytesAsLiterals(dbms);
  layout.Mark = TNulTextMark(SourceDB->hStmt, columnCount, dbms);
  for (SQLSMALLINT c = 1; c <= layout.Mark.Shown(); ++c) {
    TResultColumn column = DescribeResultColumn(SourceDB->hStmt, SQLUSMALLINT(c), dbms);
    if (IsBinarySqlType(column.Type)) {
      column.DisplaySize = HexLiteralDisplaySize(SourceDB->hStmt, SQLUSMALLINT(c));
      layout.Bytes.push_back(!bytesAsText);
    } else {
      layout.Bytes.push_back(false);
      // A fixed-length value cut at a width too small for it would read as another value.
      column.DisplaySize = std::max(column.DisplaySize, WidestTypeText(SourceDB->hStmt, SQLUSMALLINT(c), dbms));
    }
    layout.Rules.emplace_back(SourceDB->hStmt, SQLUSMALLINT(c), dbms);
    layout.Names.push_back(column.Name);
    layout.Cut = layout.Cut || (layout.Fixed && (column.DisplaySize > kMaxTextWidth || column.DisplaySize <= 0));
    layout.Widths.push_back(ResultColumnWidth(column, kMaxTextWidth));
    // Fixed-length values are cut to their width anyway.
    const SQLLEN displayBytes = column.DisplaySize * kUtf8Bytes + 1;
    layout.BuffersHoldValues = layout.BuffersHoldValues && column.DisplaySize > 0 && displayBytes <= kMaxTextBuffer;
    layout.Buffers.push_back(layout.Fixed ? SQLLEN(layout.Widths.back()) * kUtf8Bytes + 1
                                          : std::clamp<SQLLEN>(displayBytes, kMinTextBuffer, kMaxTextBuffer));
    layout.AppendValue(layout.Titles, std::size_t(c - 1), column.Name);
  }
  layout.Titles += "\r\n";
  if (layout.Mark.Marked()) {
    layout.Buffers.push_back(kNulMarkBytes);
    layout.Bytes.push_back(false);
  }
  return layout;
}

// The rows of the executed SELECT into `output`; false when a fetch, a read or a write failed
// (the rows before it are written).
bool TXFerData::WriteTextResult(TTextOutput& output, SQLSMALLINT columnCount, long& rows) {
  TDereviDB& db = *SourceDB;
  SQLHSTMT statement = db.hStmt;
  const TTextLayout layout = DescribeTextColumns(columnCount);
  for (std::size_t c = 0; c < layout.Rules.size(); ++c)
    if (const std::string refusal = layout.Rules[c].Refusal(layout.Names[c]); !refusal.empty()) {
      failedRow_ = 1;
      LogBoth(refusal);
      return false;
    }
  if (const std::string refusal = layout.Mark.Refusal(layout.Names); !refusal.empty()) {
    failedRow_ = 1;
    LogBoth(refusal);
    return false;
  }
  std::string& line = output.Buffer();
  if (Template->GetColumnTitles()) line += layout.Titles;
  TTextRowReader reader(statement, db.hDbc, layout.Buffers, layout.Bytes, !layout.Fixed,
                        layout.BuffersHoldValues, db.DriverRowsPerFetch);
  if (!SQL_SUCCEEDED(reader.Bind())) {
    LogBoth(StatementDiagnostics(db, statement));
    return false;
  }
  long flushed = 0;  // rows in the file
  for (;;) {
    const SQLRETURN rc = reader.Next();
    // Read before the rows: reading a long value again whole clears them.
    const std::string failure = rc == SQL_ERROR ? StatementDiagnostics(db, statement) : std::string();
    if (rc == SQL_SUCCESS_WITH_INFO) LogFetchWarning(layout.Fixed);
    for (SQLULEN r = 0; r < reader.Rows() && !StopsBeforeRow(rows); ++r) {
      // A read failure stops at this row; the rows before it are flushed into the file.
      failedRow_ = rows + 1;
      written_ = rows;
      std::string problem;
      if (!AppendTextRow(line, layout, reader, r, rows + 1, problem)) {
        LogBoth(!problem.empty() ? problem
                : reader.Problem().empty() ? StatementDiagnostics(db, statement) : reader.Problem());
        output.Flush();
        return false;
      }
      AfterRow(rows);
      ++rows;
      if (!output.FlushIfFull()) break;
      if (output.Buffer().empty()) flushed = rows;
    }
    if (rc == SQL_ERROR) {
      failedRow_ = rows + 1;
      written_ = rows;
      LogBoth(failure);
      output.Flush();
      return false;
    }
    if (!SQL_SUCCEEDED(rc) || stopped_) break;
  }
  if (!output.Flush()) {
    written_ = flushed;
    failedRow_ = flushed + 1;
    LogBoth("Could not write the export text file " + Template->GetOutputFile() + ": " + output.Failure() + ".");
    return false;
  }
  if (stopped_) return false;
  if (layout.Cut)
    WriteDebugLog("Data in some of the field was truncate as the length was greater then 255 character.");
  return true;
}

// Appends row `row` of the reader's rows (row `number` of the export) to `line`; false (and
// nothing appended) when a value could not be read whole, or could not be written as it is
// (`problem` then says which and why).
bool TXFerData::AppendTextRow(std::string& line, const TTextLayout& layout, TTextRowReader& reader,
                              SQLULEN row, long number, std::string& problem) {
  const std::size_t rowStart = line.size();
  std::string scratch;
  if (layout.Mark.Marked()) {
    std::string_view mark;
    if (!reader.Value(row, std::size_t(layout.Mark.Shown()), mark)) return false;
    if (mark.data() != nullptr) {
      problem = TNulTextMark::RowRefusal(number, mark, layout.Names);
      return false;
    }
  }
  for (std::size_t c = 0; c < layout.Widths.size(); ++c) {
    std::string_view value;
    bool ok = reader.Value(row, c, value);
    if (ok && value.data() != nullptr) {
      std::string reason;
      const std::string_view given = value;
      if (!layout.Rules[c].Apply(value, scratch, reason))
        problem = NotTheValueText(number, layout.Names[c], given, reason);
      else if (layout.Fixed && !layout.FitsWidth(c, value, reader.IsCut(row, c)))
        problem = "Row " + std::to_string(number) + ", column " + layout.Names[c] + ": the value \"" +
                  std::string(value) + "\" is longer than the column's width of " + std::to_string(layout.Widths[c]) +
                  " characters, which its driver reported.";
      ok = problem.empty();
    }
    if (!ok) {
      line.resize(rowStart);
      return false;
    }
    layout.AppendValue(line, c, layout.NullText && value.empty() ? "NULL" : value);
  }
  line += "\r\n";
  return true;
}

bool TXFerData::TTextLayout::FitsWidth(std::size_t column, std::string_view value, bool cut) const {
  const std::size_t width = std::size_t(Widths[column]);
  // The widest column cuts what is longer: the file's own limit, logged.
  if (value.size() <= width || width >= std::size_t(kMaxTextWidth)) return true;
  return !cut && CharacterCount(value) <= width;
}

// A fetch's information: logged unless it only says that values were cut at their buffers
// (delimited mode reads them again whole).
void TXFerData::LogFetchWarning(bool fixed) {
  TDereviDB& db = *SourceDB;
  if (fixed || !OnlyValuesCutAtTheirBuffers(db.hStmt))
    LogBoth(db.ReportWarning(SQL_SUCCESS_WITH_INFO, SQL_HANDLE_STMT, db.hStmt));
}

// ---------------------------------------------------------------- transfer

bool TXFerData::Transfer() {
  if (!Connect()) return false;
  SetBusyCursor(true);
  start_ = std::chrono::steady_clock::now();
  if (!PrepareTransfer()) return false;
  const SQLRETURN rc = SQLExecute(SourceDB->hStmt);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
    WriteDebugLog("The source query failed to execute. Message is:");
    LogBoth(StatementDiagnostics(*SourceDB, SourceDB->hStmt));
    return false;
  }
  return InsertRows();
}

bool TXFerData::PrepareTransfer() {
  if (!SourceDB->Prepare(SourceText)) {
    LogFailure("Could not prepare the input select statement. Run Sabrel in debug mode and "
                  "check the debug.log file for more info.");
    return false;
  }
  if (!SourceDB->GetResultColumns(SourceColumns, nullptr)) {
    LogFailure("Unable to retrieve column lists from input query");
    return false;
  }
  if (!LongColumnsAreLast(SourceColumns)) {
    LogBoth("The input query does not have all the long data at the end");
    return false;
  }
  NameColumnsOfUncertainName();
  std::vector<const TDBFields*> mapped;
  if (!MapTargetColumns(mapped) || !AskServerText() || !MakeTargetStrict()) return false;
  std::vector<std::string> names;
  for (const TDBFields* target : mapped)
    if (target) names.push_back(target->Name);
  // A template without its own statement gets one quoted for the target, its columns exactly
  // the mapped ones in parameter order.
  const bool ownStatement = !TrimText(TargetText).empty();
  const std::string insert = ownStatement ? TargetText
                                          : BuildInsertStatement(TargetDB->IdentifierQuote,
                                                                 TargetTable->Owner,
                                                                 TargetTable->Name, names);
  const std::string problem =
      ownStatement ? InsertMarkersProblem(insert, names.size(), TargetDB->GetDBMSName()) : "";
  if (!problem.empty()) {
    LogBoth(problem);
    return false;
  }
  if (!names.empty() && !TargetDB->Prepare(insert)) {
    LogBoth("Could not prepare the insert statement: " + insert);
    return false;
  }
  if (BindIOColumns(mapped) == 0) {
    WriteDebugLog("Could not bind source columns with target columns. BindIOColumns returned 0");
    LogFailure("Could not bind source columns with target columns.");
    return false;
  }
  return true;
}

bool TXFerData::MapTargetColumns(std::vector<const TDBFields*>& mapped) {
  const TTargetFieldList fields = Template->GetTargetFields().value_or(TTargetFieldList{});
  if (fields.size() != SourceColumns.size()) {
    LogBoth("The template's column list does not match the input query: " +
            std::to_string(fields.size()) + " column records for " +
            std::to_string(SourceColumns.size()) + " columns.");
    return false;
  }
  TargetTable = std::make_unique<TDBTables>();
  TargetTable->Name = Template->GetTargetTable();
  TargetTable->Owner = Template->GetTargetOwner();
  TargetDB->FillColumnInformation(*TargetTable);
  for (const TTargetField& field : fields) {
    if (field.Included != 1) {
      mapped.push_back(nullptr);
      continue;
    }
    int index = -1;
    const TDBFields* target = TargetDB->GetFieldFromList(TargetTable.get(), field.Name, index);
    if (!target) {
      LogBoth("The target table has no column named \"" + field.Name + "\".");
      return false;
    }
    mapped.push_back(target);
  }
  return true;
}

// Where the source's driver does not give the server's text of a kind, the statement is read
// wrapped in one that asks the server for it; a statement that cannot be read so fails the run
// before the first row, naming those columns.
bool TXFerData::AskServerText() {
  const std::string dbmsName = SourceDB->GetDBMSName();
  routes_.clear();
  for (const TDBFields& column : SourceColumns) routes_.push_back(SourceRouteOf(dbmsName, column));
  const std::string wrapped = ServerTextSelect(dbmsName, SourceText, routes_);
  classes_.clear();
  if (wrapped.empty()) return true;
  if (SourceDB->Prepare(wrapped)) return BindStorageClasses(dbmsName);
  std::string names;
  for (std::size_t i = 0; i < routes_.size(); ++i)
    if (routes_[i].ServerText) names += (names.empty() ? "" : ", ") + SourceColumns[i].Name;
  LogBoth("Column " + names + ": the source's driver does not give the server's own text of " +
          (names.find(", ") == std::string::npos ? "its values" : "their values") +
          ", and the statement could not be read inside one that asks the server for it; the transfer stopped.");
  return false;
}

// The storage class of each column of the row, where the wrapped statement gives them first.
bool TXFerData::BindStorageClasses(const std::string& dbmsName) {
  if (!GivesStorageClasses(dbmsName)) return true;
  classes_.resize(routes_.size());
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    TStorageClass& storage = classes_[i];
    if (!SQL_SUCCEEDED(SQLBindCol(SourceDB->hStmt, SQLUSMALLINT(i + 1), SQL_C_CHAR, storage.Name, sizeof storage.Name,
                                  &storage.Indicator))) {
      LogBoth(StatementDiagnostics(*SourceDB, SourceDB->hStmt));
      return false;
    }
  }
  return true;
}

// Each value of a source that keeps any storage class in any column (SQLite) goes as its class: an
// integer as one, a double as one (into SQLite) or as its shortest text, a text as text, bytes as
// bytes.
void TXFerData::ChooseRowCTypes() {
  if (classes_.empty()) return;
  for (TBufferPair& pair : BoundBuffers) {
    if (pair.IsLong || pair.Indicator < 0) continue;
    const std::string_view storage = classes_[pair.SourceColumn - 1].Name;
    std::int16_t cType = SQL_C_CHAR;
    if (storage == "integer" && sqliteTarget_) cType = SQL_C_SBIGINT;
    if (storage == "real" && sqliteTarget_ && !pair.DoubleAsText) cType = SQL_C_DOUBLE;
    if (storage == "blob") cType = SQL_C_BINARY;
    pair.RowCType = cType == pair.CType ? 0 : cType;
  }
}

// A value that goes as another C type than it was read as is written so: a bit string's bytes as
// its binary digits, a SQLite double as the shortest text that reads as it (or as the double), a
// SQLite integer as one. A value of another kind than a binary target column (or bytes into
// another kind's column) fails its row: the bytes of its text are not the value.
bool TXFerData::WriteValuesAsTheirText(long row) {
  for (TBufferPair& pair : BoundBuffers) {
    if (pair.IsLong || pair.Indicator < 0) continue;
    if (!classes_.empty() && !RefuseClassOfAnotherKind(pair, row)) return false;
    const std::int16_t cType = CTypeOf(pair);
    // A view: most values go as they were read, and are not copied.
    const std::string_view value = BoundText(pair);
    if (pair.BitWidth > 0) {
      pair.UpFront = BitText(value, pair.BitWidth);
    } else if (pair.DoubleAsText && IsApproximateCType(pair.FetchCType)) {
      pair.UpFront = ApproximateText(pair.FetchCType, value.data());
    } else if (cType == SQL_C_DOUBLE && pair.RowCType != 0) {
      const double number = std::strtod(std::string(value).c_str(), nullptr);
      pair.UpFront.assign(reinterpret_cast<const char*>(&number), sizeof number);
    } else if (cType == SQL_C_SBIGINT) {
      const long long number = std::strtoll(std::string(value).c_str(), nullptr, 10);
      pair.UpFront.assign(reinterpret_cast<const char*>(&number), sizeof number);
    } else if (!classes_.empty() && std::strcmp(classes_[pair.SourceColumn - 1].Name, "real") == 0) {
      pair.UpFront = ShortestDoubleText(std::string(value));
    } else if (pair.RowCType == 0 || pair.ReadAhead) {
      continue;
    } else {
      // The value may lie in UpFront already (read again whole): assign copes with that.
      pair.UpFront.assign(value.data(), value.size());
    }
    pair.Indicator = SQLLEN(pair.UpFront.size());
    if (!BindParameter(pair, pair.UpFront.data(), pair.Indicator)) return false;
    pair.Rebound = true;
  }
  return true;
}

bool TXFerData::RefuseClassOfAnotherKind(const TBufferPair& pair, long row) {
  // SQLite keeps each value in its own class whatever the column.
  if (sqliteTarget_) return true;
  const std::string storage = classes_[pair.SourceColumn - 1].Name;
  const bool binaryTarget = IsBinarySqlType(pair.Target->SQLType);
  if (storage == "blob" ? binaryTarget : !binaryTarget) return true;
  const std::string_view value = BoundText(pair);
  const std::string shown = storage == "blob" ? HexLiteral(value.substr(0, 40)) : std::string(value.substr(0, 80));
  LogBoth("The value " + shown + " of column " + SourceColumns[pair.SourceColumn - 1].Name + " in row " +
          std::to_string(row) + " is SQLite " + (storage == "blob" ? "bytes" : "of the storage class " + storage) +
          ", which the target's column of another kind would keep as " +
          (storage == "blob" ? "something else" : "the bytes of its text") + "; the transfer stopped.");
  return false;
}

bool TXFerData::MakeTargetStrict() {
  if (::MakeTargetStrict(*TargetDB)) return true;
  LogBoth("The target's session could not be put in strict mode, where it refuses a value it cannot hold; "
          "the transfer stopped.");
  return false;
}

int TXFerData::BindIOColumns(const std::vector<const TDBFields*>& mapped) {
  SQLHSTMT source = SourceDB->hStmt;
  const std::string targetDbms = TargetDB->GetDBMSName();
  const bool targetIsMySql = SqlDialectOf(targetDbms) == TSqlDialect::MySql;
  BoundBuffers.clear();
  BoundBuffers.reserve(mapped.size());
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    if (!mapped[i]) continue;
    TBufferPair& pair = BoundBuffers.emplace_back();
    const TDBFields& column = SourceColumns[i];
    pair.CType = routes_[i].ParameterCType;
    pair.FetchCType = routes_[i].FetchCType;
    // A bit string's bytes go only into the same servers' BIT column; elsewhere its digits.
    if (routes_[i].BitWidth > 0 && !(targetIsMySql && NamesBitType(mapped[i]->TypeName))) {
      pair.CType = SQL_C_CHAR;
      pair.BitWidth = routes_[i].BitWidth;
    }
    // A column that would keep a double with fewer digits takes its text, which it keeps whole.
    pair.DoubleAsText = KeepsDoublesAsShortText(targetDbms, *mapped[i]);
    if (pair.DoubleAsText && IsApproximateCType(pair.CType)) pair.CType = SQL_C_CHAR;
    pair.Rule = TargetRuleOf(targetDbms, *mapped[i], pair.CType);
    pair.SourceColumn = SQLUSMALLINT(i + 1);
    pair.FetchColumn = SQLUSMALLINT(classes_.size() + i + 1);
    pair.Parameter = SQLUSMALLINT(BoundBuffers.size());
    pair.IsLong = column.IsLong;
    pair.Target = mapped[i];
    // A long column is read in parts before its row (ReadLongValues), not bound.
    pair.Data.assign(std::size_t(pair.IsLong ? kTransferChunk : ColumnBufferBytes(column, pair.FetchCType)), '\0');
    if (!pair.IsLong && !SQL_SUCCEEDED(SQLBindCol(source, pair.FetchColumn, pair.FetchCType, pair.Data.data(),
                                                  SQLLEN(pair.Data.size()), &pair.Indicator))) {
      WriteDebugLog("SQLBindCol failed in BindIOColumn function. Message was:");
      WriteDebugLog(StatementDiagnostics(*SourceDB, source));
      LogFailure("SQLBindCol failed in BindIOColumn.");
      return 0;
    }
    if (!BindParameter(pair, pair.Data.data(), SQLLEN(pair.Data.size()))) return 0;
  }
  return int(BoundBuffers.size());
}

bool TXFerData::InsertRows() {
  SQLHSTMT source = SourceDB->hStmt;
  SQLHSTMT target = TargetDB->hStmt;
  const bool needLength = TargetDB->NeedLongDataLen();
  sqliteTarget_ = TargetDB->IsSqlite();
  rereadBound_ = (GetDataExtensions(SourceDB->hDbc) & SQL_GD_BOUND) != 0;
  transferBuffer_.resize(std::size_t(kTransferChunk));
  long rows = 0;
  bool failed = false;
  for (;;) {
    // The row a failure from here on stops at; rows before it are committed.
    failedRow_ = rows + 1;
    SQLRETURN rc = SQLFetch(source);
    if (rc == SQL_ERROR) {
      LogBoth(StatementDiagnostics(*SourceDB, source));
      failed = true;
      break;
    }
    if (rc == SQL_SUCCESS_WITH_INFO) {
      // Values cut at their buffers are read again whole before the INSERT: nothing is lost.
      if (!OnlyValuesCutAtTheirBuffers(source))
        LogFile.Write("Warning: " + WriteDebugLog(SourceDB->ReportWarning(rc, SQL_HANDLE_STMT, source)));
    } else if (rc != SQL_SUCCESS) {
      break;
    }
    if (StopsBeforeRow(rows)) {
      failed = true;
      break;
    }
    ChooseRowCTypes();
    if (!FitOversizeValues(rows + 1) || !WriteValuesAsTheirText(rows + 1) || !ReadLongValues(needLength) ||
        !RefuseValuesTheTargetChanges(rows + 1))
      return false;
    rc = SQLExecute(target);
    if (rc == SQL_NEED_DATA) rc = HandleNeedData();
    if (rc == SQL_SUCCESS_WITH_INFO) {
      if (!AcceptTargetWarning(rows + 1)) {
        SQLCancel(target);
        return false;
      }
    } else if (rc != SQL_SUCCESS && rc != SQL_NO_DATA) {
      LogBoth(TrimText(StatementDiagnostics(*TargetDB, target)) + "; the row's values: " + RowValues() + ".");
      SQLCancel(target);
      return false;
    }
    written_ = rows + 1;
    if (!RestoreBuffers()) return false;
    AfterRow(rows);
    ++rows;
  }
  if (!failed) failedRow_ = 0;
  SQLFreeStmt(source, SQL_CLOSE);
  if (failed) return false;
  NoteSuccess(rows);
  return true;
}

// A fetched value longer than its buffer would send the INSERT past the buffer's end: it is read
// again whole and sent from a buffer of its own for this row. Without SQLGetData on bound columns
// the row fails instead of losing the value's tail.
bool TXFerData::FitOversizeValues(long row) {
  for (TBufferPair& pair : BoundBuffers) {
    if (pair.IsLong || !IsVariableCType(pair.FetchCType) || pair.Indicator == SQL_NULL_DATA) continue;
    const SQLLEN room = SQLLEN(pair.Data.size()) - (pair.FetchCType == SQL_C_CHAR ? 1 : 0);
    const bool fits = pair.Indicator != SQL_NO_TOTAL && pair.Indicator <= room;
    if (fits && TakesBoundBytesWrongly(pair, sqliteTarget_)) {
      if (!SendCopyAtExecution(pair, std::string_view(pair.Data.data(), std::size_t(pair.Indicator)))) return false;
      continue;
    }
    if (fits) continue;
    bool isNull = false;
    if (!rereadBound_ ||
        !SQL_SUCCEEDED(ReadWholeValue(SourceDB->hStmt, pair.FetchColumn, pair.FetchCType,
                                      transferBuffer_, pair.UpFront, isNull))) {
      LogBoth("The value of column " + SourceColumns[pair.SourceColumn - 1].Name + " in row " +
              std::to_string(row) + " could not be read whole; the transfer stopped.");
      return false;
    }
    pair.Indicator = SQLLEN(pair.UpFront.size());
    if (!BindParameter(pair, pair.UpFront.data(), pair.Indicator)) return false;
    pair.Rebound = true;
  }
  return true;
}

// Named before the first row: a column whose name the source's driver cut may be another one's.
void TXFerData::NameColumnsOfUncertainName() {
  for (const TDBFields& column : SourceColumns)
    if (!column.NameProblem.empty()) LogFile.Write("Column " + column.Name + ": " + column.NameProblem + ".");
}

// A value that the target would keep changed without an error fails its row, named, before the
// row is written.
bool TXFerData::RefuseValuesTheTargetChanges(long row) {
  for (const TBufferPair& pair : BoundBuffers) {
    if (pair.Streamed || !pair.Rule.Any() || pair.Indicator == SQL_NULL_DATA) continue;
    const std::string_view value = BoundText(pair);
    const std::string why = TargetChange(pair.Rule, CTypeOf(pair), value.data(), SQLLEN(value.size()));
    if (why.empty()) continue;
    LogBoth("The value " + ShownValue(pair) + " of column " + SourceColumns[pair.SourceColumn - 1].Name + " in row " +
            std::to_string(row) + " " + why + "; the transfer stopped.");
    return false;
  }
  return true;
}

// A row the target took only with a warning that it cut or converted a value fails, naming the
// value where the warning names its column; another warning goes to the debug log.
bool TXFerData::AcceptTargetWarning(long row) {
  WriteDebugLog(TargetDB->ReportWarning(SQL_SUCCESS_WITH_INFO, SQL_HANDLE_STMT, TargetDB->hStmt));
  const std::optional<TDBError> changed = ValueChangeWarning(TargetDB->hStmt);
  if (!changed) return true;
  std::string value = "A value";
  for (const TBufferPair& pair : BoundBuffers)
    if (changed->Message.find("'" + pair.Target->Name + "'") != std::string::npos)
      value = (pair.Streamed ? std::string("The value") : "The value " + ShownValue(pair)) +
              " of column " + SourceColumns[pair.SourceColumn - 1].Name;
  LogBoth(value + " in row " + std::to_string(row) + " was taken by the target only with a warning that it was cut "
          "or converted (" + changed->SQLState + " " + changed->Message + "); the transfer stopped.");
  return false;
}

// The row's values as a failure names them, "column = value" each; a long one sent in parts as
// "(long)".
std::string TXFerData::RowValues() const {
  std::string values;
  for (const TBufferPair& pair : BoundBuffers)
    values += (values.empty() ? "" : ", ") + SourceColumns[pair.SourceColumn - 1].Name + " = " +
              (pair.Streamed ? std::string("(long)") : ShownValue(pair));
  return values;
}

// A bound value as a log line shows it: text as it is (a long one cut, saying so), a number as
// its shortest text, bytes as their hexadecimal literal.
std::string TXFerData::ShownValue(const TBufferPair& pair) const {
  constexpr std::size_t kShownBytes = 80;
  if (pair.Indicator == SQL_NULL_DATA) return "NULL";
  const std::string_view value = BoundText(pair);
  // A fixed-size value lies in the buffer whatever length its indicator says.
  auto integer = [&](auto number) {
    std::memcpy(&number, pair.Data.data(), std::min(sizeof number, pair.Data.size()));
    return std::to_string(number);
  };
  switch (CTypeOf(pair)) {
    case SQL_C_SSHORT:
    case SQL_C_SHORT: return integer(std::int16_t{});
    case SQL_C_SLONG:
    case SQL_C_LONG: return integer(std::int32_t{});
    case SQL_C_BIT:
    case SQL_C_TINYINT: return integer(std::uint8_t{});
    case SQL_C_SBIGINT: {
      long long number = 0;
      std::memcpy(&number, value.data(), sizeof number);
      return std::to_string(number);
    }
    case SQL_C_DOUBLE:
    case SQL_C_FLOAT: {
      double number = 0;
      if (CTypeOf(pair) == SQL_C_FLOAT) {
        float single = 0;
        std::memcpy(&single, value.data(), sizeof single);
        number = single;
      } else {
        std::memcpy(&number, value.data(), sizeof number);
      }
      char text[32];
      const auto [end, error] = std::to_chars(text, text + sizeof text, number);
      return std::string(text, error == std::errc() ? end : text);
    }
    case SQL_C_BINARY: return HexLiteral(value.substr(0, kShownBytes / 2)) + (value.size() > kShownBytes / 2 ? "..." : "");
    case SQL_C_CHAR: {
      std::string shown;
      for (const char c : value.substr(0, kShownBytes)) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
      return value.size() <= kShownBytes ? shown : shown + "...";
    }
    default: return "of its row";
  }
}

// Oversize values of the last row: their parameters go back to the shared buffers.
bool TXFerData::RestoreBuffers() {
  for (TBufferPair& pair : BoundBuffers) {
    pair.RowCType = 0;
    if (!pair.Rebound) continue;
    pair.Rebound = false;
    pair.ReadAhead = false;
    pair.Streamed = false;
    pair.Head = 0;
    if (!BindParameter(pair, pair.Data.data(), SQLLEN(pair.Data.size()))) return false;
  }
  return true;
}

bool TXFerData::BindParameter(TBufferPair& pair, void* data, SQLLEN length) {
  const TDBFields& target = *pair.Target;
  SQLULEN size = SQLULEN(std::max(target.ColumnSize, 0));
  std::int16_t sqlType = target.SQLType;
  const SQLULEN fraction = SQLULEN(std::max<std::int16_t>(target.Decimals, 0));
  // A timestamp's or time's size counts its characters: seconds and fractions must not be cut off.
  if (IsTimestampType(sqlType)) size = std::max<SQLULEN>(size, 20 + fraction);
  if (IsTimeType(sqlType)) size = std::max<SQLULEN>(size, kTimeTextLength + fraction);
  // Their text goes to the server as it is: each driver's structure would cut it (SQLite's
  // timestamp keeps milliseconds, MariaDB's time has no sign and no hour beyond 23) or, where it
  // cannot parse the text (PostgreSQL's), hold midnight instead; the server refuses what its
  // type cannot hold.
  if (IsTemporalType(sqlType) && CTypeOf(pair) == SQL_C_CHAR) sqlType = SQL_VARCHAR;
  const SQLRETURN rc = SQLBindParameter(TargetDB->hStmt, pair.Parameter, SQL_PARAM_INPUT,
                                        CTypeOf(pair), sqlType, size, target.Decimals, data,
                                        length, &pair.Indicator);
  if (SQL_SUCCEEDED(rc)) return true;
  WriteDebugLog("SQLBindParameter failed in BindIOColumn function. Message was:");
  WriteDebugLog(StatementDiagnostics(*TargetDB, TargetDB->hStmt));
  LogFailure("SQLBindParameter failed in BindIOColumn.");
  return false;
}

// This row's parameter goes at execution; its value pointer is its number.
bool TXFerData::SendAtExecution(TBufferPair& pair) {
  if (!BindParameter(pair, reinterpret_cast<SQLPOINTER>(std::intptr_t(pair.Parameter)), 0)) return false;
  pair.Rebound = true;
  return true;
}

bool TXFerData::SendCopyAtExecution(TBufferPair& pair, std::string_view value) {
  pair.UpFront.assign(value);
  pair.ReadAhead = true;
  pair.Indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(pair.UpFront.size()));
  return SendAtExecution(pair);
}

// Each long value of the row is read before the INSERT into its pair's buffer: one that fits goes
// bound with its length, as the other values do (sent at execution it would cost the target a
// message of its own), a longer one at execution.
bool TXFerData::ReadLongValues(bool needLength) {
  const auto lastLong =
      std::find_if(BoundBuffers.rbegin(), BoundBuffers.rend(), [](const TBufferPair& p) { return p.IsLong; });
  for (TBufferPair& pair : BoundBuffers) {
    if (!pair.IsLong) continue;
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(SourceDB->hStmt, pair.FetchColumn, pair.FetchCType, pair.Data.data(),
                                    SQLLEN(pair.Data.size()), &length);
    if (rc == SQL_NO_DATA) {
      length = 0;
    } else if (!SQL_SUCCEEDED(rc)) {
      LogBoth(StatementDiagnostics(*SourceDB, SourceDB->hStmt));
      return false;
    }
    pair.Indicator = length;
    if (length == SQL_NULL_DATA) continue;
    const SQLLEN room = SQLLEN(pair.Data.size()) - (pair.FetchCType == SQL_C_CHAR ? 1 : 0);
    if (length == SQL_NO_TOTAL || length > room) {
      if (!ReadRestOfLongValue(pair, length, &pair == &*lastLong, needLength)) return false;
    } else if (TakesBoundBytesWrongly(pair, sqliteTarget_) &&
               !SendCopyAtExecution(pair, std::string_view(pair.Data.data(), std::size_t(length)))) {
      return false;
    }
  }
  const bool anyAtExecution = std::any_of(BoundBuffers.begin(), BoundBuffers.end(),
                                          [](const TBufferPair& p) { return p.ReadAhead || p.Streamed; });
  return !anyAtExecution || SendLongValuesAtExecution();
}

// A row whose parameters go partly at execution sends every long value so: MariaDB's driver takes
// a long value bound beside one sent at execution as empty. A NULL stays bound, which it takes
// (a NULL sent at execution after a rebinding arrived empty).
bool TXFerData::SendLongValuesAtExecution() {
  for (TBufferPair& pair : BoundBuffers)
    if (pair.IsLong && !pair.Rebound && pair.Indicator != SQL_NULL_DATA &&
        !SendCopyAtExecution(pair, std::string_view(pair.Data.data(), std::size_t(pair.Indicator))))
      return false;
  return true;
}

// A long value longer than its buffer: the row's last long value goes on being read from the
// source as it is sent, unless a rule must check it or the target needs a length the driver does
// not know; any other is read whole first (the long values after it are read before the INSERT).
bool TXFerData::ReadRestOfLongValue(TBufferPair& pair, SQLLEN length, bool lastLong, bool needLength) {
  const SQLLEN head = SQLLEN(pair.Data.size()) - (pair.FetchCType == SQL_C_CHAR ? 1 : 0);
  if (lastLong && !pair.Rule.Any() && !(needLength && length == SQL_NO_TOTAL)) {
    pair.Streamed = true;
    pair.Head = head;
    pair.Indicator = needLength ? SQL_LEN_DATA_AT_EXEC(length) : SQL_DATA_AT_EXEC;
    return SendAtExecution(pair);
  }
  std::string rest;
  bool isNull = false;
  if (!SQL_SUCCEEDED(ReadWholeValue(SourceDB->hStmt, pair.FetchColumn, pair.FetchCType, transferBuffer_, rest, isNull))) {
    LogBoth(StatementDiagnostics(*SourceDB, SourceDB->hStmt));
    return false;
  }
  return SendCopyAtExecution(pair, std::string(pair.Data.data(), std::size_t(head)) + rest);
}

SQLRETURN TXFerData::HandleNeedData() {
  SQLHSTMT target = TargetDB->hStmt;
  for (;;) {
    SQLPOINTER token = nullptr;
    SQLRETURN rc = SQLParamData(target, &token);
    // Anything else is the INSERT's own result.
    if (rc != SQL_NEED_DATA) return rc;
    const auto parameter = std::size_t(reinterpret_cast<std::intptr_t>(token));
    if (parameter < 1 || parameter > BoundBuffers.size()) return SQL_ERROR;
    if (!SendChunks(BoundBuffers[parameter - 1], transferBuffer_)) {
      LogBoth("SQLPutData failed in HandleNeedData with message:");
      return SQL_ERROR;
    }
  }
}

// One long value to the INSERT, in chunks of at most 65,530 bytes.
bool TXFerData::SendChunks(TBufferPair& pair, std::vector<char>& chunk) {
  SQLHSTMT target = TargetDB->hStmt;
  auto put = [&](const char* data, SQLLEN length) {
    const SQLRETURN rc = SQLPutData(target, const_cast<char*>(data), length);
    if (!SQL_SUCCEEDED(rc)) WriteDebugLog(StatementDiagnostics(*TargetDB, target));
    return SQL_SUCCEEDED(rc);
  };
  if (pair.ReadAhead) {
    std::size_t sent = 0;
    do {
      const std::size_t piece = std::min(pair.UpFront.size() - sent, std::size_t(kTransferChunk));
      if (!put(pair.UpFront.data() + sent, SQLLEN(piece))) return false;
      sent += piece;
    } while (sent < pair.UpFront.size());
    return true;
  }
  // A streamed value: its first part read before the row, then the rest.
  if (!put(pair.Data.data(), pair.Head)) return false;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(SourceDB->hStmt, pair.FetchColumn, pair.FetchCType, chunk.data(),
                                    kTransferChunk, &indicator);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) {
      WriteDebugLog(StatementDiagnostics(*SourceDB, SourceDB->hStmt));
      return false;
    }
    SQLLEN piece = indicator == SQL_NO_TOTAL ? kTransferChunk : std::min(indicator, kTransferChunk);
    // A full chunk of character data ends in its terminator.
    if (pair.FetchCType == SQL_C_CHAR && piece >= kTransferChunk) piece = kTransferChunk - 1;
    if (!put(chunk.data(), piece)) return false;
    if (rc == SQL_SUCCESS) return true;
  }
}
