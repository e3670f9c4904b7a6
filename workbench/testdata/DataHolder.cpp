/*
 * Feeds the parameters of a test-data INSERT from a "|"-separated text file or from a SELECT on
 * another data source. setup runs only on primaries and marks each later holder of the same source
 * as a secondary. For a table source, buildSelect then gives every holder of that source its
 * 1-based place in the select list. A primary opens its source on first use, while recSoFar is -1,
 * and refills its cache with up to cacheSize lines whenever needsGroup asks. It then moves index
 * either in order or at random. A secondary's getValue reads the primary's current line. Failures
 * reach the run through the context's stop callback.
 */
#include "DataHolder.h"

#include "BlockFetch.h"
#include "GenData.h"
#include "Glob.h"
#include "SourceRoutes.h"
#include "Todbc.h"
#include "TodbcExecute.h"
#include "ado/AdoSqlText.h"

#include <QLoggingCategory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

// Debug output for opening and closing input files and for the size of each cached group.
Q_DECLARE_LOGGING_CATEGORY(lcTestData)

namespace {

// Logged when a source is read while the row total is not positive; the read still goes on.
constexpr const char* kNotSet = "ERROR: Value for totalRecordsToProcess is not set.";

// A source table's name as the column names it: "owner.table", or the table when no owner.
std::string SourceTableName(const TTDFieldInfo& column) {
  // An owner made only of blanks counts as none. Owner "dbo" with table "T" gives "dbo.T"; owner "
  // " with table "T" gives "T".
  return TrimText(column.sourceOwner).empty() ? column.sourceTable
                                              : column.sourceOwner + "." + column.sourceTable;
}

// INT_MIN serves as the failure mark, so a text that reads as INT_MIN also counts as not a number.
// On failure, value is left unchanged.
bool WholeNumber(const std::string& text, int& value) {
  const int read = TextToInt(text, INT_MIN);
  if (read == INT_MIN) return false;
  value = read;
  return true;
}

// A value read whole as `cType` (its text or its bytes); none for NULL and, with `failed` set, for
// a read that failed.
std::optional<std::string> ReadWhole(TDereviDB& db, int column, SQLSMALLINT cType, std::vector<char>& chunk,
                                     bool& failed) {
  std::string value;
  bool isNull = false;
  // `chunk` is the caller's buffer, reused from one value to the next.
  const SQLRETURN rc = ReadWholeValue(db.hStmt, SQLUSMALLINT(column), cType, chunk, value, isNull);
  failed = !SQL_SUCCEEDED(rc);
  // The driver's error goes to the debug log. The caller learns of the failure only through
  // `failed`, because NULL returns none as well.
  if (failed) WriteDebugLog(db.ReportError(rc, SQL_HANDLE_STMT, db.hStmt));
  if (failed || isNull) return std::nullopt;
  return value;
}

// `row` is linesFetched, which fetchLine increments before reading, so the first row is 1.
std::string RowNotFetched(const std::string& table, long row) {
  return "The source table " + table + " cannot be read: its row " + std::to_string(row) + " could not be fetched.";
}

}  // namespace

// Cuts at every '|' with no quoting. "a||b" gives "a", "" and "b"; a line without '|' gives one
// field; an empty line gives one empty field. Every field is Text with a value, never NULL.
TSourceLine SplitFileLine(const std::string& line) {
  TSourceLine fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find('|', start);
    fields.push_back({line.substr(start, at == std::string::npos ? std::string::npos : at - start)});
    if (at == std::string::npos) return fields;
    start = at + 1;
  }
}

// Reads byte by byte, keeping any '\r'. Text after the last line feed is left in `line`, but false
// is returned, so readFileGroup does not take it.
bool ReadFileLine(std::FILE* file, std::string& line) {
  line.clear();
  for (int c; (c = getc_unlocked(file)) != EOF;) {
    if (c == '\n') return true;
    line += char(c);
  }
  return false;
}

TDataHolder::TDataHolder() = default;
// Overwrites the password's characters with zeros before the string is destroyed.
TDataHolder::~TDataHolder() { std::fill(PWD.begin(), PWD.end(), '\0'); }
TDataHolder::TDataHolder(TDataHolder&&) noexcept = default;
TDataHolder& TDataHolder::operator=(TDataHolder&&) noexcept = default;

void TDataHolder::box(MessageKind kind, const std::string& text) const {
  // Every callback is optional, and a holder without a context stays silent.
  if (context_ && context_->box) context_->box(kind, text);
}

void TDataHolder::stop(const std::string& reason) const {
  if (context_ && context_->stop) context_->stop(reason);
}

void TDataHolder::status(const std::string& text) const {
  // A status text also needs a window in the context.
  if (context_ && context_->status && context_->window) context_->status(text);
}

// ---------------------------------------------------------------- set-up

void TDataHolder::setup(const std::vector<TQueryParam>& params, const TTDFieldInfo& column,
                        const std::vector<TTDFieldInfo>& fields, std::vector<TDataHolder>& holders,
                        int ownIndex, int rows) {
  // Only primaries configure. A holder already claimed as a secondary by an earlier primary keeps
  // the settings it was given.
  if (!primary) return;
  const bool fromFile = column.kind == kKindTextFile;
  sourceName = fromFile ? column.fileName : SourceTableName(column);
  sourceOwner = TrimText(column.sourceOwner);
  sourceTable = column.sourceTable;
  sourceField = fromFile ? std::string() : column.sourceField;
  // params and holders share an index: holder j serves parameter j.
  for (std::size_t j = 0; j < params.size(); ++j) {
    const TTDFieldInfo& other = fields[std::size_t(params[j].fieldIndex)];
    TDataHolder& holder = holders[j];
    if (int(j) == ownIndex) {
      totalRecordsToProcess = rows;
      // All three settings must be whole numbers. Otherwise cacheSize, groupPercent and position
      // fall back to 1000, 100 and 1, and sequential keeps its previous value.
      if (WholeNumber(column.cacheSize, cacheSize) && WholeNumber(column.groupPercent, groupPercent) &&
          WholeNumber(column.tokenNumber, position)) {
        sequential = column.sequentialRead;
      } else {
        cacheSize = 1000;
        groupPercent = 100;
        position = 1;
      }
      continue;
    }
    // A source's primary is the first parameter that uses it, so an earlier parameter can never be
    // its secondary.
    if (int(j) < ownIndex) continue;
    // Files match by file name, tables by their "owner.table" name; a file source never matches a
    // table source.
    const bool sameFile = fromFile && other.kind == kKindTextFile && other.fileName == sourceName;
    const bool sameTable = !fromFile && other.kind == kKindTable && SourceTableName(other) == sourceName;
    if (!sameFile && !sameTable) continue;
    holder.primaryIndex = ownIndex;
    holder.primary = false;
    holder.sourceName = sourceName;
    holder.sourceField = sameFile ? std::string() : other.sourceField;
    holder.totalRecordsToProcess = rows;
    // In the order the settings are read; the first bad one ends the reading.
    const bool numbers = WholeNumber(other.cacheSize, holder.cacheSize) &&
                         (!sameFile || WholeNumber(other.tokenNumber, holder.position)) &&
                         WholeNumber(other.groupPercent, holder.groupPercent);
    // Only cacheSize falls back here. groupPercent and position keep whatever was read before the
    // bad setting, or their previous values.
    if (!numbers) {
      WriteDebugLog("Either cache number or token number is not a valid integer. The value is set to 1000");
      holder.cacheSize = 1000;
    }
    holder.sequential = other.sequentialRead;
  }
}

// Takes every holder of this source that names a field, this one included, in holder order, and
// gives each its 1-based column. Fields a and b give positions 1 and 2; a field used twice is
// selected twice.
void TDataHolder::buildSelect(std::vector<TDataHolder>& holders) {
  selectFields.clear();
  for (TDataHolder& holder : holders) {
    if (holder.sourceName != sourceName || holder.sourceField.empty()) continue;
    selectFields.push_back(holder.sourceField);
    holder.position = int(selectFields.size());
  }
}

void TDataHolder::setLogin(const std::string& dsn, const std::string& uid, const std::string& pwd) {
  DSN = dsn;
  UID = uid;
  PWD = pwd;
}

// ---------------------------------------------------------------- values

const TSourceField* TDataHolder::getValue(std::vector<TDataHolder>& holders) {
  // A secondary reads through its primary but passes its own primary flag (false) as `advance`, so
  // only the primary's call moves to the next line.
  TDataHolder& source = primary ? *this : holders.at(std::size_t(primaryIndex));
  // Only file sources have an empty sourceField.
  const TSourceLine* line = source.sourceField.empty() ? source.readValueFromFile(primary, sequential)
                                                       : source.readValueFromTable(primary, sequential);
  // position is 1-based: position 3 on a line of 2 fields gives null.
  if (!line || position < 1 || std::size_t(position) > line->size()) return nullptr;
  return &(*line)[std::size_t(position - 1)];
}

const TSourceLine* TDataHolder::currentLine() const {
  // index is -1 until the first advance, so no line is current before it.
  return index >= 0 && index < int(cache.size()) ? &cache[std::size_t(index)] : nullptr;
}

bool TDataHolder::needsGroup(bool advance) const {
  // The group size is the given percent of the row total, computed in 64 bits. A total of 1000 at
  // 50 percent gives 500. A refill happens at the first read after more than 500 advances, or when
  // recSoFar is 0 just after opening.
  const int group = int(std::int64_t(totalRecordsToProcess) * groupPercent / 100);
  return advance && (recSoFar > group || recSoFar == 0);
}

// In order, index runs past the cache and false comes back without counting the row. At random, an
// empty cache gives false.
bool TDataHolder::advanceIndex(bool inOrder, bool logEmpty) {
  if (inOrder) {
    ++index;
    if (index >= int(cache.size())) return false;
  } else if (cache.empty()) {
    if (logEmpty) WriteDebugLog("There were no records in the input source. The data count is 0.");
    return false;
  } else {
    // Random reads need a context with a random generator.
    index = context_->random->Next() % int(cache.size());
  }
  ++recSoFar;
  return true;
}

const TSourceLine* TDataHolder::readValueFromFile(bool advance, bool inOrder) {
  // A failed open leaves recSoFar at -1, so the next row tries the file again.
  if (recSoFar == -1 && !openFile()) return nullptr;
  if (totalRecordsToProcess < 1) WriteDebugLog(kNotSet);
  // The group is refilled before the advance, so the new index falls inside it.
  if (needsGroup(advance)) readFileGroup();
  if (advance && !advanceIndex(inOrder, false)) return nullptr;
  const TSourceLine* line = currentLine();
  if (!line) WriteDebugLog("No input line at " + std::to_string(index) + " of " + std::to_string(cache.size()));
  return line;
}

bool TDataHolder::openFile() {
  // Opening again restarts the file from its beginning.
  if (file) qCDebug(lcTestData) << "Closing input file";
  file.reset();
  // Without blocking: opening a FIFO would wait for a writer.
  const int fd = ::open(sourceName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    stop("Could not open file " + sourceName);
    return false;
  }
  struct stat info {};
  // A device or a pipe may never end or may block the run; a folder has no lines.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    stop("Could not open file " + sourceName +
         ": it is not a regular file. Only regular files are read as input files.");
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // If fdopen fails, the descriptor is still unowned and is closed here. On success, the FILE owns
  // it and TFileCloser closes it.
  file.reset(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    stop("Could not open file " + sourceName);
    return false;
  }
  // 0 makes the first read load a group.
  recSoFar = 0;
  return true;
}

void TDataHolder::readFileGroup() {
  // Once the end has been reached, the cache is no longer cleared, so the last group keeps being
  // served and later reads only hit the end again.
  if (!atEnd) cache.clear();
  recSoFar = 0;
  status("Reading input file...");
  std::string line;
  while (int(cache.size()) < cacheSize) {
    if (!ReadFileLine(file.get(), line)) {
      atEnd = true;
      break;
    }
    // The whole line is trimmed before splitting, not each field.
    cache.push_back(SplitFileLine(TrimText(line)));
  }
  qCDebug(lcTestData) << "Total lines =" << cache.size();
}

const TSourceLine* TDataHolder::readValueFromTable(bool advance, bool inOrder) {
  if (recSoFar == -1 && !openTable()) return nullptr;
  if (totalRecordsToProcess <= 0) WriteDebugLog(kNotSet);
  if (needsGroup(advance)) readTableGroup();
  // Random reads on an empty table cache are logged.
  if (advance && !advanceIndex(inOrder, !inOrder)) return nullptr;
  return currentLine();
}

bool TDataHolder::openTable() {
  // A connection should not exist before the first open; it is reported and dropped.
  if (dbConn) {
    box(MessageKind::Information, "Inside readValueFromTable. dbConn object is not null even when recSoFar is -1");
    dbConn.reset();
  }
  // The run's own login, already given: an empty user is that login, not a question.
  dbConn = std::make_unique<TDereviDB>(UID, PWD, DSN, "", TDereviDB::EmptyUser::IsLogin);
  if (dbConn->Connected) {
    // Names quoted with the source's quote character: a template cannot change the statement.
    const QString quote = QString::fromStdString(TrimText(dbConn->IdentifierQuote));
    std::string list;
    // Builds a comma-separated, quoted list: fields a and b with quote " give select "a", "b"
    // from, then the qualified table name.
    for (const std::string& name : selectFields)
      list += (list.empty() ? "" : ", ") + ado::QuoteIdentifier(QString::fromStdString(name), quote).toStdString();
    selectText = "select " + list + " from " +
                 ado::QualifiedName(QString::fromStdString(sourceOwner),
                                    QString::fromStdString(sourceTable), quote).toStdString();
  }
  const std::string dbms = dbConn->Connected ? dbConn->GetDBMSName() : std::string();
  // Without a connection, rc is SQL_ERROR, so the run stops below.
  const SQLRETURN rc = dbConn->Connected ? runSelect(dbms) : SQL_ERROR;
  // SQL_SUCCESS_WITH_INFO is logged too, although it is not a failure.
  if (dbConn->Connected && rc != SQL_SUCCESS && rc != SQL_NO_DATA)
    WriteDebugLog(dbConn->ReportError(rc, SQL_HANDLE_STMT, dbConn->hStmt));
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    stop("Could not run SQL Query");
    return false;
  }
  // The storage-class columns are not values; the count never drops below 0.
  columnCount = std::int16_t(std::max(dbConn->NumResultCols() - classColumns, 0));
  valueRules.clear();
  bytesColumns.clear();
  linesFetched = 0;
  for (int column = 1; column <= columnCount; ++column) {
    // Value k sits after the class columns, at result column classColumns + k.
    const SQLUSMALLINT at = SQLUSMALLINT(classColumns + column);
    SQLLEN type = 0;
    SQLColAttribute(dbConn->hStmt, at, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
    // Binary columns and exact-text rules apply only without class columns; SQLite values go
    // through fetchClassValue.
    bytesColumns.push_back(classColumns == 0 && IsBinarySqlType(type));
    valueRules.emplace_back(classColumns == 0 ? TExactValueText(dbConn->hStmt, at, dbms) : TExactValueText());
    const std::string name = std::size_t(column) <= selectFields.size() ? selectFields[std::size_t(column - 1)] : "";
    // A column whose rule refuses stops the run before any row is fetched.
    if (const std::string refusal = valueRules.back().Refusal(name); !refusal.empty()) {
      stop("The source table " + sourceName + " cannot be read. " + refusal);
      return false;
    }
  }
  recSoFar = 0;
  return true;
}

void TDataHolder::readTableGroup() {
  std::vector<TSourceLine> kept;
  // At the end, cache stays as it is and the loop below does not run.
  if (!atEnd) kept.swap(cache);
  recSoFar = 0;
  status("Reading input from table...");
  while (!atEnd && int(cache.size()) < cacheSize) {
    TSourceLine line;
    // A failed fetch, or a row that could not be read, ends the source, and the partial line is
    // dropped.
    if (!dbConn->Fetch() || !fetchLine(line)) {
      atEnd = true;
      break;
    }
    cache.push_back(std::move(line));
  }
  // An exhausted source keeps serving its last group.
  if (cache.empty()) cache.swap(kept);
}

SQLRETURN TDataHolder::runSelect(const std::string& dbms) {
  classColumns = 0;
  // Without storage classes, RunForServerText runs the statement.
  if (!GivesStorageClasses(dbms)) return RunForServerText(*dbConn, selectText);
  const std::vector<TSourceRoute> routes(selectFields.size(), SourceRouteOf(dbms, TDBFields()));
  // The result holds one class column per field, then the values.
  classColumns = std::int16_t(routes.size());
  return SQLExecDirect(dbConn->hStmt, SqlText(ServerTextSelect(dbms, selectText, routes)), SQL_NTS);
}

bool TDataHolder::fetchLine(TSourceLine& line) {
  ++linesFetched;
  // Columns are read in their order: the storage classes come first.
  std::vector<std::string> classes;
  for (int column = 1; column <= classColumns; ++column)
    classes.push_back(dbConn->GetNullableData(column, 16).value_or("null"));
  for (int column = 1; column <= columnCount; ++column) {
    TSourceField field;
    const bool read = classColumns > 0 ? fetchClassValue(column, classes[std::size_t(column - 1)], field)
                                       : fetchValue(column, field);
    if (!read) return false;
    line.push_back(std::move(field));
  }
  return true;
}

// SQLite's value in its storage class: a text as its bytes, which keep a NUL, a double as the
// shortest text that reads as it, bytes as bytes.
bool TDataHolder::fetchClassValue(int column, const std::string& storage, TSourceField& field) {
  // "text", "null" and any other class become Text.
  field.storage = storage == "blob"      ? TSourceStorage::Bytes
                  : storage == "integer" ? TSourceStorage::Integer
                  : storage == "real"    ? TSourceStorage::Double
                                         : TSourceStorage::Text;
  bool failed = false;
  field.value = ReadWhole(*dbConn, classColumns + column, SQL_C_BINARY, readChunk, failed);
  if (failed) stop(RowNotFetched(sourceName, linesFetched));
  // A failed read returns false; NULL returns true with no value.
  if (failed || !field.value) return !failed;
  if (storage == "real") field.value = ShortestDoubleText(*field.value);
  return true;
}

bool TDataHolder::fetchValue(int column, TSourceField& field) {
  const std::string& name = selectFields[std::size_t(column - 1)];
  // Binary columns are taken as bytes, with no text rule.
  if (bytesColumns[std::size_t(column - 1)]) {
    bool failed = false;
    field = {ReadWhole(*dbConn, column, SQL_C_BINARY, readChunk, failed), TSourceStorage::Bytes};
    if (failed) stop(RowNotFetched(sourceName, linesFetched));
    return !failed;
  }
  // Dates and times too as their text: it keeps every fraction digit, a sign and hours beyond 24.
  std::string exact, reason;
  bool failed = false;
  field.value = ReadWhole(*dbConn, column, SQL_C_CHAR, readChunk, failed);
  if (failed) {
    stop(RowNotFetched(sourceName, linesFetched));
    return false;
  }
  std::string_view text = field.value ? std::string_view(*field.value) : std::string_view();
  // A value its rule rejects stops the run, naming the row, the column and the reason.
  if (field.value && !valueRules[std::size_t(column - 1)].Apply(text, exact, reason)) {
    stop("The source table " + sourceName + " cannot be read. " +
         NotTheValueText(linesFetched, name, *field.value, reason));
    return false;
  }
  // If Apply left `text` pointing into another buffer, such as `exact`, the value becomes a copy
  // of that text.
  if (field.value && text.data() != field.value->data()) field.value = std::string(text);
  return true;
}
