/*
 * Reads a table's declared text sizes and time fraction digits from information_schema.columns
 * over the connection's ODBC handle. DefaultSchema picks the SQL expression that stands for an
 * ownerless table's schema, and DeclaredSizes splices it into the query and binds owner and table
 * name as parameters. It then fills two maps keyed by column name with each row's non-NULL sizes,
 * which ReadSize reads one column at a time. A failure before or during the query returns what was
 * collected so far, which is empty when nothing was fetched.
 */
#include "DeclaredSizes.h"

#include "Glob.h"
#include "SqlScan.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>

namespace {

// The schema of a table named without an owner: the first of the search path, MariaDB's database.
const char* DefaultSchema(const std::string& dbmsName) {
  // The returned text is SQL spliced into the query, not a value; nullptr for any other server
  // makes DeclaredSizes return empty maps without querying.
  if (dbmsName == "PostgreSQL") return "current_schema()";
  if (SqlDialectOf(dbmsName) == TSqlDialect::MySql) return "DATABASE()";
  return nullptr;
}

// A size column of the current row; none for NULL.
std::optional<std::int64_t> ReadSize(SQLHSTMT statement, SQLUSMALLINT column) {
  std::int64_t size = 0;
  SQLLEN indicator = 0;
  // A buffer length of 0 is enough for the fixed-size SQL_C_SBIGINT; a failed read and a NULL both
  // give nullopt, so that column gets no entry.
  if (!SQL_SUCCEEDED(SQLGetData(statement, column, SQL_C_SBIGINT, &size, 0, &indicator)) || indicator == SQL_NULL_DATA)
    return std::nullopt;
  return size;
}

}  // namespace

TDeclaredSizes DeclaredSizes(TDereviDB& db, const TObjectName& table) {
  TDeclaredSizes sizes;
  const char* schema = DefaultSchema(db.GetDBMSName());
  if (!schema) return sizes;
  const std::string sql =
      std::string("SELECT column_name, character_maximum_length, datetime_precision FROM information_schema.columns "
                  "WHERE table_schema = COALESCE(NULLIF(?, ''), ") +
      schema + ") AND table_name = ?";
  OdbcStatementHandle statement;
  if (!SQL_SUCCEEDED(statement.Allocate(db.hDbc))) return sizes;
  std::string owner = table.Owner, name = table.Name;
  // The lengths also serve as indicators, so the driver reads exactly size() bytes and needs no
  // terminator; the column size is at least 1 so an empty owner still binds.
  SQLLEN ownerLength = SQLLEN(owner.size()), nameLength = SQLLEN(name.size());
  SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(owner.size(), 1), 0,
                   owner.data(), ownerLength, &ownerLength);
  SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(name.size(), 1), 0,
                   name.data(), nameLength, &nameLength);
  const SQLRETURN rc = SQLExecDirect(statement, SqlText(sql), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    // The server alone then judges a value; only the log says why none is measured.
    const bool quiet = db.Quiet;
    // Quiet is raised around ReportError so the error only reaches the debug log, then restored to
    // its earlier value.
    db.Quiet = true;
    WriteDebugLog(db.ReportError(rc, SQL_HANDLE_STMT, statement));
    db.Quiet = quiet;
    return sizes;
  }
  while (SQL_SUCCEEDED(SQLFetch(statement))) {
    char column[512] = {};
    SQLLEN columnLength = 0;
    // A name whose read fails, that is NULL (negative length) or that fills the 512-byte buffer
    // and may be cut is skipped rather than stored under a wrong name.
    if (!SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, column, sizeof column, &columnLength)) ||
        columnLength < 0 || columnLength >= SQLLEN(sizeof column))
      continue;
    const std::string columnName(column, std::size_t(columnLength));
    // The two sizes are stored independently: a row whose size column is NULL adds nothing to that
    // map, and a repeated name overwrites the earlier entry.
    if (const std::optional<std::int64_t> characters = ReadSize(statement, 2)) sizes.Characters[columnName] = *characters;
    if (const std::optional<std::int64_t> digits = ReadSize(statement, 3)) sizes.FractionDigits[columnName] = *digits;
  }
  return sizes;
}
