#pragma once
// The rows of an executed statement, read a block at a time as the caller asks for them. The
// statement stays open between blocks, so a caller that walks a large result forward holds one
// block of it, not the whole result.
#include "AdoRowStore.h"
#include "OdbcHandle.h"

#include <sql.h>

#include <string>
#include <vector>

namespace ado {

class RowStream {
 public:
  // Rows a block holds at most. The driver is asked for rows in fetches of about this many,
  // fitted to its own fetch size (FetchBlockRows).
  static constexpr size_t kRowsPerBlock = 256;

  // A driver that cannot read unbound values of a block's rows still fetches blocks when the
  // statement has a scrollable cursor: a value that outgrew its buffer is then fetched again
  // alone. Asked before the statement is executed.
  static bool WantsScrollableCursor(SQLHDBC connection);

  // Takes over `statement`, executed and with a result of `fields`; `driverFetchRows`: the
  // connection's DriverFetchRows.
  RowStream(OdbcHandle statement, SQLHDBC connection, const std::vector<FieldInfo>& fields, SQLULEN driverFetchRows);
  // The fetch buffers are bound by address.
  RowStream(const RowStream&) = delete;
  RowStream& operator=(const RowStream&) = delete;

  // Appends the next rows to `store` (of the same fields) until it took a block of them or the
  // result ended; returns how many. Throws ComError when the driver fails.
  size_t ReadBlock(RowStore& store);
  bool Ended() const { return ended_; }

 private:
  // How a value of a block's row that is not whole in a buffer is read.
  enum class Reread {
    RowAtATime,  // no blocks: every fetch is one row, read on with SQLGetData
    Positioned,  // the driver reads any row of a block once positioned on it
    Scrolled,    // the row is fetched again alone through the scrollable cursor
  };

  // A column fetched into a buffer for a whole block of rows; with Positioned, long and binary
  // columns stay unbound and are read row by row.
  struct BoundColumn {
    bool bound = false;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;
    std::vector<char> values;
    std::vector<SQLLEN> indicators;
  };

  static Reread RereadFor(SQLHDBC connection, const OdbcHandle& statement);
  void BindBlockColumns(const std::vector<FieldInfo>& fields);
  void BindColumn(SQLUSMALLINT index, SQLSMALLINT cType, SQLLEN width);
  // One fetch of the driver: false at the end of the result.
  bool Fetch();
  void SetRowsPerFetch(SQLULEN rows);
  void AppendFetchedRow(SQLULEN row, RowStore& store);
  bool IsWhole(const BoundColumn& column, SQLLEN indicator) const;
  void PositionOn(SQLULEN row);
  void ReadCell(SQLUSMALLINT column, const FieldInfo& field, RowStore& store);

  OdbcHandle statement_;
  SQLULEN rowsPerFetch_;
  Reread reread_ = Reread::RowAtATime;
  std::vector<BoundColumn> columns_;
  SQLULEN fetched_ = 0;
  SQLULEN nextRow_ = 0;  // the first row of the fetch not yet appended
  SQLLEN blockStart_ = 1;  // the result's row number of the fetch's first row
  bool movedAway_ = false;  // a row fetched again alone left the cursor off the block
  std::string scratch_;
  bool ended_ = false;
};

}  // namespace ado
