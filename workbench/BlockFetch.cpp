/*
 * Reads ODBC results in blocks with column-wise binding: the constructor sizes the block and
 * points the driver at the fetched count and row status, Allocate lays one run of buffers per
 * column inside values_, Bind binds them, and Next fetches each block. The calls go: construct,
 * ReadAsBytes for byte columns, Bind, then Next repeatedly; Resize reallocates and rebinds between
 * fetches. A value longer than its buffer is read again whole through ReadWholeValue after
 * SQLSetPos puts the cursor on its row. The destructor unbinds and gives back the handle's row
 * array size.
 */
#include "BlockFetch.h"

#include "FetchBlockRows.h"
#include "Glob.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Used only when the caller's chunk is too small to hold a character piece and its terminator.
constexpr std::size_t kChunkBytes = 65536;

}  // namespace

SQLUINTEGER GetDataExtensions(SQLHDBC connection) {
  SQLUINTEGER extensions = 0;
  // A driver that fails to answer counts as having no extensions, so CanReadWholeInBlocks says
  // false.
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions,
                                sizeof extensions, nullptr)))
    return 0;
  return extensions;
}

bool CanReadWholeInBlocks(SQLHDBC connection) {
  constexpr SQLUINTEGER kNeeded = SQL_GD_BLOCK | SQL_GD_BOUND | SQL_GD_ANY_ORDER;
  return (GetDataExtensions(connection) & kNeeded) == kNeeded;
}

bool OnlyValuesCutAtTheirBuffers(SQLHSTMT statement) {
  // Walks records from 1 until SQL_NO_DATA: true only when at least one record exists and each one
  // has SQLSTATE 01004.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, statement, record, state, &native, nullptr, 0, &length);
    if (rc == SQL_NO_DATA) return record > 1;
    if (!SQL_SUCCEEDED(rc) || std::string_view(reinterpret_cast<const char*>(state)) != "01004")
      return false;
  }
}

SQLRETURN ReadWholeValue(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                         std::vector<char>& chunk, std::string& value, bool& isNull) {
  value.clear();
  isNull = false;
  // A larger chunk from the caller is kept and reused across values.
  if (chunk.size() < 2) chunk.resize(kChunkBytes);
  // Character pieces end in a terminator.
  const std::size_t room = chunk.size() - (cType == SQL_C_CHAR ? 1 : 0);
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(statement, column, cType, chunk.data(),
                                    SQLLEN(chunk.size()), &indicator);
    // No more data: every piece has been taken, and value holds the whole value.
    if (rc == SQL_NO_DATA) return SQL_SUCCESS;
    if (!SQL_SUCCEEDED(rc)) return rc;
    if (indicator == SQL_NULL_DATA) {
      isNull = true;
      return rc;
    }
    // The indicator counts the bytes still left; at 150000 character bytes, pieces of 65535 and
    // 65535 are cut, then 18930 fits and ends the loop.
    const bool cut = indicator == SQL_NO_TOTAL || indicator > SQLLEN(room);
    value.append(chunk.data(), cut ? room : std::size_t(indicator));
    if (!cut) return rc;
  }
}

TBlockFetch::TBlockFetch(SQLHSTMT statement, const std::vector<SQLLEN>& valueBytes,
                         std::size_t budgetBytes, SQLULEN maxRows, SQLULEN driverFetchRows)
    : statement_(statement), columns_(SQLSMALLINT(valueBytes.size())), valueBytes_(valueBytes),
      cTypes_(valueBytes.size(), SQL_C_CHAR) {
  // Starting at 1 keeps the division from reaching zero; with buffers of 256 and 1024 bytes,
  // rowBytes is 1281 and a 1 MiB budget gives 818 rows before clamping.
  std::size_t rowBytes = 1;
  for (SQLLEN bytes : valueBytes_) rowBytes += std::size_t(bytes);
  blockRows_ = FetchBlockRows(
      std::clamp<SQLULEN>(budgetBytes / rowBytes, 1, std::max<SQLULEN>(maxRows, 1)),
      driverFetchRows);
  // Kept so the destructor can give the handle back its own array size.
  SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &previousRows_, 0, nullptr);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows_), 0);
  // A driver that gives a smaller array fills the first slots of each column.
  SQLULEN granted = blockRows_;
  // Only a smaller count that the driver reports is taken; a failed read or larger answer keeps
  // the asked size.
  if (SQL_SUCCEEDED(SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr)) &&
      granted >= 1 && granted < blockRows_)
    blockRows_ = granted;
  // Buffers are laid out only after blockRows_ is final, so they match the array the driver fills.
  Allocate();
  status_.resize(blockRows_);
  // The driver writes into fetched_ and status_ from here on; status_ is never resized again, so
  // its address stays valid.
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0);
}

TBlockFetch::~TBlockFetch() {
  // Unbinding first and clearing the pointers stops the driver from writing into this object after
  // it is gone.
  SQLFreeStmt(statement_, SQL_UNBIND);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE,
                 reinterpret_cast<SQLPOINTER>(previousRows_ ? previousRows_ : 1), 0);
}

void TBlockFetch::Allocate() {
  std::size_t total = 0;
  columnStart_.clear();
  for (SQLLEN bytes : valueBytes_) {
    // For 3 rows with buffers of 10 and 20 bytes, the columns start at 0 and 30 and the total is
    // 90.
    columnStart_.push_back(total);
    total += blockRows_ * std::size_t(bytes);
  }
  values_.assign(total, '\0');
  indicators_.resize(std::size_t(columns_) * blockRows_);
}

SQLRETURN TBlockFetch::Resize(SQLSMALLINT column, SQLLEN bytes) {
  // Allocate rebuilds every column's buffers, so values of the block already fetched are lost.
  valueBytes_[std::size_t(column)] = bytes;
  Allocate();
  return Bind();
}

SQLRETURN TBlockFetch::Bind() {
  for (SQLSMALLINT c = 0; c < columns_; ++c) {
    // Each column is bound at its first row's buffer and indicator; the driver steps through the
    // rest by the buffer length.
    SQLRETURN rc = SQLBindCol(statement_, SQLUSMALLINT(c + 1), cTypes_[std::size_t(c)],
                              &values_[columnStart_[std::size_t(c)]], valueBytes_[std::size_t(c)],
                              &indicators_[Slot(0, c)]);
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN TBlockFetch::Next() {
  // Prefilling with no-row lets an error still show how many leading rows succeeded.
  std::fill(status_.begin(), status_.end(), SQLUSMALLINT(SQL_ROW_NOROW));
  fetched_ = 0;
  rows_ = 0;
  const SQLRETURN rc = SQLFetch(statement_);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    // The minimum keeps rows_ within the arrays even if the driver reports more.
    rows_ = std::min(fetched_, blockRows_);
  } else if (rc == SQL_ERROR) {
    // Stops at the first row whose status is not a success.
    while (rows_ < blockRows_ &&
           (status_[rows_] == SQL_ROW_SUCCESS || status_[rows_] == SQL_ROW_SUCCESS_WITH_INFO))
      ++rows_;
  }
  return rc;
}

std::string_view TBlockFetch::CutValue(SQLULEN row, SQLSMALLINT column) const {
  const SQLLEN bytes = valueBytes_[std::size_t(column)];
  const char* value = Buffer(row, column);
  if (IsBytes(column)) return {value, std::size_t(bytes)};
  // Cut to the buffer less its terminator (the MariaDB driver fills the whole buffer, the others
  // end it with a NUL), and a character split by the cut is dropped.
  const std::string_view cut(value, strnlen(value, std::size_t(std::max<SQLLEN>(bytes - 1, 0))));
  return cut.substr(0, DropIncompleteTail(std::string(cut)).size());
}

bool TBlockFetch::ReadWhole(SQLULEN row, SQLSMALLINT column, std::vector<char>& chunk,
                            std::string& value, std::string& problem) {
  problem.clear();
  // Taken first: a driver may update the bound indicator as it hands out the pieces.
  const SQLLEN indicator = indicators_[Slot(row, column)];
  const std::string start(Value(row, column));
  // With one-row blocks the cursor is already on the row; SQLSetPos counts rows from 1.
  if (blockRows_ > 1 &&
      !SQL_SUCCEEDED(SQLSetPos(statement_, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
    return false;
  bool isNull = false;
  if (!SQL_SUCCEEDED(ReadWholeValue(statement_, SQLUSMALLINT(column + 1), cTypes_[std::size_t(column)],
                                    chunk, value, isNull)))
    return false;
  // A driver that reads another row than the one positioned on would put a wrong value in place.
  if (!isNull && (indicator == SQL_NO_TOTAL || SQLLEN(value.size()) == indicator) && value.starts_with(start))
    return true;
  problem = "The driver read another value than the row's own when asked for the rest of a long value.";
  return false;
}
