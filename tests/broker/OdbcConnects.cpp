#include "OdbcConnects.h"

#include "OdbcTestEnv.h"

#include <sql.h>
#include <sqlext.h>

bool OdbcConnects(const QString& connectionString, QString* diagnostic) {
  testenv::installOdbcIni();
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  QByteArray text = connectionString.toUtf8();
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
  bool connected = SQL_SUCCEEDED(rc);
  if (!connected && diagnostic) {
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, message, sizeof message, &length);
    *diagnostic = QString::fromUtf8(reinterpret_cast<char*>(state)) + ": " + QString::fromUtf8(reinterpret_cast<char*>(message));
  }
  if (connected) SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return connected;
}
