#pragma once
// TGenData: fills one table of a data source with generated rows. A run prepares one INSERT with
// a bound parameter per included column (names quoted, taken from the catalog, never values in
// the SQL text), fills every parameter per row by the column's settings and executes it, reports
// progress to its window with WM_TASK_PROGRESS (2 started, 1 rows inserted, 4 status text,
// 3 ended), polls Cancelled once per row and, inside a transaction, ends with commit or rollback
// (asked through the host unless the options decide). The run works on a copy of the column
// settings and options taken when it starts.
//
// The engine's settings persist in the ".tdt" template: items back to back through the shared
// typed file fields, the password in the protected template form. Counts and lengths read from a
// file are bounded by the bytes left in it.
#include "DataHolder.h"
#include "DBCatalog.h"
#include "DeclaredSizes.h"
#include "Host.h"
#include "TargetKeeps.h"
#include "TestDataRandom.h"

#include <QDate>
#include <QDateTime>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TDereviDB;

// Column kinds.
enum : std::uint8_t { kKindNull = 0, kKindRandom = 1, kKindFormatted = 2, kKindTextFile = 3, kKindTable = 4 };
// Type categories.
enum : std::uint8_t { kCategoryCharacter = 0, kCategoryNumeric = 1, kCategoryDateTime = 2,
                      kCategoryBit = 3, kCategoryOther = 4 };

std::uint8_t GetTypeCategory(std::int16_t sqlType);
// The category of a column by its SQL type and the server's type name: a server boolean that the
// driver reports as text (PostgreSQL by default) takes bits, not texts.
std::uint8_t GetColumnCategory(std::int16_t sqlType, const std::string& typeName);
// A number of rows to generate: digits, blanks around them allowed; none for anything else.
std::optional<int> ParseRowCount(const std::string& text);
// The start of a number sequence as a run takes it: a whole number of 64 bits above the lowest
// one (a run holds the number before the first), blanks around it allowed; none for anything else.
std::optional<std::int64_t> ParseSequenceStart(const std::string& text);
// The step of a number sequence: a whole number of 64 bits; none for anything else.
std::optional<std::int64_t> ParseSequenceStep(const std::string& text);
// The mask has a position that a unique sequence steps ("#", "$" or "@", not escaped).
bool MaskCanStep(const std::string& format);
// The characters a mask expands to: each escape and the character it escapes make one.
std::size_t MaskCharacters(const std::string& format);

// The generation settings of one column.
struct TTDFieldInfo {
  std::uint8_t category = kCategoryOther;  // from the SQL type; never stored
  std::uint8_t kind = kKindRandom;
  std::int32_t nullPercent = 30;
  bool isPrimaryKey = false;
  bool isForeignKey = false;
  bool autoNumber = false;
  bool ignored = false;
  bool allowDecimals = false;
  bool maxLength = false;
  bool withTime = true;
  bool sequentialRead = false;
  bool bitOn = false;
  bool numericKey = true;
  std::string name;
  std::int32_t dataType = 0;
  std::string typeName;
  int paramNumber = 0;  // set at each run; never stored
  std::string rangeFrom, rangeTo, sequenceStart, format, increment, padding;
  std::string fileName, tokenNumber, sourceOwner, sourceTable, sourceField, recordsPerDay;
  std::string cacheSize = "1000";
  std::string groupPercent = "100";

  // One template block; the bytes written or read, -1 on failure.
  int writeToFile(int fd) const;
  int readFromFile(int fd);
};

// The run options.
struct TDGOptions {
  bool useTransaction = false;
  bool autoCommit = true;
  bool autoRollback = false;
  bool runInterimQuery = false;
  std::string interimRows = "500";
  std::string interimQuery;
  std::string tableName;  // as shown and as a template names it
  TObjectName table;      // the table a run fills, owner and name apart (not in templates)
  std::string rowCount = "1000";

  int writeToFile(int fd) const;
  int readFromFile(int fd);
};

// One bound parameter of the INSERT.
struct TQueryParam {
  std::int16_t fieldIndex = 0;
  std::int16_t dataType = 0;
  std::int32_t columnSize = 0;
  std::int16_t decimalDigits = 0;
  std::uint8_t category = kCategoryOther;
  std::int64_t declaredCharacters = -1;  // the column's declared sizes (DeclaredSizes); -1: none
  std::int64_t declaredFractionDigits = -1;
  bool sourceText = false;  // an input source's value goes as text that the server reads
  bool binary = false;      // the column takes bytes
  TTargetRule keeps;        // what the column would keep of a source's text other than it
  TTargetRule keepsDouble;  // ... of a double
  std::vector<char> buffer;  // never resized once bound
  SQLLEN indicator = SQL_NTS;
  // A source's bytes (or SQLite's integer or double into SQLite) go apart from the buffer, as the
  // C type `rowCType` (0: as the buffer is bound), the parameter bound to them for their row.
  std::string rowValue;
  std::int16_t rowCType = 0;
  std::int16_t boundCType = 0;
};

// Sizes of a parameter's buffer by category. Character buffers hold the column's characters in
// UTF-8 (at most kMaxTextCharacters); numeric ones the longest number text a rule makes, whatever
// the column's size.
std::size_t ParamBufferSize(std::uint8_t category, std::int32_t columnSize);
// The C type a date-and-time parameter of SQL type `dataType` is bound with, and the column size
// its values need: a date has no time, a time no date, and a timestamp keeps its seconds (and its
// fraction where the column has fraction digits).
SQLSMALLINT DateTimeCType(std::int16_t dataType);
SQLULEN DateTimeColumnSize(std::int16_t dataType, std::int16_t decimalDigits);

class TGenData {
 public:
  static constexpr const char* kMagic = "Sabrel Data Template File";
  static constexpr std::size_t kLoginChars = 63;

  // The wizard's engine: shares its column settings and options.
  TGenData(MessageReceiver* form, std::vector<TTDFieldInfo>* fieldInfos, TDGOptions* options,
           const std::string& dsn, const std::string& uid, const std::string& pwd);
  // An empty engine, to look into a template.
  TGenData();
  ~TGenData();
  TGenData(const TGenData&) = delete;
  TGenData& operator=(const TGenData&) = delete;

  // One run; true when every row was inserted and the run was not cancelled.
  bool generate();
  int writeToFile(const std::string& path);
  int readFromFile(const std::string& path, bool withColumns);
  void runInterimQuery(const std::string& sql);

  // ---- the run's steps, on the run's copy of the settings ----
  std::string buildInsertStatement(std::int16_t& count);
  bool bindParams(SQLHSTMT statement, std::vector<TQueryParam>& params);
  TTDFieldInfo* getParamField(int number, int& index);
  void mapParams(std::vector<TQueryParam>& params);
  void fillParams(std::vector<TQueryParam>& params);

  // ---- value rules ----
  bool chance(int percent);
  void seedRandom();
  void fillRandomPool();
  std::string generateRandomString(int length, bool fullLength);
  std::string expandFormat(const std::string& format, int maxLength);
  std::string generateFormattedString(const std::string& format, int param, int maxLength,
                                      bool unique, bool pad, bool fullLength, bool numeric,
                                      const std::string& padding = {});
  static std::string nextUniqueValue(std::string value, std::string format);
  std::string generateNumber(int from, int to, int param, bool decimals, bool sequential,
                             std::int64_t increment);
  // An invalid start or end means none.
  void generateRandomDate(SQL_TIMESTAMP_STRUCT& out, const QDateTime& start, const QDateTime& end,
                          bool withTime);
  void generateKeyDate(SQL_TIMESTAMP_STRUCT& out, int param, int recordsPerDay, bool withTime);

  // The run's settings (a copy of the shared ones while a run goes on).
  std::vector<TTDFieldInfo>& RunFields() { return runFields_; }
  TDGOptions& RunOptions() { return runOptions_; }
  // Takes the copy the run works on; generate does it first.
  void TakeRunSettings();

  std::unique_ptr<TDereviDB> DB;
  std::string DSN, UID, PWD;
  std::vector<TTDFieldInfo>* FieldInfoList = nullptr;
  std::vector<TDBFields> FieldList;
  std::vector<TDataHolder> Holders;
  TDGOptions* Options = nullptr;
  MessageReceiver* Form = nullptr;
  std::string RandomPool;
  std::vector<std::string> SequenceState;
  std::atomic<bool> Cancelled{false};

  // Injected for reproducible runs: the seed of each run (default: the time in seconds) and
  // today's date.
  std::function<std::uint32_t()> SeedSource;
  std::function<QDate()> Today;
  TTestDataRandom Random;

 private:
  void sendProgress(int code, std::intptr_t value);
  // A value rule that cannot go on (a sequence at its limit, a source without a value for a
  // column that takes no NULL) stops the run with this text after the row is filled.
  void stopRun(const std::string& text);
  // A text into a parameter; a value cut to its buffer is said once a run.
  void putText(TQueryParam& param, const std::string& text);
  void noteCut(const TQueryParam& param);
  void sendStatus(const std::string& text);
  bool openConnection();
  void fillSequenceState(std::int16_t count);
  void setupSources(std::vector<TQueryParam>& params, int rows);
  bool insertAll(SQLHSTMT statement);
  bool insertRows(SQLHSTMT statement, std::vector<TQueryParam>& params, int rows);
  // A row the server refused: its reason, and the row's values from input sources by column.
  void reportRefusedRow(SQLHSTMT statement, SQLRETURN rc, const std::vector<TQueryParam>& params);
  // A row the server took only with a warning that it cut or converted a value (ValueChangeWarning)
  // is refused the same way; true when it was.
  bool refuseChangedRow(SQLHSTMT statement, const std::vector<TQueryParam>& params);
  // The row's values from input sources, "column = value" each; empty where none is.
  std::string sourceValues(const std::vector<TQueryParam>& params);
  // Binds parameter `number` (from 0) to its buffer, or to its row's value where that goes apart.
  bool bindParam(SQLHSTMT statement, std::size_t number, TQueryParam& param);
  void endTransaction(bool failed);
  void fillParam(TQueryParam& param, int number);
  void fillFormatted(TQueryParam& param, TTDFieldInfo& field, int number);
  void fillFromSource(TQueryParam& param, int number);
  void fillSourceBytes(TQueryParam& param, const TDataHolder& holder, int number, const std::string& bytes);
  void fillSourceNumber(TQueryParam& param, const TDataHolder& holder, int number, const TSourceField& field);
  // Stops the run where the column would keep the source's text `value` other than it.
  bool keepsWhole(const TQueryParam& param, const TDataHolder& holder, int number, const std::string& value);
  // "The value 'x' of the input source s for the column c in row n"
  std::string sourceValueText(const TDataHolder& holder, int number, const std::string& shown) const;
  void fillSourceNull(TQueryParam& param, const TDataHolder& holder);
  std::string columnName(int param) const;
  void sequenceAtLimit(int param);
  // Value rules take a parameter's index (0-based) as its number.
  // A box shown once per run; its repeats go to the debug log, so a box per row never hides
  // the Cancel button.
  void showOnce(MessageKind kind, const std::string& text);
  // A comma date-time without a time zone; January 1, 1990 for an empty or bad text.
  QDateTime commaDate(const std::string& text);
  // A random-date column's range, read once a run.
  const std::pair<QDateTime, QDateTime>& dateRange(int number, const TTDFieldInfo& field);
  // A formatted number column's range, sequence and step, read once a run.
  struct NumberRule {
    int from = 0;
    int to = 0;
    bool sequential = false;
    std::int64_t step = 1;
  };
  const NumberRule& numberRule(int number, TTDFieldInfo& field);

  std::vector<TTDFieldInfo> runFields_;
  TDGOptions runOptions_;
  std::unique_ptr<std::vector<TTDFieldInfo>> ownedFields_;
  std::unique_ptr<TDGOptions> ownedOptions_;
  std::set<std::string> shownBoxes_;
  QDate today_;  // taken when the run is seeded
  std::map<int, std::pair<QDateTime, QDateTime>> dateRanges_;
  std::map<int, NumberRule> numberRules_;
  TSourceContext sourceContext_;
  TDeclaredSizes declaredSizes_;  // of the run's table
  std::string stopText_;
  bool transactional_ = false;
  bool sqliteTarget_ = false;  // SQLite keeps a value of any storage class in any column
  long row_ = 0;
};

// Value texts into a parameter's buffer, cut to fit (false when cut); NULL as the indicator.
bool SetParamText(TQueryParam& param, const std::string& text);
// An input source's text, whole: in the buffer where it fits, else apart from it for its row.
void PutSourceText(TQueryParam& param, const std::string& text);
// A source's text as a message shows it: its first 80 characters, a NUL as "\0", and the
// characters it has where it has more.
std::string ShownSourceText(const std::string& value);
void SetParamNull(TQueryParam& param);
// A date or time parameter takes the struct of its C type (DateTimeCType).
void SetParamTimestamp(TQueryParam& param, const SQL_TIMESTAMP_STRUCT& stamp);
