#pragma once
// What every lean loop of the benchmarks does around its reading: connect, end the loop with the
// driver's message when a call fails, and cut a text at a whole character.
#include <sql.h>
#include <sqlext.h>

#include <cstddef>

// Ends the process (exit 1) with the handle's first diagnostic unless `rc` succeeded.
void CheckOdbc(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what);

// A new ODBC 3 environment.
SQLHENV NewOdbcEnvironment();

// A connection to the data source `dsn`; ends the process when connecting fails. An empty user or
// password is left to the data source.
SQLHDBC ConnectOdbc(SQLHENV environment, const char* dsn, const char* user, const char* password);

// The bytes of `text`'s first `bytes` that end before a UTF-8 character the cut at `bytes` split.
std::size_t WholeCharacters(const char* text, std::size_t bytes);
