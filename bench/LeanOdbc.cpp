/*
 * Shared ODBC plumbing for the lean loops: it makes an ODBC 3 environment, connects, exits with
 * the driver's first diagnostic on any failed call, and trims a byte count so it does not split a
 * UTF-8 character.
 */
#include "LeanOdbc.h"

#include <cstdio>
#include <cstdlib>

void CheckOdbc(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (SQL_SUCCEEDED(rc)) return;
  SQLCHAR state[6] = {};
  SQLCHAR message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  // Only the first diagnostic record is reported.
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  std::fprintf(stderr, "%s failed: %s %s\n", what, state, message);
  std::exit(1);
}

SQLHENV NewOdbcEnvironment() {
  SQLHENV environment = SQL_NULL_HENV;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return environment;
}

SQLHDBC ConnectOdbc(SQLHENV environment, const char* dsn, const char* user, const char* password) {
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  // An empty user or password is none, so the driver takes the data source's own, as the tools do.
  auto text = [](const char* value) {
    return *value ? reinterpret_cast<SQLCHAR*>(const_cast<char*>(value)) : nullptr;
  };
  CheckOdbc(SQLConnect(connection, text(dsn), SQL_NTS, text(user), SQL_NTS, text(password), SQL_NTS),
            SQL_HANDLE_DBC, connection, "SQLConnect");
  return connection;
}

std::size_t WholeCharacters(const char* text, std::size_t bytes) {
  const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  // Walks back past continuation bytes to the lead byte of the last character. If every byte is a
  // continuation byte, the count is returned unchanged.
  std::size_t lead = bytes;
  while (lead > 0 && isContinuation(text[lead - 1])) --lead;
  if (lead == 0) return bytes;
  const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
  const std::size_t expected = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  // With 'a','b',0xE2,0x82 and bytes 4, lead is 3 and expected is 3, but only 2 bytes of the
  // character are present, so 2 is returned.
  return bytes - (lead - 1) < expected ? lead - 1 : bytes;
}
