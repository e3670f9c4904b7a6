// The lean anchor of the transfer benchmark: a prepared SELECT on one connection, a prepared
// INSERT on another, each result column bound with its natural C type and the same buffer bound
// as the INSERT's parameter, one INSERT per fetched row in autocommit (the transfer's commit
// pattern). Usage: LeanTransferLoop SRC_DSN SRC_USER SRC_PASSWORD DST_DSN DST_USER DST_PASSWORD
//                                   SELECT INSERT
#include "LeanOdbc.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

SQLSMALLINT CType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_INTEGER: return SQL_C_LONG;
    case SQL_SMALLINT: return SQL_C_SHORT;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_DATE:
    case SQL_TYPE_DATE: return SQL_C_DATE;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return SQL_C_TIMESTAMP;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return SQL_C_BINARY;
    default: return SQL_C_CHAR;
  }
}

// A long value's buffer holds the longest one a benchmark moves (1 MB of bytes, 100,000
// characters of up to 4 bytes); a longer one ends the loop, and so does any value cut.
constexpr SQLULEN kLongValueBytes = 4 << 20;

bool IsLongType(SQLSMALLINT sqlType) {
  return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

SQLULEN BufferBytes(SQLSMALLINT sqlType, SQLSMALLINT cType, SQLULEN size) {
  if (IsLongType(sqlType)) return kLongValueBytes;
  if (cType == SQL_C_CHAR) return size * 4 + 1;
  return cType == SQL_C_BINARY ? size + 1 : 32;
}

// A time read as text goes to the server as text: the driver's own time conversion refuses
// fraction digits.
SQLSMALLINT ParameterType(SQLSMALLINT sqlType, SQLSMALLINT cType) {
  return cType == SQL_C_CHAR && (sqlType == SQL_TIME || sqlType == SQL_TYPE_TIME) ? SQL_VARCHAR : sqlType;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s SRC_DSN SRC_USER SRC_PASSWORD DST_DSN DST_USER DST_PASSWORD SELECT INSERT\n", argv[0]);
    return 2;
  }
  SQLHENV env = NewOdbcEnvironment();
  SQLHDBC source = ConnectOdbc(env, argv[1], argv[2], argv[3]);
  SQLHDBC target = ConnectOdbc(env, argv[4], argv[5], argv[6]);
  SQLHSTMT select = SQL_NULL_HSTMT, insert = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, source, &select);
  SQLAllocHandle(SQL_HANDLE_STMT, target, &insert);
  CheckOdbc(SQLPrepare(select, (SQLCHAR*)argv[7], SQL_NTS), SQL_HANDLE_STMT, select, "SQLPrepare");
  CheckOdbc(SQLPrepare(insert, (SQLCHAR*)argv[8], SQL_NTS), SQL_HANDLE_STMT, insert, "SQLPrepare");
  SQLSMALLINT columns = 0;
  SQLNumResultCols(select, &columns);
  std::vector<std::vector<char>> values(columns);
  std::vector<SQLLEN> indicators(columns);
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    SQLCHAR name[128];
    SQLSMALLINT nameLength = 0, sqlType = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(select, c + 1, name, sizeof name, &nameLength, &sqlType, &size, &decimals, &nullable);
    const SQLSMALLINT cType = CType(sqlType);
    values[c].resize(BufferBytes(sqlType, cType, size));
    CheckOdbc(SQLBindCol(select, c + 1, cType, values[c].data(), SQLLEN(values[c].size()), &indicators[c]),
          SQL_HANDLE_STMT, select, "SQLBindCol");
    CheckOdbc(SQLBindParameter(insert, c + 1, SQL_PARAM_INPUT, cType, ParameterType(sqlType, cType), size, decimals,
                           values[c].data(), SQLLEN(values[c].size()), &indicators[c]),
          SQL_HANDLE_STMT, insert, "SQLBindParameter");
  }
  CheckOdbc(SQLExecute(select), SQL_HANDLE_STMT, select, "SQLExecute");
  long rows = 0;
  for (;;) {
    SQLRETURN rc = SQLFetch(select);
    if (rc == SQL_NO_DATA) break;
    CheckOdbc(rc, SQL_HANDLE_STMT, select, "SQLFetch");
    for (SQLSMALLINT c = 0; c < columns; ++c)
      if (indicators[c] == SQL_NO_TOTAL || indicators[c] >= SQLLEN(values[c].size())) {
        std::fprintf(stderr, "row %ld, column %d: the value is longer than its buffer\n", rows + 1, c + 1);
        return 1;
      }
    CheckOdbc(SQLExecute(insert), SQL_HANDLE_STMT, insert, "SQLExecute (insert)");
    ++rows;
  }
  std::printf("%ld rows\n", rows);
  SQLFreeHandle(SQL_HANDLE_STMT, insert);
  SQLFreeHandle(SQL_HANDLE_STMT, select);
  SQLDisconnect(target);
  SQLDisconnect(source);
  return 0;
}
