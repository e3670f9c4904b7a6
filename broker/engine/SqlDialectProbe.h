#pragma once
// Asks an open connection how its server reads backslashes in quoted text and comments, once per connection,
// so that values are written into query texts the way that server reads them back.
#include "SqlZoneScanner.h"

#include <MorvelDatabase.h>

#include <QString>

#include <optional>

// PostgreSQL: standard_conforming_strings; MySQL and MariaDB: the session's sql_mode; any other
// server takes backslashes literally. No value (and the reason in errorText) when the server's
// setting cannot be read: guessing would corrupt or expose every value.
std::optional<SqlDialect> ReadSqlDialect(CMorvelDatabase& database, QString& errorText);
