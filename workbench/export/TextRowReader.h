#pragma once
// Reads the rows of an executed statement as text for the text export: every column bound as
// character data, one row per fetch (a block fetch that fails loses the rows of its block that
// the driver had already read). A value longer than its buffer is read again whole with
// SQLGetData when asked to, so no value is ever cut silently.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

class TTextRowReader {
 public:
  // `bufferBytes`: the buffer of each column (terminator included); `whole`: values longer than
  // their buffer are read whole.
  TTextRowReader(SQLHSTMT statement, SQLHDBC connection, const std::vector<SQLLEN>& bufferBytes,
                 bool whole);
  ~TTextRowReader();
  TTextRowReader(const TTextRowReader&) = delete;
  TTextRowReader& operator=(const TTextRowReader&) = delete;

  // SQL_ERROR when binding failed (the statement holds the diagnostics).
  SQLRETURN Bind();
  SQLRETURN Fetch() { return SQLFetch(statement_); }
  // The value of `column` (from 0) in the current row; empty for NULL. Fails (false) only when
  // reading a value whole failed.
  bool Value(std::size_t column, std::string_view& value);

 private:
  bool ReadWhole(std::size_t column);

  SQLHSTMT statement_;
  bool bound_ = true;  // the driver reads bound columns again with SQLGetData
  bool whole_;
  std::vector<SQLLEN> widths_;
  std::vector<std::vector<char>> values_;
  std::vector<SQLLEN> indicators_;
  std::string wholeValue_;
  std::vector<char> chunk_;
};

// The driver's SQL_GETDATA_EXTENSIONS (0 when it does not answer).
SQLUINTEGER GetDataExtensions(SQLHDBC connection);

// Reads the value of `column` (from 1) of the current row whole as `cType` (character or binary
// data), in pieces through `chunk`, into `value`; `isNull` tells NULL apart. Returns the last
// SQLGetData result.
SQLRETURN ReadWholeValue(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                         std::vector<char>& chunk, std::string& value, bool& isNull);
