#pragma once
// TBlockFetch: reads the rows of a statement's current result as text, a block of rows per driver
// call, into column buffers bound for the purpose; the one row reader of the batch output and the
// query thread. The statement's own row array size and bindings are put back when it goes, so a
// synchronous reader of the same handle afterwards reads one row per fetch.
//
// A block whose fetch fails still gives its leading rows that the driver read: the row status
// array is filled with SQL_ROW_NOROW before each fetch and read afterwards, since a driver may
// leave the fetched count at 0 after an error.
#include <sql.h>
#include <sqlext.h>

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
  // The value's text; empty for NULL.
  std::string_view Value(SQLULEN row, SQLSMALLINT column) const;

 private:
  std::size_t Slot(SQLULEN row, SQLSMALLINT column) const {
    return std::size_t(column) * blockRows_ + row;
  }

  SQLHSTMT statement_;
  SQLSMALLINT columns_;
  std::vector<SQLLEN> valueBytes_;
  std::vector<std::size_t> columnStart_;  // where each column's values begin in values_
  SQLULEN blockRows_;
  SQLULEN previousRows_ = 1;
  SQLULEN fetched_ = 0;
  SQLULEN rows_ = 0;
  std::vector<char> values_;
  std::vector<SQLLEN> indicators_;
  std::vector<SQLUSMALLINT> status_;
};
