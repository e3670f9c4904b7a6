#include "BlockFetch.h"

#include "FetchBlockRows.h"
#include "Glob.h"

#include <algorithm>
#include <cstring>
#include <string>

TBlockFetch::TBlockFetch(SQLHSTMT statement, const std::vector<SQLLEN>& valueBytes,
                         std::size_t budgetBytes, SQLULEN maxRows, SQLULEN driverFetchRows)
    : statement_(statement), columns_(SQLSMALLINT(valueBytes.size())), valueBytes_(valueBytes) {
  std::size_t rowBytes = 1;
  for (SQLLEN bytes : valueBytes_) rowBytes += std::size_t(bytes);
  blockRows_ = FetchBlockRows(
      std::clamp<SQLULEN>(budgetBytes / rowBytes, 1, std::max<SQLULEN>(maxRows, 1)),
      driverFetchRows);
  SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &previousRows_, 0, nullptr);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows_), 0);
  // A driver that gives a smaller array fills the first slots of each column.
  SQLULEN granted = blockRows_;
  if (SQL_SUCCEEDED(SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr)) &&
      granted >= 1 && granted < blockRows_)
    blockRows_ = granted;
  std::size_t total = 0;
  for (SQLLEN bytes : valueBytes_) {
    columnStart_.push_back(total);
    total += blockRows_ * std::size_t(bytes);
  }
  values_.resize(total);
  indicators_.resize(std::size_t(columns_) * blockRows_);
  status_.resize(blockRows_);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0);
}

TBlockFetch::~TBlockFetch() {
  SQLFreeStmt(statement_, SQL_UNBIND);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE,
                 reinterpret_cast<SQLPOINTER>(previousRows_ ? previousRows_ : 1), 0);
}

SQLRETURN TBlockFetch::Bind() {
  for (SQLSMALLINT c = 0; c < columns_; ++c) {
    SQLRETURN rc = SQLBindCol(statement_, SQLUSMALLINT(c + 1), SQL_C_CHAR,
                              &values_[columnStart_[std::size_t(c)]], valueBytes_[std::size_t(c)],
                              &indicators_[Slot(0, c)]);
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN TBlockFetch::Next() {
  std::fill(status_.begin(), status_.end(), SQLUSMALLINT(SQL_ROW_NOROW));
  fetched_ = 0;
  rows_ = 0;
  const SQLRETURN rc = SQLFetch(statement_);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    rows_ = std::min(fetched_, blockRows_);
  } else if (rc == SQL_ERROR) {
    while (rows_ < blockRows_ &&
           (status_[rows_] == SQL_ROW_SUCCESS || status_[rows_] == SQL_ROW_SUCCESS_WITH_INFO))
      ++rows_;
  }
  return rc;
}

std::string_view TBlockFetch::Value(SQLULEN row, SQLSMALLINT column) const {
  const std::size_t slot = Slot(row, column);
  const SQLLEN indicator = indicators_[slot];
  if (indicator == SQL_NULL_DATA) return {};
  const SQLLEN bytes = valueBytes_[std::size_t(column)];
  const char* value = &values_[columnStart_[std::size_t(column)] + row * std::size_t(bytes)];
  if (indicator != SQL_NO_TOTAL && indicator >= 0 && indicator < bytes)
    return {value, std::size_t(indicator)};
  // Cut to the buffer less its terminator (the MariaDB driver fills the whole buffer, the others
  // end it with a NUL), and a character split by the cut is dropped.
  const std::string_view cut(value, strnlen(value, std::size_t(std::max<SQLLEN>(bytes - 1, 0))));
  return cut.substr(0, DropIncompleteTail(std::string(cut)).size());
}
