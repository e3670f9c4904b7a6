#include "TextRowReader.h"

#include "TodbcExecute.h"


namespace {

constexpr SQLULEN kRowsPerBlock = 1024;
constexpr std::size_t kChunkBytes = 65536;

}  // namespace

SQLUINTEGER GetDataExtensions(SQLHDBC connection) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions,
                                sizeof extensions, nullptr)))
    return 0;
  return extensions;
}

SQLRETURN ReadWholeValue(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                         std::vector<char>& chunk, std::string& value, bool& isNull) {
  value.clear();
  isNull = false;
  if (chunk.size() < 2) chunk.resize(kChunkBytes);
  // Character pieces end in a terminator.
  const std::size_t room = chunk.size() - (cType == SQL_C_CHAR ? 1 : 0);
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(statement, column, cType, chunk.data(),
                                    SQLLEN(chunk.size()), &indicator);
    if (rc == SQL_NO_DATA) return SQL_SUCCESS;
    if (!SQL_SUCCEEDED(rc)) return rc;
    if (indicator == SQL_NULL_DATA) {
      isNull = true;
      return rc;
    }
    const bool cut = indicator == SQL_NO_TOTAL || indicator > SQLLEN(room);
    value.append(chunk.data(), cut ? room : std::size_t(indicator));
    if (!cut) return rc;
  }
}

TTextRowReader::TTextRowReader(SQLHSTMT statement, SQLHDBC connection,
                               const std::vector<SQLLEN>& bufferBytes, bool whole)
    : statement_(statement), whole_(whole), widths_(bufferBytes) {
  const SQLUINTEGER extensions = GetDataExtensions(connection);
  bound_ = (extensions & SQL_GD_BOUND) != 0 && (extensions & SQL_GD_ANY_ORDER) != 0;
  if (bound_ && (extensions & SQL_GD_BLOCK) != 0) rowsPerBlock_ = kRowsPerBlock;
}

TTextRowReader::~TTextRowReader() {
  SQLFreeStmt(statement_, SQL_UNBIND);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
}

SQLRETURN TTextRowReader::Bind() {
  // Without SQLGetData on bound columns every value is read with SQLGetData alone.
  if (!bound_) return SQL_SUCCESS;
  SQLRETURN rc = SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE,
                                reinterpret_cast<SQLPOINTER>(rowsPerBlock_), 0);
  if (!SQL_SUCCEEDED(rc)) return rc;
  rc = SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
  if (!SQL_SUCCEEDED(rc)) return rc;
  values_.resize(widths_.size());
  indicators_.resize(widths_.size());
  for (std::size_t c = 0; c < widths_.size(); ++c) {
    values_[c].assign(std::size_t(widths_[c]) * rowsPerBlock_, '\0');
    indicators_[c].assign(rowsPerBlock_, 0);
    rc = SQLBindCol(statement_, SQLUSMALLINT(c + 1), SQL_C_CHAR, values_[c].data(), widths_[c],
                    indicators_[c].data());
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN TTextRowReader::Fetch() {
  fetched_ = 0;
  const SQLRETURN rc = SQLFetch(statement_);
  if (SQL_SUCCEEDED(rc) && (!bound_ || rowsPerBlock_ == 1)) fetched_ = 1;
  return rc;
}

bool TTextRowReader::Value(SQLULEN row, std::size_t column, std::string_view& value) {
  if (!bound_) return ReadWhole(row, column) && (value = wholeValue_, true);
  const SQLLEN width = widths_[column];
  const SQLLEN indicator = indicators_[column][row];
  const char* text = values_[column].data() + std::size_t(width) * row;
  if (indicator == SQL_NULL_DATA) {
    value = {};
    return true;
  }
  const bool cut = indicator == SQL_NO_TOTAL || indicator >= width;
  if (!cut) {
    value = std::string_view(text, std::size_t(indicator));
    return true;
  }
  if (!whole_) {
    wholeValue_ = BufferText(text, width, indicator);
    value = wholeValue_;
    return true;
  }
  if (!ReadWhole(row, column)) return false;
  value = wholeValue_;
  return true;
}

bool TTextRowReader::ReadWhole(SQLULEN row, std::size_t column) {
  if (rowsPerBlock_ > 1) {
    lastRead_ = SQLSetPos(statement_, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
    if (!SQL_SUCCEEDED(lastRead_)) return false;
  }
  bool isNull = false;
  lastRead_ = ReadWholeValue(statement_, SQLUSMALLINT(column + 1), SQL_C_CHAR, chunk_,
                             wholeValue_, isNull);
  return SQL_SUCCEEDED(lastRead_);
}
