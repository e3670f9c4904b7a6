#pragma once
// A private ODBC configuration for one test process: odbcinst.ini and odbc.ini in a temporary
// folder, named by ODBCSYSINI and ODBCINI, so tests never touch the machine's data sources.
#include <string>

namespace testenv {

// Driver names registered in the private odbcinst.ini.
inline constexpr const char* kSqliteDriver = "SQLite3";
inline constexpr const char* kPgDriver = "PostgreSQL";
inline constexpr const char* kMariaDriver = "MariaDB Unicode";

// Idempotent; every other function calls it first. Call it before the first ODBC call.
void installOdbcIni();
// The process's temporary folder (removed when the process ends).
const std::string& tempDir();
// A path in the temporary folder that no other call returned, ending in `suffix`.
std::string newTempPath(const std::string& suffix);
// Adds or replaces a data source section in the private odbc.ini.
// `extra`: further "Key=Value" lines (StepAPI=1 reads rows one by one as they are fetched).
void addSqliteDsn(const std::string& dsn, const std::string& dbPath, const std::string& extra = "");
// `extra` is appended as further "Key=Value" lines (one per line).
void addPgDsn(const std::string& dsn, const std::string& database, const std::string& extra = "");
void addMariaDsn(const std::string& dsn, const std::string& database, const std::string& extra = "");
// A DSN-less connection string for a SQLite file.
std::string sqliteConnectionString(const std::string& dbPath);

}  // namespace testenv
