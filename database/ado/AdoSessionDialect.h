#pragma once
// How the server of a connection reads an SQL text at this moment: backslashes in literals,
// double quotes and comments (session settings a statement may change, so asked each time).
#include "SqlZoneScanner.h"

namespace ado {

class Connection;

// PostgreSQL: standard_conforming_strings; MySQL and MariaDB: the session's sql_mode; any other
// server takes backslashes literally. Throws ComError when the setting cannot be read: a guess
// would misread where a literal ends.
SqlDialect SessionDialect(Connection& connection);

}  // namespace ado
