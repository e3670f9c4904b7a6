/*
 * Reads each character column's declared size for one table from information_schema.columns.
 * DefaultSchema gives the SQL expression for an ownerless table's schema. DeclaredTextSizes
 * splices it into a query that binds owner and table name and keeps only rows with a non-NULL
 * character_maximum_length, then maps each column name to its size. A failure before or during the
 * query returns what was gathered, which is empty when nothing was fetched.
 */
#include "DeclaredTextSizes.h"

#include "Glob.h"
#include "SqlScan.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace {

// The schema of a table named without an owner: the first of the search path, MariaDB's database.
const char* DefaultSchema(const std::string& dbmsName) {
  // nullptr for any other server makes DeclaredTextSizes return an empty map without querying.
  if (dbmsName == "PostgreSQL") return "current_schema()";
  if (SqlDialectOf(dbmsName) == TSqlDialect::MySql) return "DATABASE()";
  return nullptr;
}

}  // namespace

std::map<std::string, std::int64_t> DeclaredTextSizes(TDereviDB& db, const TObjectName& table) {
  std::map<std::string, std::int64_t> sizes;
  const char* schema = DefaultSchema(db.GetDBMSName());
  if (!schema) return sizes;
  const std::string sql = std::string("SELECT column_name, character_maximum_length FROM information_schema.columns "
                                      "WHERE table_schema = COALESCE(NULLIF(?, ''), ") +
                          schema + ") AND table_name = ? AND character_maximum_length IS NOT NULL";
  OdbcStatementHandle statement;
  if (!SQL_SUCCEEDED(statement.Allocate(db.hDbc))) return sizes;
  std::string owner = table.Owner, name = table.Name;
  // The lengths also serve as indicators, so no terminator is needed; the column size is at least
  // 1 so an empty owner still binds and falls back to the default schema.
  SQLLEN ownerLength = SQLLEN(owner.size()), nameLength = SQLLEN(name.size());
  SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(owner.size(), 1), 0,
                   owner.data(), ownerLength, &ownerLength);
  SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(name.size(), 1), 0,
                   name.data(), nameLength, &nameLength);
  const SQLRETURN rc = SQLExecDirect(statement, SqlText(sql), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    // The server still refuses a text longer than its column; only the log says why none is measured.
    const bool quiet = db.Quiet;
    // Quiet is raised so ReportError only writes to the debug log, then restored.
    db.Quiet = true;
    WriteDebugLog(db.ReportError(rc, SQL_HANDLE_STMT, statement));
    db.Quiet = quiet;
    return sizes;
  }
  while (SQL_SUCCEEDED(SQLFetch(statement))) {
    char column[512] = {};
    SQLLEN columnLength = 0, sizeIndicator = 0;
    std::int64_t size = 0;
    // Both reads must succeed, the name must fit in 512 bytes with room to spare, and the size
    // must be non-NULL; otherwise the row is skipped without a message, and a repeated name
    // overwrites the earlier size.
    if (SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, column, sizeof column, &columnLength)) &&
        SQL_SUCCEEDED(SQLGetData(statement, 2, SQL_C_SBIGINT, &size, 0, &sizeIndicator)) &&
        columnLength >= 0 && columnLength < SQLLEN(sizeof column) && sizeIndicator != SQL_NULL_DATA)
      sizes[std::string(column, std::size_t(columnLength))] = size;
  }
  return sizes;
}
