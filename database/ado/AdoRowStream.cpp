#include "AdoRowStream.h"

#include "AdoSqlText.h"
#include "FetchBlockRows.h"

#include <sqlext.h>

#include <algorithm>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ODBC");

constexpr SQLLEN kWidestBoundValue = 1024;

SQLSMALLINT CellCType(const FieldInfo& field) { return VarTypeFor(field.type) == vtBytes ? SQL_C_BINARY : SQL_C_CHAR; }

// Reads a character or binary value of any length; false when it is NULL.
bool ReadAllData(const OdbcHandle& statement, SQLUSMALLINT column, SQLSMALLINT cType, std::string& data) {
  char buffer[8192];
  const SQLLEN room = cType == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = CheckOdbc(SQLGetData(statement.Get(), column, cType, buffer, sizeof buffer, &indicator), statement,
                             kSource, true);
    if (rc == SQL_NO_DATA) return true;
    if (indicator == SQL_NULL_DATA) return false;
    bool complete = indicator != SQL_NO_TOTAL && indicator <= room;
    data.append(buffer, static_cast<size_t>(complete ? indicator : room));
    if (complete) return true;
  }
}

// The MySQL-family driver claims block reads, but SQLGetData after SQLSetPos still reads the
// block's first row.
bool IgnoresPositionForGetData(SQLHDBC connection) {
  char name[64] = {0};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) return true;
  return IsMySqlFamily(QString::fromUtf8(name));
}

// Blocks of rows need a driver that reads unbound and bound columns of any row of a block.
bool ReadsBlocks(SQLHDBC connection) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) return false;
  const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND;
  return (extensions & needed) == needed && !IgnoresPositionForGetData(connection);
}

// A static cursor that fetches a row by its number, and reads a bound value with SQLGetData.
bool ScrollsToRows(SQLHDBC connection) {
  SQLUINTEGER extensions = 0, staticCursor = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)) ||
      !SQL_SUCCEEDED(SQLGetInfo(connection, SQL_STATIC_CURSOR_ATTRIBUTES1, &staticCursor, sizeof staticCursor, nullptr))) {
    return false;
  }
  const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
  return (extensions & needed) == needed && (staticCursor & SQL_CA1_ABSOLUTE) != 0;
}

SQLLEN DisplaySize(SQLHSTMT statement, SQLUSMALLINT column) {
  SQLLEN value = 0;
  if (!SQL_SUCCEEDED(SQLColAttribute(statement, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &value))) return 0;
  return value;
}

}  // namespace

bool RowStream::WantsScrollableCursor(SQLHDBC connection) { return !ReadsBlocks(connection) && ScrollsToRows(connection); }

RowStream::Reread RowStream::RereadFor(SQLHDBC connection, const OdbcHandle& statement) {
  if (ReadsBlocks(connection)) return Reread::Positioned;
  SQLULEN cursor = SQL_CURSOR_FORWARD_ONLY;
  if (!SQL_SUCCEEDED(SQLGetStmtAttr(statement.Get(), SQL_ATTR_CURSOR_TYPE, &cursor, 0, nullptr))) return Reread::RowAtATime;
  return cursor == SQL_CURSOR_FORWARD_ONLY || !ScrollsToRows(connection) ? Reread::RowAtATime : Reread::Scrolled;
}

RowStream::RowStream(OdbcHandle statement, SQLHDBC connection, const std::vector<FieldInfo>& fields,
                     SQLULEN driverFetchRows)
    : statement_(std::move(statement)),
      rowsPerFetch_(FetchBlockRows(kRowsPerBlock, driverFetchRows)),
      reread_(RereadFor(connection, statement_)),
      columns_(fields.size()) {
  if (reread_ == Reread::RowAtATime) return;
  BindBlockColumns(fields);
  SetRowsPerFetch(rowsPerFetch_);
  CheckOdbc(SQLSetStmtAttr(statement_.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), statement_, kSource);
}

void RowStream::BindBlockColumns(const std::vector<FieldInfo>& fields) {
  for (SQLUSMALLINT i = 0; i < fields.size(); ++i) {
    const FieldInfo& field = fields[i];
    // Characters of UTF-8 take up to four bytes; a value that outgrows its buffer anyway is
    // read again whole.
    SQLLEN display = DisplaySize(statement_.Get(), static_cast<SQLUSMALLINT>(i + 1));
    bool sized = !IsLongType(field.type) && CellCType(field) == SQL_C_CHAR && display > 0 &&
                 display * 4 + 1 <= kWidestBoundValue;
    if (sized) {
      BindColumn(i, SQL_C_CHAR, display * 4 + 1);
    } else if (reread_ == Reread::Scrolled) {
      // Every column takes part in a block: most long values are short, the others are
      // fetched again.
      BindColumn(i, CellCType(field), kWidestBoundValue);
    }
  }
}

void RowStream::BindColumn(SQLUSMALLINT index, SQLSMALLINT cType, SQLLEN width) {
  BoundColumn& column = columns_[index];
  column.bound = true;
  column.cType = cType;
  column.width = width;
  column.values.resize(static_cast<size_t>(width) * rowsPerFetch_);
  column.indicators.resize(rowsPerFetch_);
  CheckOdbc(SQLBindCol(statement_.Get(), static_cast<SQLUSMALLINT>(index + 1), cType, column.values.data(), width,
                       column.indicators.data()),
            statement_, kSource);
}

void RowStream::SetRowsPerFetch(SQLULEN rows) {
  CheckOdbc(SQLSetStmtAttr(statement_.Get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0), statement_,
            kSource);
}

bool RowStream::Fetch() {
  SQLRETURN rc;
  blockStart_ += static_cast<SQLLEN>(fetched_);
  nextRow_ = 0;
  if (reread_ == Reread::Scrolled && movedAway_) {
    // A value fetched again left the cursor on its row and one row per fetch. Only then is the
    // block found by its number: some drivers walk their rows from the first to find it.
    SetRowsPerFetch(rowsPerFetch_);
    rc = SQLFetchScroll(statement_.Get(), SQL_FETCH_ABSOLUTE, blockStart_);
    movedAway_ = false;
  } else {
    rc = SQLFetch(statement_.Get());
  }
  if (CheckOdbc(rc, statement_, kSource, true) == SQL_NO_DATA) return false;
  if (reread_ == Reread::RowAtATime) fetched_ = 1;
  return true;
}

size_t RowStream::ReadBlock(RowStore& store) {
  size_t added = 0;
  while (!ended_ && added < kRowsPerBlock) {
    if (nextRow_ == fetched_ && !Fetch()) {
      ended_ = true;
      // The statement's locks and cursor go now, not when the reader lets go of the stream.
      statement_.Reset();
      break;
    }
    // A fetch that outgrows the block leaves its last rows for the next block.
    const SQLULEN end = std::min<SQLULEN>(fetched_, nextRow_ + (kRowsPerBlock - added));
    for (; nextRow_ < end; ++nextRow_, ++added) AppendFetchedRow(nextRow_, store);
  }
  return added;
}

bool RowStream::IsWhole(const BoundColumn& column, SQLLEN indicator) const {
  const SQLLEN room = column.cType == SQL_C_CHAR ? column.width - 1 : column.width;
  return indicator != SQL_NO_TOTAL && indicator <= room;
}

void RowStream::AppendFetchedRow(SQLULEN row, RowStore& store) {
  const std::vector<FieldInfo>& fields = store.Fields();
  bool positioned = reread_ == Reread::RowAtATime;
  for (SQLUSMALLINT i = 0; i < fields.size(); ++i) {
    const BoundColumn& column = columns_[i];
    SQLLEN indicator = column.bound ? column.indicators[row] : 0;
    if (column.bound && indicator == SQL_NULL_DATA) {
      store.AppendNullCell();
    } else if (column.bound && IsWhole(column, indicator)) {
      store.AppendCell(std::string_view(&column.values[row * column.width], static_cast<size_t>(indicator)));
    } else {
      if (!positioned) {
        PositionOn(row);
        positioned = true;
      }
      ReadCell(static_cast<SQLUSMALLINT>(i + 1), fields[i], store);
    }
  }
  store.EndRow();
}

void RowStream::PositionOn(SQLULEN row) {
  if (reread_ == Reread::Positioned) {
    CheckOdbc(SQLSetPos(statement_.Get(), static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
              statement_, kSource);
    return;
  }
  // The row fetched alone lands in the buffers' first row, which holds this row or one already
  // appended; the block's later rows stay as they are.
  const SQLULEN fetched = fetched_;
  movedAway_ = true;
  SetRowsPerFetch(1);
  CheckOdbc(SQLFetchScroll(statement_.Get(), SQL_FETCH_ABSOLUTE, blockStart_ + static_cast<SQLLEN>(row)), statement_,
            kSource);
  fetched_ = fetched;
}

void RowStream::ReadCell(SQLUSMALLINT column, const FieldInfo& field, RowStore& store) {
  scratch_.clear();
  if (ReadAllData(statement_, column, CellCType(field), scratch_)) {
    store.AppendCell(scratch_);
  } else {
    store.AppendNullCell();
  }
}

}  // namespace ado
