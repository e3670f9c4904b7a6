#include "TextRowReader.h"

#include "TodbcExecute.h"

namespace {

constexpr std::size_t kBlockBufferBytes = 4 << 20;
constexpr SQLULEN kMaxRowsPerBlock = 1024;

}  // namespace

TTextRowReader::TTextRowReader(SQLHSTMT statement, SQLHDBC connection,
                               const std::vector<SQLLEN>& bufferBytes,
                               const std::vector<bool>& bytes, bool whole, bool buffersHoldValues,
                               SQLULEN driverFetchRows)
    : statement_(statement), whole_(whole), bytes_(bytes), textInBlocks_(bytes.size(), 0) {
  const SQLUINTEGER extensions = GetDataExtensions(connection);
  // Without SQLGetData on bound columns every value is read with SQLGetData alone.
  if ((extensions & SQL_GD_BOUND) == 0 || (extensions & SQL_GD_ANY_ORDER) == 0) return;
  // A long value is read whole on the fetch's own row: in blocks only where the driver reads any
  // row of a block, and where the sizes say that is seldom needed.
  const bool blocks = !whole || (buffersHoldValues && CanReadWholeInBlocks(connection));
  block_ = std::make_unique<TBlockFetch>(statement, bufferBytes, kBlockBufferBytes,
                                         blocks ? kMaxRowsPerBlock : 1, driverFetchRows);
  for (std::size_t c = 0; c < bytes_.size(); ++c) {
    if (bytes_[c]) block_->ReadAsBytes(SQLSMALLINT(c));
    textInBlocks_[c] = !bytes_[c];
  }
}

TTextRowReader::~TTextRowReader() {
  if (!block_) SQLFreeStmt(statement_, SQL_UNBIND);
}

SQLRETURN TTextRowReader::Bind() { return block_ ? block_->Bind() : SQL_SUCCESS; }

SQLRETURN TTextRowReader::Next() {
  if (!block_) {
    const SQLRETURN rc = SQLFetch(statement_);
    rows_ = SQL_SUCCEEDED(rc) ? 1 : 0;
    return rc;
  }
  const SQLRETURN rc = block_->Next();
  rows_ = block_->Rows();
  // A row the driver could not read ends the rows, as a fetch of that row alone fails.
  for (SQLULEN r = 0; r < rows_; ++r)
    if (block_->RowFailed(r)) {
      rows_ = r;
      return SQL_ERROR;
    }
  return rc;
}

bool TTextRowReader::ReadOtherValue(SQLULEN row, std::size_t column, std::string_view& value) {
  if (!ReadValue(row, column, value)) return false;
  // A view without data is NULL; bytes, even none, are a literal.
  if (bytes_[column] && value.data() != nullptr) {
    literal_ = HexLiteral(value);
    value = literal_;
  }
  return true;
}

bool TTextRowReader::ReadValue(SQLULEN row, std::size_t column, std::string_view& value) {
  if (!block_) return ReadWhole(column, value);
  const SQLSMALLINT c = SQLSMALLINT(column);
  value = block_->Value(row, c);
  if (!whole_ || !block_->IsCut(row, c)) return true;
  if (!block_->ReadWhole(row, c, chunk_, wholeValue_, problem_)) return false;
  value = wholeValue_;
  return true;
}

bool TTextRowReader::ReadWhole(std::size_t column, std::string_view& value) {
  bool isNull = false;
  if (!SQL_SUCCEEDED(ReadWholeValue(statement_, SQLUSMALLINT(column + 1),
                                    bytes_[column] ? SQL_C_BINARY : SQL_C_CHAR, chunk_, wholeValue_,
                                    isNull)))
    return false;
  value = isNull ? std::string_view() : std::string_view(wholeValue_);
  return true;
}
