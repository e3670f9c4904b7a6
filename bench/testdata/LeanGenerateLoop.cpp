// The lean anchor of the test-data benchmark: what a careful C programmer writes to fill a table
// with generated rows. One prepared INSERT with four bound parameters, autocommit off, per row a
// linear-congruential draw for each value (a key sequence, a six-digit name, a number with three
// decimals, a date of 2000 to 2020) written into the bound buffers, one commit at the end.
// Usage: LeanGenerateLoop DSN USER PASSWORD TABLE ROWS
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned state = 42;
int Draw() {
  state = state * 22695477u + 1u;
  return int((state >> 16) & 0x7FFF);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (SQL_SUCCEEDED(rc)) return;
  SQLCHAR sqlState[6] = {};
  SQLCHAR message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, sqlState, &native, message, sizeof message, &length);
  std::fprintf(stderr, "%s failed: %s %s\n", what, sqlState, message);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD TABLE ROWS\n", argv[0]);
    return 2;
  }
  const long rows = std::atol(argv[5]);
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  Check(SQLConnect(dbc, (SQLCHAR*)argv[1], SQL_NTS, (SQLCHAR*)argv[2], SQL_NTS, (SQLCHAR*)argv[3], SQL_NTS),
        SQL_HANDLE_DBC, dbc, "SQLConnect");
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  const std::string sql = std::string("insert into ") + argv[4] + " (id, name, amount, placed) values (?, ?, ?, ?)";
  Check(SQLPrepare(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt, "SQLPrepare");
  char id[24], name[48], amount[40];
  SQL_DATE_STRUCT placed{};
  SQLLEN text = SQL_NTS, fixed = 0;
  SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 10, 0, id, sizeof id, &text);
  SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, sizeof name, &text);
  SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DOUBLE, 15, 0, amount, sizeof amount, &text);
  SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &placed, 0, &fixed);
  for (long row = 1; row <= rows; ++row) {
    std::snprintf(id, sizeof id, "%ld", row);
    std::snprintf(name, sizeof name, "name %d%d%d%d%d%d", Draw() % 10, Draw() % 10, Draw() % 10,
                  Draw() % 10, Draw() % 10, Draw() % 10);
    std::snprintf(amount, sizeof amount, "%d.%03d", Draw() % 100000, Draw() % 1000);
    const int day = Draw() % 7305;
    placed.year = SQLSMALLINT(2000 + day / 366);
    placed.month = SQLUSMALLINT(1 + day % 12);
    placed.day = SQLUSMALLINT(1 + day % 28);
    Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "SQLExecute");
  }
  Check(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "SQLEndTran");
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return 0;
}
