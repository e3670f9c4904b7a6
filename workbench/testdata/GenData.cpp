#include "GenData.h"

#include "Glob.h"
#include "InsertStatement.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <QLoggingCategory>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcTestData)

namespace {

constexpr const char* kInterrupted = "Operation interrupted on user's request";
// Numeric buffers hold any number text a rule makes: 64-bit sequences and 15-digit decimals.
constexpr std::size_t kNumberTextBytes = 40;
constexpr std::size_t kOtherBufferBytes = 255;
constexpr std::size_t kBitBufferBytes = 5;
// A number, date or time from an input source: its text (every digit of an exact number; a sign,
// hours beyond 24, an era and fraction digits of a time), as long as a source's value can be.
constexpr std::size_t kSourceTextBytes = kMaxTextBytes + 1;

bool ReadsFromSource(const TTDFieldInfo& field) { return field.kind == kKindTextFile || field.kind == kKindTable; }

// Whether a column takes bytes: its driver reports it as binary, and it is no kind that MariaDB's
// driver reports so while the server reads its text (a uuid, an IPv4 or IPv6 address).
bool TakesBytes(std::int32_t sqlType, const std::string& typeName) {
  if (!IsBinarySqlType(sqlType)) return false;
  const QString name = QString::fromStdString(TrimText(typeName));
  for (const char* textual : {"uuid", "inet4", "inet6"})
    if (name.compare(QLatin1String(textual), Qt::CaseInsensitive) == 0) return false;
  return true;
}

// A "|" file gives text, whose bytes are not the value of a column of bytes (a server reads some
// texts as other bytes). The refusal of the first such column, or none.
std::string FileIntoBinaryRefusal(const std::vector<TTDFieldInfo>& fields) {
  for (const TTDFieldInfo& field : fields)
    if (field.paramNumber > 0 && field.kind == kKindTextFile && TakesBytes(field.dataType, field.typeName))
      return "The column " + field.name + " takes bytes, and an input file gives text, which is not its value: "
             "choose a source table or NULL for it.";
  return {};
}

// The SQL type and size a value that goes apart from its buffer is bound with: a text as the
// buffer's is, of its own length.
std::pair<SQLSMALLINT, SQLULEN> RowValueType(const TQueryParam& param) {
  constexpr SQLULEN kBigintDigits = 19, kDoubleDigits = 15;
  const SQLULEN bytes = SQLULEN(std::max<std::size_t>(param.rowValue.size(), 1));
  switch (param.rowCType) {
    case SQL_C_SBIGINT: return {SQL_BIGINT, kBigintDigits};
    case SQL_C_DOUBLE: return {SQL_DOUBLE, kDoubleDigits};
    case SQL_C_CHAR: return {param.sourceText ? SQL_VARCHAR : param.dataType, bytes};
    default: return {SQL_LONGVARBINARY, bytes};
  }
}

// A column's size in `sizes`; -1 where it has none.
std::int64_t DeclaredSize(const std::map<std::string, std::int64_t>& sizes, const std::string& column) {
  const auto size = sizes.find(column);
  return size == sizes.end() ? -1 : size->second;
}

// A parameter's value of its row as a message shows it.
std::string ShownParamValue(const TQueryParam& param) {
  if (param.indicator == SQL_NULL_DATA) return "NULL";
  auto number = [&](auto value) {
    std::memcpy(&value, param.rowValue.data(), std::min(sizeof value, param.rowValue.size()));
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, error == std::errc() ? end : text);
  };
  switch (param.rowCType) {
    case SQL_C_SBIGINT: return number(std::int64_t{});
    case SQL_C_DOUBLE: return number(double{});
    case SQL_C_BINARY: return HexLiteral(std::string_view(param.rowValue).substr(0, 40)) + (param.rowValue.size() > 40 ? "..." : "");
    case SQL_C_CHAR: return ShownSourceText(param.rowValue);
    default: return ShownSourceText(std::string(param.buffer.data(), std::size_t(std::max<SQLLEN>(param.indicator, 0))));
  }
}

// The connection's diagnostics of its failed connect, one per line.
std::string ConnectFailureText(const TDereviDB& db) {
  std::string text = "Could not connect to the data source " + db.DSN + ".";
  for (const TDBError& error : db.ErrorList) text += "\n" + TDereviDB::ErrorLine(error);
  return text;
}

// The diagnostics of a failed interim statement, one per line.
std::string InterimFailureText(const TDereviDB& db) {
  std::string text = "The interim query failed; the run goes on.";
  for (const TDBError& error : db.ErrorList) text += "\n" + TDereviDB::ErrorLine(error);
  return text;
}

}  // namespace

std::uint8_t GetTypeCategory(std::int16_t sqlType) {
  switch (sqlType) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
      return kCategoryCharacter;
    case SQL_TINYINT: case SQL_BIGINT:
      return kCategoryNumeric;
    case 9: case 10: case 11: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP:
      return kCategoryDateTime;
    case SQL_BIT:
      return kCategoryBit;
    default:
      return sqlType >= SQL_NUMERIC && sqlType <= SQL_DOUBLE ? kCategoryNumeric : kCategoryOther;
  }
}

std::uint8_t GetColumnCategory(std::int16_t sqlType, const std::string& typeName) {
  const QString name = QString::fromStdString(TrimText(typeName));
  if (name.compare("bool", Qt::CaseInsensitive) == 0 || name.compare("boolean", Qt::CaseInsensitive) == 0)
    return kCategoryBit;
  return GetTypeCategory(sqlType);
}

std::optional<int> ParseRowCount(const std::string& text) {
  const std::string_view digits = TrimView(text);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseSequenceStart(const std::string& text) {
  const std::optional<std::int64_t> start = ParseSequenceStep(text);
  if (start == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return start;
}

std::optional<std::int64_t> ParseSequenceStep(const std::string& text) {
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  const std::int64_t number = TextToInt64(text, kNone);
  // The lowest number is a number too, not the fallback.
  if (number == kNone && TextToInt64(text, 0) != kNone) return std::nullopt;
  return number;
}

SQLSMALLINT DateTimeCType(std::int16_t dataType) {
  switch (dataType) {
    case SQL_DATE: case SQL_TYPE_DATE: return SQL_C_DATE;
    case SQL_TIME: case SQL_TYPE_TIME: return SQL_C_TIME;
    default: return SQL_C_TIMESTAMP;
  }
}

SQLULEN DateTimeColumnSize(std::int16_t dataType, std::int16_t decimalDigits) {
  constexpr SQLULEN kDate = 10, kTime = 8, kStamp = 19;  // "yyyy-mm-dd", "hh:mm:ss", both and a blank
  switch (DateTimeCType(dataType)) {
    case SQL_C_DATE: return kDate;
    case SQL_C_TIME: return kTime;
    default: return decimalDigits > 0 ? kStamp + 1 + SQLULEN(std::min<std::int16_t>(decimalDigits, 9)) : kStamp;
  }
}

std::size_t ParamBufferSize(std::uint8_t category, std::int32_t columnSize) {
  const std::size_t size = std::size_t(std::max(columnSize, 0));
  switch (category) {
    // Up to four UTF-8 bytes a character.
    case kCategoryCharacter: return std::min<std::size_t>(size, kMaxTextCharacters) * 4 + 1;
    // A sign and a decimal point beyond the column's digits, and the terminator.
    case kCategoryNumeric: return std::max(size + 3, kNumberTextBytes);
    case kCategoryDateTime: return sizeof(SQL_TIMESTAMP_STRUCT);
    case kCategoryBit: return kBitBufferBytes;
    default: return kOtherBufferBytes;
  }
}

// ---------------------------------------------------------------- engine

TGenData::TGenData(MessageReceiver* form, std::vector<TTDFieldInfo>* fieldInfos,
                   TDGOptions* options, const std::string& dsn, const std::string& uid,
                   const std::string& pwd)
    : DSN(LeftCharacters(dsn, kLoginChars)),
      UID(LeftCharacters(uid, kLoginChars)),
      PWD(LeftCharacters(pwd, kLoginChars)),
      FieldInfoList(fieldInfos),
      Options(options),
      Form(form) {}

TGenData::TGenData() = default;

TGenData::~TGenData() { std::fill(PWD.begin(), PWD.end(), '\0'); }

void TGenData::TakeRunSettings() {
  runFields_ = FieldInfoList ? *FieldInfoList : std::vector<TTDFieldInfo>{};
  runOptions_ = Options ? *Options : TDGOptions{};
  dateRanges_.clear();
  numberRules_.clear();
}

void TGenData::sendProgress(int code, std::intptr_t value) {
  if (Form) CurrentHost().SendMessage(*Form, WM_TASK_PROGRESS, code, value);
}

void TGenData::sendStatus(const std::string& text) {
  sendProgress(4, reinterpret_cast<std::intptr_t>(text.c_str()));
}

void TGenData::showOnce(MessageKind kind, const std::string& text) {
  if (!shownBoxes_.insert(text).second) {
    WriteDebugLog(text);
    return;
  }
  if (kind == MessageKind::Error) ShowErrorMsg(text);
  else ShowInfoMsg(text);
}

bool TGenData::generate() {
  TakeRunSettings();
  shownBoxes_.clear();
  DB.reset();
  row_ = 0;
  sendProgress(2, 0);
  bool done = false;
  if (openConnection()) {
    const bool transactional = runOptions_.useTransaction && DB->SetAutoCommitOff();
    transactional_ = transactional;
    OdbcStatementHandle statement;
    const SQLRETURN rc = statement.Allocate(DB->hDbc);
    if (!SQL_SUCCEEDED(rc)) {
      WriteDebugLog(DB->ReportError(rc, SQL_HANDLE_DBC, DB->hDbc));
    } else if (Cancelled) {
      ShowInfoMsg(kInterrupted);
    } else {
      done = insertAll(statement);
      if (transactional) endTransaction(!done);
    }
  }
  SequenceState.clear();
  // The status line said what the run was doing when it stopped.
  if (!done) sendStatus(row_ > 0 ? "The run stopped at record " + std::to_string(row_) + "." : "The run stopped.");
  sendProgress(3, 0);
  return done;
}

bool TGenData::openConnection() {
  DB = std::make_unique<TDereviDB>(Form, UID, PWD, DSN, true);
  if (!DB->Connected) {
    ShowErrorMsg(ConnectFailureText(*DB));
    return false;
  }
  if (!MakeTargetStrict(*DB)) {
    ShowErrorMsg("The session could not be put in strict mode, where the server refuses a value it cannot hold; "
                 "no row was generated.");
    return false;
  }
  // Errors of the run itself are shown.
  DB->Quiet = false;
  FieldList.clear();
  DB->getColumnInfo(runOptions_.table, &FieldList);
  // Before a transaction begins: a failed catalog read would end PostgreSQL's.
  declaredSizes_ = DeclaredSizes(*DB, runOptions_.table);
  SequenceState.clear();
  seedRandom();
  fillRandomPool();
  return true;
}

bool TGenData::insertAll(SQLHSTMT statement) {
  const std::optional<int> rows = ParseRowCount(runOptions_.rowCount);
  if (!rows) {
    ShowErrorMsg("The number of records to generate, \"" + runOptions_.rowCount +
                 "\", is not a whole number: write it with digits only, for example 1000.");
    return false;
  }
  std::int16_t count = 0;
  const std::string sql = buildInsertStatement(count);
  if (sql.empty()) return false;
  if (!DB->Prepare(sql, statement)) return false;
  sqliteTarget_ = DB->IsSqlite();
  if (const std::string refusal = FileIntoBinaryRefusal(runFields_); !refusal.empty()) {
    ShowErrorMsg(refusal);
    return false;
  }
  std::vector<TQueryParam> params(static_cast<std::size_t>(count));
  // A run whose parameters could not be bound inserted nothing: it fails, so nothing commits.
  if (!bindParams(statement, params)) return false;
  fillSequenceState(count);
  mapParams(params);
  setupSources(params, *rows);
  const bool done = insertRows(statement, params, *rows);
  Holders.clear();
  return done;
}

bool TGenData::insertRows(SQLHSTMT statement, std::vector<TQueryParam>& params, int rows) {
  const int interval = rows < 100 ? 20 : std::min(rows / 50, 100);
  const int interimRows = TextToInt(runOptions_.interimRows, 0);
  if (runOptions_.runInterimQuery && interimRows <= 0)
    WriteDebugLog("The interim query runs only after a whole number of records above 0; it is left out.");
  long inserted = 0;
  stopText_.clear();
  for (row_ = 1;; ++row_) {
    if (row_ > rows) {
      sendProgress(1, inserted);
      return true;
    }
    if (Cancelled) {
      ShowInfoMsg(kInterrupted);
      return false;
    }
    fillParams(params);
    if (!stopText_.empty()) {
      ShowErrorMsg(stopText_);
      return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i)
      if ((params[i].rowCType != 0 || params[i].boundCType != 0) && !bindParam(statement, i, params[i])) return false;
    const SQLRETURN rc = SQLExecute(statement);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
      reportRefusedRow(statement, rc, params);
      return false;
    }
    if (rc == SQL_SUCCESS_WITH_INFO && refuseChangedRow(statement, params)) return false;
    ++inserted;
    if (inserted % interval == 0) sendProgress(1, inserted);
    if (runOptions_.runInterimQuery && interimRows > 0 && inserted % interimRows == 0) {
      sendStatus("Running interim query...");
      runInterimQuery(runOptions_.interimQuery);
    }
  }
}

std::string TGenData::sourceValues(const std::vector<TQueryParam>& params) {
  std::string values;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (ReadsFromSource(runFields_.at(std::size_t(params[i].fieldIndex))))
      values += (values.empty() ? "" : ", ") + columnName(int(i)) + " = " + ShownParamValue(params[i]);
  return values;
}

void TGenData::reportRefusedRow(SQLHSTMT statement, SQLRETURN rc, const std::vector<TQueryParam>& params) {
  const std::string values = sourceValues(params);
  if (values.empty()) {
    WriteDebugLog(DB->ReportError(rc, SQL_HANDLE_STMT, statement));
    return;
  }
  // One box: the server's reason inside the run's own text.
  DB->Quiet = true;
  WriteDebugLog(DB->ReportError(rc, SQL_HANDLE_STMT, statement));
  DB->Quiet = false;
  std::string reason;
  for (const TDBError& error : DB->ErrorList) reason += "\n" + TDereviDB::ErrorLine(error);
  ShowErrorMsg("The server refused row " + std::to_string(row_) + ", whose values from input sources are " + values +
               "; the run stops. The server's reason:" + reason);
}

bool TGenData::refuseChangedRow(SQLHSTMT statement, const std::vector<TQueryParam>& params) {
  const std::optional<TDBError> warning = ValueChangeWarning(statement);
  if (!warning) return false;
  const std::string values = sourceValues(params);
  ShowErrorMsg("The server took row " + std::to_string(row_) +
               (values.empty() ? "" : ", whose values from input sources are " + values + ",") +
               " only with a warning that it cut or converted a value; the run stops. The server's warning:\n" +
               TDereviDB::ErrorLine(*warning));
  return true;
}

void TGenData::endTransaction(bool failed) {
  bool commit;
  if (failed)
    commit = !runOptions_.autoRollback &&
             !ConfirmYesNo("An error occurred during data generation. Would you like to ROLLBACK. "
                           "If you say no, the transaction will be COMMITTED");
  else
    commit = runOptions_.autoCommit ||
             ConfirmYesNo("Would you like to COMMIT. If you say no, the transaction will be ROLLBACKED");
  DB->EndTransaction(commit);
}

// ---------------------------------------------------------------- statement and parameters

std::string TGenData::buildInsertStatement(std::int16_t& count) {
  count = 0;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < runFields_.size(); ++i) {
    TTDFieldInfo& field = runFields_[i];
    field.paramNumber = 0;
    if (field.autoNumber || field.ignored) continue;
    // The name the catalog gives at this place, so a template cannot smuggle SQL into the text.
    if (i >= FieldList.size() || FieldList[i].Name != field.name) {
      ShowErrorMsg("The column " + field.name + " is not column " + std::to_string(i + 1) +
                   " of the table " + runOptions_.tableName +
                   ". The settings do not match the table.");
      count = 0;
      return {};
    }
    field.paramNumber = ++count;
    names.push_back(FieldList[i].Name);
  }
  if (names.empty()) {
    ShowErrorMsg("Every column of the table " + runOptions_.tableName +
                 " is ignored or filled by the database: there is nothing to insert.");
    return {};
  }
  return BuildInsertStatement(DB ? DB->IdentifierQuote : std::string(), runOptions_.table.Owner,
                              runOptions_.table.Name, names);
}

TTDFieldInfo* TGenData::getParamField(int number, int& index) {
  for (std::size_t i = 0; i < runFields_.size(); ++i) {
    if (runFields_[i].paramNumber != number) continue;
    index = int(i);
    return &runFields_[i];
  }
  ShowErrorMsg("Invalid parameter number. Inside TGenData::getParamField()");
  index = -1;
  return nullptr;
}

bool TGenData::bindParams(SQLHSTMT statement, std::vector<TQueryParam>& params) {
  if (FieldList.empty() && !params.empty()) {
    ShowErrorMsg("FieldList is NULL. Inside TGenData::bindParams");
    return false;
  }
  const std::string dbms = DB->GetDBMSName();
  for (std::size_t i = 0; i < params.size(); ++i) {
    int index = -1;
    const TTDFieldInfo* field = getParamField(int(i) + 1, index);
    const TDBTypeInfo* type = field ? DB->FindTypeInfo(std::int16_t(field->dataType), field->typeName) : nullptr;
    // A driver may list a type under another SQL type than its columns report (MariaDB lists
    // FLOAT as SQL_FLOAT, its columns are SQL_REAL): the type's name still finds it.
    if (!type && field) type = DB->FindTypeInfoByName(field->typeName);
    // SQLite's driver lists no type of a BLOB column's SQL type: bytes are bound as that type.
    const bool ownBinaryType = !type && field && IsBinarySqlType(field->dataType);
    if (!type && !ownBinaryType) {
      ShowErrorMsg(WriteDebugLog("The driver lists no type for the column " + (field ? field->name : std::string()) +
                                 (field ? " (" + field->typeName + ")" : std::string()) + "; no row was generated."));
      return false;
    }
    TQueryParam& param = params[i];
    const TDBFields& column = FieldList[std::size_t(index)];
    param.fieldIndex = std::int16_t(index);
    param.dataType = type ? type->DataType : std::int16_t(field->dataType);
    param.columnSize = column.DisplaySize;
    param.decimalDigits = column.Decimals;
    param.category = GetColumnCategory(std::int16_t(field->dataType), field->typeName);
    param.declaredCharacters =
        param.category == kCategoryCharacter ? DeclaredSize(declaredSizes_.Characters, column.Name) : -1;
    // Also for a time its driver reports as text (PostgreSQL's timetz): the catalog knows its kind.
    param.declaredFractionDigits = DeclaredSize(declaredSizes_.FractionDigits, column.Name);
    // A text column whose size the driver does not report takes the longest text handled here.
    if (param.category == kCategoryCharacter && param.columnSize <= 0) param.columnSize = kMaxTextCharacters;
    // A number, date or time from an input source goes to the server as its text, which the server
    // reads: each driver's structure would drop a date's fraction digits, its sign or hours beyond
    // 24, and a number bound with the column's reported scale (PostgreSQL's unconstrained numeric
    // is described as numeric(28,6)) its other digits. So does a value of another kind (a uuid).
    param.sourceText = param.category != kCategoryCharacter && param.category != kCategoryBit && ReadsFromSource(*field);
    param.binary = TakesBytes(column.SQLType, column.TypeName);
    param.keeps = TargetRuleOf(dbms, column, SQL_C_CHAR);
    param.keepsDouble = TargetRuleOf(dbms, column, SQL_C_DOUBLE);
    param.buffer.assign(param.sourceText ? kSourceTextBytes : ParamBufferSize(param.category, param.columnSize), '\0');
    param.indicator = param.category == kCategoryDateTime && !param.sourceText ? 0 : SQL_NTS;
    qCDebug(lcTestData, "SQL_CHAR is %d, and tmpParam->dataType is %d", SQL_CHAR, param.dataType);
    if (!bindParam(statement, i, param)) return false;
  }
  return true;
}

bool TGenData::bindParam(SQLHSTMT statement, std::size_t number, TQueryParam& param) {
  const bool stamp = param.category == kCategoryDateTime && !param.sourceText;
  // The catalog's size of a date-and-time column is no measure of its text (SQLite reports 3
  // for a timestamp, which would cut its seconds).
  const SQLULEN size = param.sourceText ? kSourceTextBytes - 1
                       : stamp          ? DateTimeColumnSize(param.dataType, param.decimalDigits)
                                        : SQLULEN(std::max(param.columnSize, 0));
  const auto [rowType, rowSize] = RowValueType(param);
  const SQLRETURN rc =
      param.rowCType != 0
          ? SQLBindParameter(statement, SQLUSMALLINT(number + 1), SQL_PARAM_INPUT, param.rowCType, rowType, rowSize, 0,
                             param.rowValue.data(), SQLLEN(param.rowValue.size()), &param.indicator)
          : SQLBindParameter(statement, SQLUSMALLINT(number + 1), SQL_PARAM_INPUT,
                             stamp ? DateTimeCType(param.dataType) : SQL_C_CHAR,
                             param.sourceText ? SQL_VARCHAR : param.dataType, size, param.decimalDigits,
                             param.buffer.data(), SQLLEN(param.buffer.size()), &param.indicator);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(DB->ReportError(rc, SQL_HANDLE_STMT, statement));
    return false;
  }
  param.boundCType = param.rowCType;
  return true;
}

void TGenData::mapParams(std::vector<TQueryParam>& params) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < runFields_.size() && n < params.size(); ++i)
    if (runFields_[i].paramNumber > 0) params[n++].fieldIndex = std::int16_t(i);
}

void TGenData::fillSequenceState(std::int16_t count) {
  SequenceState.clear();
  for (int number = 1; number <= count; ++number) {
    int index = -1;
    const TTDFieldInfo* field = getParamField(number, index);
    if (field && GetColumnCategory(std::int16_t(field->dataType), field->typeName) == kCategoryNumeric)
      // Not a start: 1, as for a sequence that never had one.
      SequenceState.push_back(std::to_string(ParseSequenceStart(field->sequenceStart).value_or(1) - 1));
    else
      SequenceState.push_back(field ? field->sequenceStart : std::string());
  }
}

void TGenData::setupSources(std::vector<TQueryParam>& params, int rows) {
  Holders.clear();
  Holders.resize(params.size());
  sourceContext_.random = &Random;
  sourceContext_.window = Form;
  sourceContext_.box = [this](MessageKind kind, const std::string& text) { showOnce(kind, text); };
  sourceContext_.status = [this](const std::string& text) { sendStatus(text); };
  sourceContext_.stop = [this](const std::string& reason) { stopRun(reason); };
  for (std::size_t i = 0; i < params.size(); ++i) {
    const TTDFieldInfo& field = runFields_[std::size_t(params[i].fieldIndex)];
    if (field.kind != kKindTextFile && field.kind != kKindTable) continue;
    Holders[i].createCache();
    Holders[i].setContext(&sourceContext_);
    Holders[i].setup(params, field, runFields_, Holders, int(i), rows);
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const TTDFieldInfo& field = runFields_[std::size_t(params[i].fieldIndex)];
    if (Holders[i].isPrimary() && field.kind == kKindTable) {
      Holders[i].buildSelect(Holders);
      // The login this run connected with, which the user may have just typed: asked once a run.
      Holders[i].setLogin(DB->DSN, DB->UID, DB->PWD);
    }
    qCDebug(lcTestData) << Holders[i].describe().c_str();
  }
}

// ---------------------------------------------------------------- interim statement

void TGenData::runInterimQuery(const std::string& sql) {
  // Inside the run's transaction only the run's own connection sees its rows, and where the
  // driver locks the database file another connection would wait out the lock's timeout.
  if (transactional_ && DB) {
    DB->Quiet = true;
    const bool done = DB->ExecuteToFile(sql);
    DB->Quiet = false;
    if (!done) showOnce(MessageKind::Error, InterimFailureText(*DB));
    return;
  }
  TDereviDB interim(DB->UID, DB->PWD, DB->DSN, "", TDereviDB::EmptyUser::IsLogin);
  if (!interim.Connected) {
    WriteDebugLog("Could not connect to the database to run the interim query");
    showOnce(MessageKind::Error, ConnectFailureText(interim));
  } else if (!interim.ExecuteToFile(sql)) {
    showOnce(MessageKind::Error, InterimFailureText(interim));
  }
}

void TGenData::stopRun(const std::string& text) {
  if (stopText_.empty()) stopText_ = text;
}

void TGenData::putText(TQueryParam& param, const std::string& text) {
  if (!SetParamText(param, text)) noteCut(param);
}

void TGenData::noteCut(const TQueryParam& param) {
  showOnce(MessageKind::Information,
           "Values of the column " + runFields_.at(std::size_t(param.fieldIndex)).name +
               " are longer than it takes here and are cut to fit (a text column takes at most " +
               std::to_string(kMaxTextCharacters) + " characters).");
}
