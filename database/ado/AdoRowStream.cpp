#include "AdoRowStream.h"

#include <sqlext.h>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ODBC");

constexpr SQLLEN kWidestBoundValue = 1024;

SQLSMALLINT CellCType(const FieldInfo& field) { return VarTypeFor(field.type) == vtBytes ? SQL_C_BINARY : SQL_C_CHAR; }

// Reads a character or binary value of any length (the rest of it after what a bound buffer
// already took); false when it is NULL.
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

// Blocks of rows need a driver that reads unbound and bound columns of any row of a block.
bool ReadsBlocks(SQLHDBC connection) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) return false;
  const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND;
  return (extensions & needed) == needed;
}

SQLLEN DisplaySize(SQLHSTMT statement, SQLUSMALLINT column) {
  SQLLEN value = 0;
  if (!SQL_SUCCEEDED(SQLColAttribute(statement, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &value))) return 0;
  return value;
}

}  // namespace

RowStream::RowStream(OdbcHandle statement, SQLHDBC connection, const std::vector<FieldInfo>& fields)
    : statement_(std::move(statement)), blocks_(ReadsBlocks(connection)), columns_(fields.size()) {
  if (!blocks_) return;
  BindBlockColumns(fields);
  CheckOdbc(SQLSetStmtAttr(statement_.Get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerBlock), 0),
            statement_, kSource);
  CheckOdbc(SQLSetStmtAttr(statement_.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), statement_, kSource);
}

void RowStream::BindBlockColumns(const std::vector<FieldInfo>& fields) {
  for (SQLUSMALLINT i = 0; i < fields.size(); ++i) {
    const FieldInfo& field = fields[i];
    if (IsLongType(field.type) || CellCType(field) != SQL_C_CHAR) continue;
    // Characters of UTF-8 take up to four bytes; a value that outgrows its buffer anyway is
    // read again whole.
    SQLLEN display = DisplaySize(statement_.Get(), static_cast<SQLUSMALLINT>(i + 1));
    if (display <= 0 || display * 4 + 1 > kWidestBoundValue) continue;
    BoundColumn& column = columns_[i];
    column.bound = true;
    column.width = display * 4 + 1;
    column.values.resize(static_cast<size_t>(column.width) * kRowsPerBlock);
    column.indicators.resize(kRowsPerBlock);
    CheckOdbc(SQLBindCol(statement_.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, column.values.data(),
                         column.width, column.indicators.data()),
              statement_, kSource);
  }
}

bool RowStream::Fetch() {
  if (CheckOdbc(SQLFetch(statement_.Get()), statement_, kSource, true) == SQL_NO_DATA) return false;
  if (!blocks_) fetched_ = 1;
  return true;
}

size_t RowStream::ReadBlock(RowStore& store) {
  size_t added = 0;
  while (!ended_ && added < kRowsPerBlock) {
    if (!Fetch()) {
      ended_ = true;
      // The statement's locks and cursor go now, not when the reader lets go of the stream.
      statement_.Reset();
      break;
    }
    for (SQLULEN row = 0; row < fetched_; ++row) AppendFetchedRow(row, store);
    added += fetched_;
  }
  return added;
}

void RowStream::AppendFetchedRow(SQLULEN row, RowStore& store) {
  const std::vector<FieldInfo>& fields = store.Fields();
  bool positioned = !blocks_;
  for (SQLUSMALLINT i = 0; i < fields.size(); ++i) {
    const BoundColumn& column = columns_[i];
    SQLLEN indicator = column.bound ? column.indicators[row] : 0;
    bool complete = column.bound && indicator != SQL_NO_TOTAL && indicator < column.width;
    if (column.bound && indicator == SQL_NULL_DATA) {
      store.AppendNullCell();
    } else if (complete) {
      store.AppendCell(std::string_view(&column.values[row * column.width], static_cast<size_t>(indicator)));
    } else {
      if (!positioned) {
        CheckOdbc(SQLSetPos(statement_.Get(), static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                  statement_, kSource);
        positioned = true;
      }
      ReadCell(static_cast<SQLUSMALLINT>(i + 1), fields[i], store);
    }
  }
  store.EndRow();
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
