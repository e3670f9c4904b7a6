#pragma once
// TBlockFetch: reads the rows of a statement's current result as text, a block of rows per driver
// call, into column buffers bound for the purpose; the one row reader of the batch output and the
// query thread. The statement's own row array size and bindings are put back when it goes, so a
// synchronous reader of the same handle afterwards reads one row per fetch.
//
// A block whose fetch fails still gives its leading rows that the driver read: the row status
// array is filled with SQL_ROW_NOROW before each fetch and read afterwards, since a driver may
// leave the fetched count at 0 after an error.
//
// A value longer than its buffer is read whole with SQLGetData where the driver can read a row
// of a block that way (CanReadWholeInBlocks), else only in blocks of one row.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class TBlockFetch {
 public:
  // `valueBytes`: each column's buffer for one value (a longer value is cut, never inside a
  // character); rows per block: as many as `budgetBytes` of buffers hold, between 1 and `maxRows`,
  // fitted to the driver's own `driverFetchRows` (FetchBlockRows).
  TBlockFetch(SQLHSTMT statement, const std::vector<SQLLEN>& valueBytes, std::size_t budgetBytes,
              SQLULEN maxRows, SQLULEN driverFetchRows);
  ~TBlockFetch();
  TBlockFetch(const TBlockFetch&) = delete;
  TBlockFetch& operator=(const TBlockFetch&) = delete;

  // Reads `column`'s values as bytes (SQL_C_BINARY) instead of text; call before Bind.
  void ReadAsBytes(SQLSMALLINT column) { cTypes_[std::size_t(column)] = SQL_C_BINARY; }
  // Binds the columns; the driver's result of the first bind that failed, else SQL_SUCCESS.
  SQLRETURN Bind();
  // Fetches the next block: SQL_SUCCESS or SQL_SUCCESS_WITH_INFO with Rows() rows, SQL_NO_DATA at
  // the end, SQL_ERROR with Rows() the leading rows read before the failing one.
  SQLRETURN Next();
  SQLULEN Rows() const { return rows_; }
  // The driver could not read this row's values (a block that succeeded with information).
  bool RowFailed(SQLULEN row) const { return status_[row] == SQL_ROW_ERROR; }
  bool IsNull(SQLULEN row, SQLSMALLINT column) const {
    return indicators_[Slot(row, column)] == SQL_NULL_DATA;
  }
  // The value's text (or bytes); empty for NULL; a value longer than its buffer cut (IsCut).
  // Inline: it is called for every value of a large result.
  std::string_view Value(SQLULEN row, SQLSMALLINT column) const {
    const SQLLEN indicator = indicators_[Slot(row, column)];
    if (indicator == SQL_NULL_DATA) return {};
    if (IsCut(row, column)) return CutValue(row, column);
    return {Buffer(row, column), std::size_t(std::max<SQLLEN>(indicator, 0))};
  }
  // For a column read as text: the value (empty for NULL) when it fits its buffer, else false
  // (Value and ReadWhole give a cut one). Reads the indicator once: it is asked for every value.
  bool FittingText(SQLULEN row, SQLSMALLINT column, std::string_view& value) const {
    const SQLLEN indicator = indicators_[Slot(row, column)];
    if (indicator == SQL_NULL_DATA) {
      value = {};
      return true;
    }
    if (indicator == SQL_NO_TOTAL || indicator >= valueBytes_[std::size_t(column)]) return false;
    value = {Buffer(row, column), std::size_t(std::max<SQLLEN>(indicator, 0))};
    return true;
  }
  bool IsCut(SQLULEN row, SQLSMALLINT column) const {
    const SQLLEN indicator = indicators_[Slot(row, column)];
    // Bytes have no terminator: a buffer they fill holds them all.
    const SQLLEN room = valueBytes_[std::size_t(column)] + (IsBytes(column) ? 1 : 0);
    return indicator == SQL_NO_TOTAL || indicator >= room;
  }
  // Reads the value of `row` whole with SQLGetData into `value` through `chunk`; false when the
  // driver failed (its diagnostics on the statement) or gave a value that is not this row's
  // (`problem` says so). Blocks of more than one row need CanReadWholeInBlocks.
  bool ReadWhole(SQLULEN row, SQLSMALLINT column, std::vector<char>& chunk, std::string& value,
                 std::string& problem);
  // Gives `column` buffers of `bytes` from the next block on (between fetches).
  SQLRETURN Resize(SQLSMALLINT column, SQLLEN bytes);
  SQLLEN ValueBytes(SQLSMALLINT column) const { return valueBytes_[std::size_t(column)]; }

 private:
  std::size_t Slot(SQLULEN row, SQLSMALLINT column) const {
    return std::size_t(column) * blockRows_ + row;
  }
  const char* Buffer(SQLULEN row, SQLSMALLINT column) const {
    return &values_[columnStart_[std::size_t(column)] + row * std::size_t(valueBytes_[std::size_t(column)])];
  }
  std::string_view CutValue(SQLULEN row, SQLSMALLINT column) const;
  void Allocate();
  bool IsBytes(SQLSMALLINT column) const { return cTypes_[std::size_t(column)] == SQL_C_BINARY; }

  SQLHSTMT statement_;
  SQLSMALLINT columns_;
  std::vector<SQLLEN> valueBytes_;
  std::vector<SQLSMALLINT> cTypes_;  // SQL_C_CHAR, or SQL_C_BINARY for ReadAsBytes
  std::vector<std::size_t> columnStart_;  // where each column's values begin in values_
  SQLULEN blockRows_;
  SQLULEN previousRows_ = 1;
  SQLULEN fetched_ = 0;
  SQLULEN rows_ = 0;
  std::vector<char> values_;
  std::vector<SQLLEN> indicators_;
  std::vector<SQLUSMALLINT> status_;
};

// The driver's SQL_GETDATA_EXTENSIONS (0 when it does not answer).
SQLUINTEGER GetDataExtensions(SQLHDBC connection);

// Whether the driver reads a bound column of any row of a block with SQLGetData.
bool CanReadWholeInBlocks(SQLHDBC connection);

// Whether the statement's diagnostics say only that values were longer than their buffers
// ("String data, right truncated").
bool OnlyValuesCutAtTheirBuffers(SQLHSTMT statement);

// Reads the value of `column` (from 1) of the current row whole as `cType` (character or binary
// data), in pieces through `chunk`, into `value`; `isNull` tells NULL apart. Returns the last
// SQLGetData result.
SQLRETURN ReadWholeValue(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                         std::vector<char>& chunk, std::string& value, bool& isNull);
