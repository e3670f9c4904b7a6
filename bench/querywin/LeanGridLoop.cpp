/*
 * Reads a statement's result through plain ODBC into LeanGridValues, which the bench compares with
 * the grid. RunLeanGridLoop connects and runs the statement through ExecuteWithNulMark. LeanReader
 * then chooses between blocks of rows and one row per fetch, binds a char buffer per column and
 * fetches until no data is left or a marked row comes. A value too long for its buffer is
 * completed with SQLGetData, and that column's buffer is bound again larger after the block.
 * Digest later walks the pages in order and hashes each value with its NULL flag through
 * GridValuesDigest.
 */
#include "LeanGridLoop.h"

#include "LeanNulMark.h"
#include "LeanOdbc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A grid cell holds up to 32,767 bytes; no value of the bench's data is longer.
constexpr SQLLEN kLimitBytes = 32768;
// Where rows come one a fetch, buffers start this small and grow to twice the longest value seen:
// a driver may fill a whole buffer whatever the value's length.
constexpr SQLLEN kFirstRowBytes = 512;
// With blocks, one fetch's rows share about 4 MiB of buffers: 4 << 20 is 4,194,304 bytes, divided
// by the bytes of one row.
constexpr std::size_t kBlockBudgetBytes = 4 << 20;
constexpr SQLULEN kMaxBlockRows = 1000;
// Pages hold at least 1 MiB (1 << 20); a longer value gets a page of its own size.
constexpr std::size_t kPageBytes = 1 << 20;

// One bound column: `bytes` is one row's buffer including its terminating NUL, and `values` holds
// blockRows_ such buffers back to back, row r's at r * bytes.
struct Column {
  SQLLEN bytes = 0;
  std::vector<char> values;
  std::vector<SQLLEN> indicators;
};

// UseBlocksIf must run before Read, since Read sizes the buffers and the row array from blocks_;
// Take then moves the values out.
class LeanReader {
 public:
  LeanReader(SQLHSTMT statement, const TLeanNulMark& mark) : statement_(statement), mark_(mark) {}

  void Read() {
    // Only the shown columns are bound; when the statement is marked, the mark is the column after
    // them.
    const SQLSMALLINT count = mark_.Shown;
    columns_.resize(std::size_t(count));
    std::vector<std::string> names;
    std::size_t rowBytes = 0;
    for (SQLSMALLINT c = 0; c < count; ++c) {
      char name[256] = {};
      SQLSMALLINT length = 0;
      SQLColAttribute(statement_, SQLUSMALLINT(c + 1), SQL_DESC_NAME, name, sizeof name, &length, nullptr);
      names.emplace_back(name);
      SQLLEN display = 0;
      SQLColAttribute(statement_, SQLUSMALLINT(c + 1), SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
      // Four bytes a character: UTF-8.
      SQLLEN bytes = display > 0 ? std::min(display * 4 + 1, kLimitBytes) : kLimitBytes;
      // Without blocks a buffer starts at 512 bytes and grows; for example, a display size of 2000
      // gives 8001 bytes with blocks but 512 without.
      if (!blocks_) bytes = std::min(bytes, kFirstRowBytes);
      columns_[std::size_t(c)].bytes = bytes;
      rowBytes += std::size_t(bytes);
    }
    // For example, one column of 8001 bytes gives 4,194,304 / 8001 = 524 rows a block; the clamp
    // keeps this between 1 and 1000.
    blockRows_ = blocks_ ? std::clamp<SQLULEN>(kBlockBudgetBytes / std::max<std::size_t>(rowBytes, 1), 1, kMaxBlockRows) : 1;
    CheckOdbc(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows_), 0),
          SQL_HANDLE_STMT, statement_, "SQLSetStmtAttr");
    // The driver writes the number of rows each fetch brought into fetched_.
    SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
    for (SQLSMALLINT c = 0; c < count; ++c) Bind(c);
    std::vector<char> marks(mark_.Marked ? blockRows_ * kNulMarkBytes : 0);
    std::vector<SQLLEN> markIndicators(marks.empty() ? 0 : blockRows_);
    if (mark_.Marked)
      CheckOdbc(SQLBindCol(statement_, SQLUSMALLINT(count + 1), SQL_C_CHAR, marks.data(), kNulMarkBytes,
                           markIndicators.data()),
                SQL_HANDLE_STMT, statement_, "SQLBindCol");
    std::vector<SQLLEN> wanted(columns_.size());
    // The loop ends on SQL_NO_DATA or once a marked row has set the refusal; a failing fetch ends
    // the bench through CheckOdbc.
    while (values_.refusal.empty()) {
      const SQLRETURN rc = SQLFetch(statement_);
      if (rc == SQL_NO_DATA) break;
      CheckOdbc(rc, SQL_HANDLE_STMT, statement_, "SQLFetch");
      // `wanted` collects, per column, the largest buffer a cut value of this block asked for.
      std::fill(wanted.begin(), wanted.end(), 0);
      for (SQLULEN r = 0; r < fetched_; ++r) {
        // A mark that is not NULL stops the read before this row, with its number from 1; the
        // block's later rows are not kept.
        if (mark_.Marked && markIndicators[r] != SQL_NULL_DATA) {
          values_.refusal = NulTextRowRefusal(values_.rows + 1, &marks[r * kNulMarkBytes], names);
          break;
        }
        for (SQLSMALLINT c = 0; c < count; ++c) Keep(r, c, wanted[std::size_t(c)]);
        ++values_.rows;
      }
      // Buffers are bound again only after the whole block is read, so they stay in place while
      // its rows are kept; the next fetch uses the larger buffer.
      for (SQLSMALLINT c = 0; c < count; ++c)
        if (wanted[std::size_t(c)] > columns_[std::size_t(c)].bytes) {
          columns_[std::size_t(c)].bytes = wanted[std::size_t(c)];
          Bind(c);
        }
    }
    SQLFreeStmt(statement_, SQL_UNBIND);
  }

  // Whether the driver reads a bound column of any row of a block with SQLGetData.
  void UseBlocksIf(SQLHDBC connection) {
    SQLUINTEGER extensions = 0;
    SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    // All three are needed: getting data from any row of a block, from a bound column, and in any
    // column order. If any one is missing, blocks_ stays false.
    constexpr SQLUINTEGER kNeeded = SQL_GD_BLOCK | SQL_GD_BOUND | SQL_GD_ANY_ORDER;
    blocks_ = (extensions & kNeeded) == kNeeded;
  }

  LeanGridValues Take() { return std::move(values_); }

 private:
  // Resizes the column's buffer to blockRows_ rows of `bytes` each and binds it again, since the
  // resize may move the vector's data.
  void Bind(SQLSMALLINT c) {
    Column& column = columns_[std::size_t(c)];
    column.values.resize(blockRows_ * std::size_t(column.bytes));
    column.indicators.resize(blockRows_);
    CheckOdbc(SQLBindCol(statement_, SQLUSMALLINT(c + 1), SQL_C_CHAR, column.values.data(), column.bytes,
                     column.indicators.data()),
          SQL_HANDLE_STMT, statement_, "SQLBindCol");
  }

  // An indicator at or above the buffer size means the value was cut, as the buffer's last byte
  // holds the NUL. For example, a 2000-byte value in a 512-byte buffer is read on and asks for
  // min(32768, 4001) = 4001 bytes; SQL_NO_TOTAL asks for 32768.
  void Keep(SQLULEN r, SQLSMALLINT c, SQLLEN& wanted) {
    const Column& column = columns_[std::size_t(c)];
    const SQLLEN indicator = column.indicators[r];
    if (indicator == SQL_NULL_DATA) {
      values_.Add({}, true);
    } else if (indicator == SQL_NO_TOTAL || indicator >= column.bytes) {
      ReadOn(r, c);
      values_.Add(whole_, false);
      wanted = std::max(wanted, std::min(kLimitBytes, indicator == SQL_NO_TOTAL ? kLimitBytes : indicator * 2 + 1));
    } else {
      // A value that fit is taken straight from its row's slot, `indicator` bytes long.
      values_.Add({&column.values[r * std::size_t(column.bytes)], std::size_t(indicator)}, false);
    }
  }

  // The whole value of a cut one, from its start.
  void ReadOn(SQLULEN r, SQLSMALLINT c) {
    // Within a block the cursor must be set on row r before SQLGetData reads it; with one row a
    // fetch it already is.
    if (blockRows_ > 1)
      CheckOdbc(SQLSetPos(statement_, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
            statement_, "SQLSetPos");
    chunk_.resize(std::size_t(kLimitBytes));
    whole_.clear();
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN rc = SQLGetData(statement_, SQLUSMALLINT(c + 1), SQL_C_CHAR, chunk_.data(), kLimitBytes, &indicator);
      if (rc == SQL_NO_DATA) return;
      CheckOdbc(rc, SQL_HANDLE_STMT, statement_, "SQLGetData");
      // A cut chunk holds kLimitBytes - 1 value bytes before its NUL; the loop goes on until a
      // chunk fits or SQL_NO_DATA comes.
      const bool cut = indicator == SQL_NO_TOTAL || indicator >= kLimitBytes;
      whole_.append(chunk_.data(), cut ? std::size_t(kLimitBytes - 1) : std::size_t(indicator));
      if (!cut) return;
    }
  }

  SQLHSTMT statement_;
  TLeanNulMark mark_;
  bool blocks_ = false;
  SQLULEN blockRows_ = 1;
  SQLULEN fetched_ = 0;
  std::vector<Column> columns_;
  std::vector<char> chunk_;
  std::string whole_;
  LeanGridValues values_;
};

}  // namespace

// The length comes first as eight bytes, with UINT64_MAX for NULL. This way NULL differs from the
// empty text, and "ab","c" differs from "a","bc".
void GridValuesDigest::Add(std::string_view value, bool null) {
  const std::uint64_t bytes = null ? UINT64_MAX : value.size();
  hash_.addData(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof bytes));
  hash_.addData(QByteArrayView(value.data(), qsizetype(value.size())));
}

void LeanGridValues::Add(std::string_view value, bool null) {
  // A new page starts when the value does not fit in the reserved room, so append never
  // reallocates a page; firstOfPage records the number of the page's first value.
  if (pages.empty() || pages.back().capacity() - pages.back().size() < value.size()) {
    firstOfPage.push_back(ends.size());
    pages.emplace_back().reserve(std::max(kPageBytes, value.size()));
  }
  pages.back().append(value);
  bytes += value.size();
  // `ends` is an offset within the current page; a value starts at the previous end, or at 0 for a
  // page's first value.
  ends.push_back(std::uint32_t(pages.back().size()));
  nulls.push_back(null);
}

QByteArray LeanGridValues::Digest() const {
  GridValuesDigest digest;
  std::size_t page = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    // The first value always opens a page, so `page` is at least 1 before pages[page - 1] is read;
    // an empty result hashes nothing.
    if (page < firstOfPage.size() && firstOfPage[page] == i) {
      start = 0;
      ++page;
    }
    digest.Add(std::string_view(pages[page - 1]).substr(start, ends[i] - start), nulls[i]);
    start = ends[i];
  }
  return digest.Result();
}

LeanGridValues RunLeanGridLoop(const std::string& dsn, const std::string& user, const std::string& password,
                            const std::string& select) {
  SQLHENV environment = NewOdbcEnvironment();
  SQLHDBC connection = ConnectOdbc(environment, dsn.c_str(), user.c_str(), password.c_str());
  SQLHSTMT statement = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  // ExecuteWithNulMark runs the statement first; UseBlocksIf then fixes the mode before Read
  // binds.
  LeanReader reader(statement, ExecuteWithNulMark(connection, statement, select));
  reader.UseBlocksIf(connection);
  reader.Read();
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return reader.Take();
}
