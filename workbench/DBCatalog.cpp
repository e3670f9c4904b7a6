/*
 * Helpers that the catalog reads share. They map the driver's codes to texts and C types, build
 * catalog search patterns, and build the names and the browse statement that are shown or run for
 * a table.
 */
#include "DBCatalog.h"

#include "Glob.h"
#include "ado/AdoSqlText.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace {

// Servers whose SELECT takes a LIMIT clause and whose drivers read a result whole at execution
// whatever the statement's maximum-rows attribute says (or, on SQLite, are not given it), as
// SQL_DBMS_NAME names them. (The MySQL-family driver honours
// the attribute by adding a LIMIT of its own, which a second one would break.)
constexpr const char* kLimitServers[] = {"SQLite", "PostgreSQL"};

}  // namespace

std::string TableTypeList(int typeFilter) {
  switch (typeFilter) {
    case 0: return "'TABLE'";
    case 1: return "'VIEW'";
    case 2: return "'TABLE','SYSTEM TABLE'";
    case 3: return "'SYSTEM TABLE'";
    case 4: return "'TABLE','VIEW'";
    default: return "";
  }
}

// An example with escape "\": "a_b%" gives "a\_b\%", and "\" gives "\\". A longer escape is
// matched where it starts, and its characters are then copied one by one.
std::string EscapeSearchPattern(const std::string& name, const std::string& escape) {
  if (escape.empty()) return name;
  std::string pattern;
  pattern.reserve(name.size() * 2);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // compare stops at the end of the name, so a partial escape near the end does not match.
    if (name[i] == '_' || name[i] == '%' || name.compare(i, escape.size(), escape) == 0) {
      pattern += escape;
    }
    pattern += name[i];
  }
  return pattern;
}

// Numeric, decimal and bigint columns are bound as character text, like the text types.
std::int16_t CTypeForSQLType(std::int16_t sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_VARCHAR:
    case SQL_BIGINT:
    case SQL_LONGVARCHAR:
    // Unicode drivers describe text as wide; read as char it arrives in the connection's UTF-8.
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return SQL_C_CHAR;
    case SQL_INTEGER: return SQL_C_LONG;
    case SQL_SMALLINT: return SQL_C_SHORT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_DATE: return SQL_C_DATE;
    case SQL_TIME: return SQL_C_TIME;
    case SQL_TIMESTAMP: return SQL_C_TIMESTAMP;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_TINYINT: return SQL_C_TINYINT;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return SQL_C_BINARY;
    default: return SQL_C_DEFAULT;
  }
}

// Trimming only decides whether the owner is blank; a non-blank owner is joined as it was given.
std::string QualifiedObjectName(const std::string& owner, const std::string& name) {
  if (TrimText(owner).empty()) return name;
  return owner + "." + name;
}

std::string QualifiedObjectName(const TObjectName& table) { return QualifiedObjectName(table.Owner, table.Name); }

std::string QuotedTableName(const std::string& owner, const std::string& name,
                            const std::string& quote) {
  // The owner and the quote are trimmed but the name is not, so blanks inside or around a name
  // survive in the quoted form.
  return ado::QualifiedName(QString::fromStdString(TrimText(owner)), QString::fromStdString(name),
                            QString::fromStdString(TrimText(quote)))
      .toStdString();
}

std::string BrowseStatement(const std::string& owner, const std::string& name, const std::string& quote,
                            const std::string& dbmsName, int maxRows) {
  const std::string sql = "select * from " + QuotedTableName(owner, name, quote);
  const QString server = QString::fromStdString(dbmsName);
  // dbmsName is matched by a case-insensitive substring, so any name that contains "sqlite"
  // counts.
  const bool takesLimit = std::any_of(std::begin(kLimitServers), std::end(kLimitServers), [&](const char* known) {
    return server.contains(QLatin1String(known), Qt::CaseInsensitive);
  });
  // A negative maxRows becomes "limit 0". With maxRows 500 on SQLite the result reads: select *
  // from "t" limit 500.
  return takesLimit ? sql + " limit " + std::to_string(std::max(maxRows, 0)) : sql;
}

std::string ParameterTypeText(std::int16_t columnType) {
  switch (columnType) {
    case SQL_PARAM_INPUT: return "Input";
    case SQL_PARAM_INPUT_OUTPUT: return "Input/Output";
    case SQL_RESULT_COL: return "Result Column";
    case SQL_PARAM_OUTPUT: return "Output";
    case SQL_RETURN_VALUE: return "Return Value";
    default: return "Unknown";
  }
}

std::string SearchableText(std::int16_t searchable) {
  switch (searchable) {
    // Any value other than 0, 1 or 2 falls to the last text, which says the type can be used in a
    // WHERE clause.
    case 0: return "Cannot be use in WHERE clause";
    case 1: return "Yes, but only with LIKE predicate";
    case 2: return "Yes, but not with LIKE predicate";
    default: return "Yes, can be used in the WHERE clause";
  }
}
