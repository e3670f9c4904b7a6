#pragma once
// TDataHolder: the input source of one INSERT parameter of a test-data run: a "|"-separated text
// file, or a column of a table of another data source. The holder of the first parameter that uses
// a source is its primary: it owns the cache of lines, the open file or the query's connection and
// reads the source in cached groups; the holders of later parameters of the same source are
// secondaries that pick their own field out of the primary's current line. Source failures never
// stop a run: the column gets empty values and the source is tried again at the next row.
#include "Host.h"
#include "TestDataRandom.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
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
};

// The three characters (code 0xA4 each) after every value of a table line.
inline const std::string kTableFieldSeparator = "\xA4\xA4\xA4";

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
  void setLogin(const std::string& dsn, const std::string& uid, const std::string& pwd);
  // The value of this parameter in the current row; cut to `maxLength` characters when positive.
  std::string getValue(int maxLength, std::vector<TDataHolder>& holders);
  std::string readValueFromFile(bool advance, bool sequential);
  std::string readValueFromTable(bool advance, bool sequential);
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
  std::vector<std::string> cache;
  std::vector<std::string> selectFields;  // a table source's columns, in select order
  std::string selectText;
  std::unique_ptr<std::ifstream> file;
  bool sequential = false;
  int index = -1;
  bool atEnd = false;
  std::unique_ptr<TDereviDB> dbConn;
  std::string DSN, PWD, UID;
  std::int16_t columnCount = 0;
  std::vector<std::int16_t> columnTypes;

 private:
  bool openFile();
  bool openTable();
  void readFileGroup();
  void readTableGroup();
  std::string fetchLine();
  bool needsGroup(bool advance) const;
  // Moves `index` on; false when the value is empty.
  bool advanceIndex(bool sequential, bool logEmpty);
  void box(MessageKind kind, const std::string& text) const;
  void status(const std::string& text) const;

  const TSourceContext* context_ = nullptr;
};
