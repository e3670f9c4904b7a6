#pragma once
// Reads the rows of an executed statement as text for the text export: every column bound as
// character data, rows fetched in blocks where no value is lost that way, else a row per fetch.
// A value longer than its buffer is read again whole with SQLGetData when asked to, so no value
// is ever cut silently. A block whose fetch fails gives its rows before the failing one first.
// Columns of bytes are read as bytes and given as hexadecimal literals (X'00FF'), whatever a
// driver's character form of them is.
#include "BlockFetch.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TTextRowReader {
 public:
  // `bufferBytes`: the buffer of each column (terminator included); `bytes`: the columns read as
  // bytes; `whole`: values longer than their buffer are read whole; `buffersHoldValues`: the
  // driver's sizes say no value is longer than its buffer (blocks then, where the driver can read
  // a longer one whole all the same).
  TTextRowReader(SQLHSTMT statement, SQLHDBC connection, const std::vector<SQLLEN>& bufferBytes,
                 const std::vector<bool>& bytes, bool whole, bool buffersHoldValues,
                 SQLULEN driverFetchRows);
  ~TTextRowReader();
  TTextRowReader(const TTextRowReader&) = delete;
  TTextRowReader& operator=(const TTextRowReader&) = delete;

  // SQL_ERROR when binding failed (the statement holds the diagnostics).
  SQLRETURN Bind();
  // Fetches the next rows: SQL_SUCCESS or SQL_SUCCESS_WITH_INFO with Rows() rows, SQL_NO_DATA at
  // the end, SQL_ERROR when the fetch failed or reached a row the driver could not read, Rows()
  // then the rows before it. The statement's diagnostics are this fetch's until Value reads.
  SQLRETURN Next();
  SQLULEN Rows() const { return rows_; }
  // The value of `column` (from 0) in `row` of the rows fetched; empty for NULL. Fails (false)
  // only when reading a value whole failed: Problem() says why, or else the statement.
  bool Value(SQLULEN row, std::size_t column, std::string_view& value) {
    // Inline for the common value, text that fits its buffer: it is asked for every value.
    if (textInBlocks_[column] && block_->FittingText(row, SQLSMALLINT(column), value)) return true;
    return ReadOtherValue(row, column, value);
  }
  const std::string& Problem() const { return problem_; }
  // Whether the value of `column` in `row` had more bytes than its buffer and was not read whole.
  bool IsCut(SQLULEN row, std::size_t column) const {
    return block_ && !whole_ && block_->IsCut(row, SQLSMALLINT(column));
  }

 private:
  // Value for the rest: cut values, values read whole, bytes.
  bool ReadOtherValue(SQLULEN row, std::size_t column, std::string_view& value);
  // The value's text or bytes; a view without data for NULL.
  bool ReadValue(SQLULEN row, std::size_t column, std::string_view& value);
  bool ReadWhole(std::size_t column, std::string_view& value);

  SQLHSTMT statement_;
  bool whole_;
  std::unique_ptr<TBlockFetch> block_;  // none where the driver reads bound columns no second time
  SQLULEN rows_ = 0;
  std::vector<bool> bytes_;
  std::vector<char> textInBlocks_;  // per column: read as text into the block's buffers
  std::string wholeValue_;
  std::string literal_;
  std::string problem_;
  std::vector<char> chunk_;
};
