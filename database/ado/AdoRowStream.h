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
  // Rows a block holds at most.
  static constexpr size_t kRowsPerBlock = 256;

  // Takes over `statement`, executed and with a result of `fields`.
  RowStream(OdbcHandle statement, SQLHDBC connection, const std::vector<FieldInfo>& fields);
  // The fetch buffers are bound by address.
  RowStream(const RowStream&) = delete;
  RowStream& operator=(const RowStream&) = delete;

  // Appends the next rows to `store` (of the same fields) until it took a block of them or the
  // result ended; returns how many. Throws ComError when the driver fails.
  size_t ReadBlock(RowStore& store);
  bool Ended() const { return ended_; }

 private:
  // A column fetched into a buffer for a whole block of rows; long and binary columns stay
  // unbound and are read row by row.
  struct BoundColumn {
    bool bound = false;
    SQLLEN width = 0;
    std::vector<char> values;
    std::vector<SQLLEN> indicators;
  };

  void BindBlockColumns(const std::vector<FieldInfo>& fields);
  // One fetch of the driver: false at the end of the result.
  bool Fetch();
  void AppendFetchedRow(SQLULEN row, RowStore& store);
  void ReadCell(SQLUSMALLINT column, const FieldInfo& field, RowStore& store);

  OdbcHandle statement_;
  bool blocks_ = false;  // the driver fetches a block of rows per call
  std::vector<BoundColumn> columns_;
  SQLULEN fetched_ = 0;
  std::string scratch_;
  bool ended_ = false;
};

}  // namespace ado
