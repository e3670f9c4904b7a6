// The driver's type list, read once at connect.
#include "Glob.h"
#include "Todbc.h"

#include <cstring>

namespace {

// One bound column of the SQLGetTypeInfo result: its ODBC column number, the C type to convert to,
// the field's offset inside TDBTypeInfo, and the buffer length for SQLBindCol.
struct TypeInfoColumn {
  SQLUSMALLINT number;
  SQLSMALLINT cType;
  std::size_t offset;
  SQLLEN size;
};

#define TYPE_INFO_FIELD(number, cType, field, size) \
  TypeInfoColumn { number, cType, offsetof(TDBTypeInfo, field), size }

// Numbers follow the standard SQLGetTypeInfo layout; columns 8, 10, 11 and 13 are not bound, so
// the driver's values for them are never read.
const TypeInfoColumn kColumns[] = {
    TYPE_INFO_FIELD(1, SQL_C_CHAR, TypeName, 63),
    TYPE_INFO_FIELD(2, SQL_C_SSHORT, DataType, 0),
    TYPE_INFO_FIELD(3, SQL_C_SLONG, ColumnSize, 0),
    TYPE_INFO_FIELD(4, SQL_C_CHAR, LiteralPrefix, 32),
    TYPE_INFO_FIELD(5, SQL_C_CHAR, LiteralSuffix, 32),
    TYPE_INFO_FIELD(6, SQL_C_CHAR, CreateParams, 64),
    TYPE_INFO_FIELD(7, SQL_C_SSHORT, Nullable, 0),
    TYPE_INFO_FIELD(9, SQL_C_SSHORT, Searchable, 0),
    TYPE_INFO_FIELD(12, SQL_C_SSHORT, AutoUniqueValue, 0),
    TYPE_INFO_FIELD(14, SQL_C_SSHORT, MinimumScale, 0),
    TYPE_INFO_FIELD(15, SQL_C_SSHORT, MaximumScale, 0),
};

#undef TYPE_INFO_FIELD

}  // namespace

void TDereviDB::FillTypeInfo() {
  if (!IsFunctionSupported(SQL_API_SQLGETTYPEINFO)) {
    WriteDebugLog("SQLGetTypeInfo function is not support by the driver.");
    return;
  }
  OdbcStatementHandle statement;
  SQLRETURN rc = statement.Allocate(hDbc);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_DBC, hDbc));
    return;
  }
  rc = SQLGetTypeInfo(statement, SQL_ALL_TYPES);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, statement));
    return;
  }
  // Every column is bound into one row record; a NULL leaves its field as cleared before the fetch.
  TDBTypeInfo row;
  // One indicator per column: in ODBC, a NULL value with no indicator fails the fetch instead of
  // reporting SQL_NULL_DATA.
  SQLLEN indicators[std::size(kColumns)] = {};
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    const TypeInfoColumn& column = kColumns[i];
    SQLBindCol(statement, column.number, column.cType,
               reinterpret_cast<char*>(&row) + column.offset, column.size, &indicators[i]);
  }
  for (;;) {
    // Assigning rather than declaring a new row keeps the bound addresses valid; without this
    // reset, a NULL column would keep the previous row's value.
    row = TDBTypeInfo{};
    rc = SQLFetch(statement);
    if (rc == SQL_ERROR) {
      WriteDebugLog(ReportError(rc, SQL_HANDLE_STMT, statement));
      break;
    }
    // SQL_NO_DATA after the last row ends the loop; SQL_SUCCESS_WITH_INFO counts as success and
    // its row is kept.
    if (!SQL_SUCCEEDED(rc)) break;
    TypeInfoList.push_back(row);
  }
  SQLCloseCursor(statement);
}
