#include "TextRowReader.h"

#include "TodbcExecute.h"

namespace {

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
}

TTextRowReader::~TTextRowReader() { SQLFreeStmt(statement_, SQL_UNBIND); }

SQLRETURN TTextRowReader::Bind() {
  // Without SQLGetData on bound columns every value is read with SQLGetData alone.
  if (!bound_) return SQL_SUCCESS;
  values_.resize(widths_.size());
  indicators_.assign(widths_.size(), 0);
  for (std::size_t c = 0; c < widths_.size(); ++c) {
    values_[c].assign(std::size_t(widths_[c]), '\0');
    const SQLRETURN rc = SQLBindCol(statement_, SQLUSMALLINT(c + 1), SQL_C_CHAR,
                                    values_[c].data(), widths_[c], &indicators_[c]);
    if (!SQL_SUCCEEDED(rc)) return rc;
  }
  return SQL_SUCCESS;
}

bool TTextRowReader::Value(std::size_t column, std::string_view& value) {
  if (!bound_) {
    if (!ReadWhole(column)) return false;
    value = wholeValue_;
    return true;
  }
  const SQLLEN width = widths_[column];
  const SQLLEN indicator = indicators_[column];
  const char* text = values_[column].data();
  if (indicator == SQL_NULL_DATA) {
    value = {};
    return true;
  }
  if (indicator != SQL_NO_TOTAL && indicator < width) {
    value = std::string_view(text, std::size_t(indicator));
    return true;
  }
  if (whole_) {
    if (!ReadWhole(column)) return false;
  } else {
    wholeValue_ = BufferText(text, width, indicator);
  }
  value = wholeValue_;
  return true;
}

bool TTextRowReader::ReadWhole(std::size_t column) {
  bool isNull = false;
  return SQL_SUCCEEDED(ReadWholeValue(statement_, SQLUSMALLINT(column + 1), SQL_C_CHAR, chunk_,
                                      wholeValue_, isNull));
}
