#pragma once
// TDataHolder: the input source of one INSERT parameter of a test-data run: a "|"-separated text
// file, or a column of a table of another data source. The holder of the first parameter that uses
// a source is its primary: it owns the cache of lines, the open file or the query's connection and
// reads the source in cached groups; the holders of later parameters of the same source are
// secondaries that pick their own field out of the primary's current line. A line keeps its
// fields apart, so no value can be mistaken for a separator, and a NULL of a source table stays
// NULL. Source failures never stop a run: where a source has no value for a row (no file, no
// line, no such field) the value is none, and the source is tried again at the next row. Only
// regular files are read. A value is read whole, however long: a file's line, a table's text or
// bytes; whether its column holds it is the run's to judge.
#include "ExactValueText.h"
#include "Host.h"
#include "TestDataRandom.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDereviDB;
struct TQueryParam;
struct TTDFieldInfo;

// How a holder reaches the rest of the run: the random generator, boxes and status texts.
struct TSourceContext {
  TTestDataRandom* random = nullptr;
  MessageReceiver* window = nullptr;
  std::function<void(MessageKind, const std::string&)> box;
  std::function<void(const std::string&)> status;  // WM_TASK_PROGRESS code 4
  // Ends the run with this reason: a source that cannot be read gives its column no values.
  std::function<void(const std::string&)> stop;
};

// The longest text generated here, in characters (a driver that reports no size for a text
// column gets this), and in UTF-8 bytes.
constexpr std::int32_t kMaxTextCharacters = 1023;
constexpr std::size_t kMaxTextBytes = std::size_t(kMaxTextCharacters) * 4;

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// How a source keeps a value: as text, as bytes (a binary column, a SQLite blob in a column of
// any kind), or, SQLite's, as a 64-bit integer or a double, whose text it would read back changed.
enum class TSourceStorage : unsigned char { Text, Bytes, Integer, Double };

// One value of a source line (its text, or its bytes): none for a NULL of a source table.
struct TSourceField {
  std::optional<std::string> value;
  TSourceStorage storage = TSourceStorage::Text;
  bool operator==(const TSourceField&) const = default;
};
// The values of one line of a source, in field order.
using TSourceLine = std::vector<TSourceField>;

// The fields of a "|" file line (already trimmed), cut at every "|".
TSourceLine SplitFileLine(const std::string& line);
// Reads one line of `file` whole, without its line feed, into `line`; false at the end of the
// file, where text after the last line feed is not taken.
bool ReadFileLine(std::FILE* file, std::string& line);

class TDataHolder {
 public:
  TDataHolder();
  ~TDataHolder();
  TDataHolder(TDataHolder&&) noexcept;
  TDataHolder& operator=(TDataHolder&&) noexcept;

  void createCache() { cache.clear(); }
  void setContext(const TSourceContext* context) { context_ = context; }
  // Configures this holder from its column and claims the later parameters of the same source as
  // secondaries. `fields` is the run's column settings, indexed by each parameter's fieldIndex.
  void setup(const std::vector<TQueryParam>& params, const TTDFieldInfo& column,
             const std::vector<TTDFieldInfo>& fields, std::vector<TDataHolder>& holders,
             int ownIndex, int rows);
  // The select list of a table source: every holder of this source, in parameter order.
  void buildSelect(std::vector<TDataHolder>& holders);
  // The login the run connected with (held in memory only); an empty user is that login.
  void setLogin(const std::string& dsn, const std::string& uid, const std::string& pwd);
  // The value of this parameter in the current row; null when the source has no line for the row
  // or the line no such field.
  const TSourceField* getValue(std::vector<TDataHolder>& holders);
  // The current line of a primary holder; null when there is none.
  const TSourceLine* readValueFromFile(bool advance, bool sequential);
  const TSourceLine* readValueFromTable(bool advance, bool sequential);
  bool isPrimary() const { return primary; }
  std::string describe() const { return sourceName + " -- " + sourceField; }

  int cacheSize = 0;
  int groupPercent = 100;
  bool primary = true;
  int primaryIndex = -1;
  int recSoFar = -1;
  std::string sourceName;
  std::string sourceOwner, sourceTable;  // a table source's name in its two parts
  std::string sourceField;
  int position = 1;
  int totalRecordsToProcess = 0;
  std::vector<TSourceLine> cache;
  std::vector<std::string> selectFields;  // a table source's columns, in select order
  std::string selectText;
  std::unique_ptr<std::FILE, TFileCloser> file;
  bool sequential = false;
  int index = -1;
  bool atEnd = false;
  std::unique_ptr<TDereviDB> dbConn;
  std::string DSN, PWD, UID;
  std::int16_t columnCount = 0;
  std::vector<TExactValueText> valueRules;  // how each source column's exact text comes from its driver's
  std::vector<bool> bytesColumns;           // the source columns read as their bytes
  std::int16_t classColumns = 0;            // SQLite: the storage classes ahead of the values
  std::vector<char> readChunk;              // the pieces a source table's values are read in
  long linesFetched = 0;

 private:
  bool openFile();
  bool openTable();
  void readFileGroup();
  void readTableGroup();
  // The SELECT that reads the source: SQLite's asks for each value's storage class and its text as
  // bytes, which its driver gives whole; elsewhere the columns whose driver text is not the server's
  // are read as the server's text.
  SQLRETURN runSelect(const std::string& dbms);
  // The next row's values; false (the run stopped) where a value's driver text is not the value.
  bool fetchLine(TSourceLine& line);
  bool fetchClassValue(int column, const std::string& storage, TSourceField& field);
  bool fetchValue(int column, TSourceField& field);
  const TSourceLine* currentLine() const;
  bool needsGroup(bool advance) const;
  // Moves `index` on; false when the value is empty.
  bool advanceIndex(bool sequential, bool logEmpty);
  void box(MessageKind kind, const std::string& text) const;
  void stop(const std::string& reason) const;
  void status(const std::string& text) const;

  const TSourceContext* context_ = nullptr;
};
