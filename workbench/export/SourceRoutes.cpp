#include "SourceRoutes.h"

#include "Glob.h"
#include "NulTextMark.h"
#include "SqlScan.h"
#include "SqlZoneScanner.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

enum class TSourceServer { Sqlite, Postgres, Other };

TSourceServer ServerOf(const std::string& dbmsName) {
  if (dbmsName == "SQLite") return TSourceServer::Sqlite;
  if (dbmsName == "PostgreSQL") return TSourceServer::Postgres;
  return TSourceServer::Other;
}

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() &&
         std::equal(word.begin(), word.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

bool IsDateOrTimestamp(std::int16_t sqlType) {
  return sqlType == SQL_DATE || sqlType == SQL_TYPE_DATE || sqlType == SQL_TIMESTAMP ||
         sqlType == SQL_TYPE_TIMESTAMP;
}

// The C type each driver here converts exactly: integers in signed C types of their width (an
// unsigned one's digits as text: the signed types fail its largest values, and SQLite's driver
// takes a tiny integer parameter as unsigned), doubles as doubles, bytes as bytes, a boolean as a
// bit; every other kind as text, numbers and dates included.
std::int16_t ExactCType(const TDBFields& column) {
  if (column.Unsigned) return SQL_C_CHAR;
  switch (column.SQLType) {
    case SQL_TINYINT:
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_FLOAT:
    case SQL_DOUBLE: return NamesFloatingType(column.TypeName) ? SQL_C_DOUBLE : SQL_C_CHAR;
    case SQL_REAL: return NamesFloatingType(column.TypeName) ? SQL_C_FLOAT : SQL_C_CHAR;
    case SQL_BIT: return SQL_C_BIT;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return SQL_C_BINARY;
    default: return NamesBoolean(column.TypeName) ? SQL_C_BIT : SQL_C_CHAR;
  }
}

// SQLite's value of `column` as the server's text: a double with 20 digits, which read as the
// same double (its own text has 15, and its 17 are not always the nearest); a text as its bytes,
// which its driver gives whole (its text ends at a NUL); integers and bytes as they are.
std::string SqliteText(const std::string& column) {
  return "CASE typeof(" + column + ") WHEN 'real' THEN printf('%!.20g', " + column + ") WHEN 'text' THEN CAST(" +
         column + " AS BLOB) ELSE " + column + " END";
}

// A column's name between double quotes, one inside doubled.
std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) quoted += c == '"' ? std::string(2, c) : std::string(1, c);
  return quoted + "\"";
}

// The statement without the blanks and semicolons that end it.
std::string WithoutEnd(const std::string& select) {
  std::size_t end = select.size();
  while (end > 0 && (std::isspace(static_cast<unsigned char>(select[end - 1])) || select[end - 1] == ';')) --end;
  return select.substr(0, end);
}

// The names of the `count` columns of `statement`'s result: a wrapped statement's columns keep
// them, since titles and headings show them.
std::vector<std::string> ResultColumnNames(SQLHSTMT statement, SQLSMALLINT count) {
  std::vector<std::string> names;
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    char name[256] = {};
    SQLSMALLINT length = 0;
    SQLColAttribute(statement, SQLUSMALLINT(c), SQL_DESC_NAME, name, sizeof name, &length, nullptr);
    names.emplace_back(name);
  }
  return names;
}

// Runs `select`, prepared on `statement` with `columns` result columns, inside NulMarkSelect's
// statement where that prepares, else as it is. The wrapped query fails where the query would (a
// cancel, an error of its own): it is not run again.
SQLRETURN RunWithNulMark(SQLHSTMT statement, SQLSMALLINT columns, const std::string& select) {
  if (columns <= 0) return SQLExecute(statement);
  const std::string marked = NulMarkSelect(select, ResultColumnNames(statement, columns));
  if (SQL_SUCCEEDED(SQLPrepare(statement, SqlText(marked), SQL_NTS))) return SQLExecute(statement);
  if (!SQL_SUCCEEDED(SQLPrepare(statement, SqlText(select), SQL_NTS))) return SQLExecDirect(statement, SqlText(select), SQL_NTS);
  return SQLExecute(statement);
}

// Whether a PostgreSQL statement may change data: it names INSERT, UPDATE, DELETE or MERGE as a
// word of its code, outside literals, quoted names, comments and function bodies.
bool MayChangeData(const std::string& statement) {
  const QString text = QString::fromStdString(statement);
  SqlZoneScanner scanner;
  QString word;
  const auto endsDataChange = [&word] {
    const QString name = word.toLower();
    word.clear();
    return name == u"insert" || name == u"update" || name == u"delete" || name == u"merge";
  };
  for (qsizetype i = 0; i < text.size();) {
    const bool inCode = scanner.Zone() == SqlZone::Code;
    const qsizetype length = scanner.Advance(text, i);
    const QChar c = text[i];
    if (inCode && scanner.Zone() == SqlZone::Code && length == 1 && (c.isLetterOrNumber() || c == u'_' || c == u'$'))
      word += c;
    else if (endsDataChange())
      return true;
    i += length;
  }
  return endsDataChange();
}

}  // namespace

bool NamesFloatingType(const std::string& typeName) {
  const std::string name = TrimText(typeName);
  return StartsWithNoCase(name, "float") || StartsWithNoCase(name, "double") || StartsWithNoCase(name, "real");
}

bool NamesCharacterType(const std::string& typeName) {
  const std::string name = TrimText(typeName);
  for (const char* word : {"char", "varchar", "character", "bpchar", "text", "nchar", "nvarchar", "national",
                           "tinytext", "mediumtext", "longtext", "clob", "name", "long varchar", "enum", "set"})
    if (StartsWithNoCase(name, word)) return true;
  return false;
}

bool NamesBitType(const std::string& typeName) {
  const std::string name = TrimText(typeName);
  return name.size() == 3 && StartsWithNoCase(name, "bit");
}

bool IsBitString(const TDBFields& column) {
  return IsBinarySqlType(column.SQLType) && NamesBitType(column.TypeName) && column.ColumnSize > 0;
}

std::string BitText(std::string_view bytes, int width) {
  std::string bits;
  for (const char c : bytes)
    for (int bit = 7; bit >= 0; --bit) bits += (static_cast<unsigned char>(c) >> bit) & 1 ? '1' : '0';
  const std::size_t wanted = std::size_t(std::max(width, 0));
  return bits.size() >= wanted ? bits.substr(bits.size() - wanted) : std::string(wanted - bits.size(), '0') + bits;
}

std::string PostgresServerTextSelect(SQLHSTMT statement, SQLSMALLINT columnCount, const std::string& dbmsName,
                                     const std::string& select) {
  constexpr int kWidestDate = 13, kWidestTimestamp = 38, kUuid = 36;
  if (ServerOf(dbmsName) != TSourceServer::Postgres) return {};
  std::vector<TSourceRoute> routes(static_cast<std::size_t>(std::max<SQLSMALLINT>(columnCount, 0)));
  const std::vector<std::string> names = ResultColumnNames(statement, columnCount);
  for (std::size_t c = 0; c < routes.size(); ++c) {
    SQLLEN type = 0;
    SQLColAttribute(statement, SQLUSMALLINT(c + 1), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
    TSourceRoute& route = routes[c];
    route.TextWidth = type == SQL_TYPE_DATE || type == SQL_DATE            ? kWidestDate
                      : type == SQL_TYPE_TIMESTAMP || type == SQL_TIMESTAMP ? kWidestTimestamp
                      : type == SQL_GUID                                     ? kUuid
                                                                             : 0;
    route.ServerText = route.TextWidth > 0;
  }
  return ServerTextSelect(dbmsName, select, routes, names);
}

SQLRETURN RunForServerText(TDereviDB& db, const std::string& select) {
  const std::string dbms = db.GetDBMSName();
  SQLSMALLINT columns = 0;
  if (ServerOf(dbms) != TSourceServer::Postgres || !SQL_SUCCEEDED(SQLPrepare(db.hStmt, SqlText(select), SQL_NTS)) ||
      !SQL_SUCCEEDED(SQLNumResultCols(db.hStmt, &columns)))
    return SQLExecDirect(db.hStmt, SqlText(select), SQL_NTS);
  const std::string wrapped = PostgresServerTextSelect(db.hStmt, columns, dbms, select);
  // A wrapped statement that fails ran nothing: the statement then runs as it is.
  if (!wrapped.empty() && SQL_SUCCEEDED(SQLPrepare(db.hStmt, SqlText(wrapped), SQL_NTS))) {
    const SQLRETURN rc = SQLExecute(db.hStmt);
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return rc;
    SQLFreeStmt(db.hStmt, SQL_CLOSE);
    if (!SQL_SUCCEEDED(SQLPrepare(db.hStmt, SqlText(select), SQL_NTS))) return SQLExecDirect(db.hStmt, SqlText(select), SQL_NTS);
  } else if (!wrapped.empty() && !SQL_SUCCEEDED(SQLPrepare(db.hStmt, SqlText(select), SQL_NTS))) {
    return SQLExecDirect(db.hStmt, SqlText(select), SQL_NTS);
  }
  return SQLExecute(db.hStmt);
}

std::string NulMarkSelect(const std::string& select, const std::vector<std::string>& names) {
  std::string positions, columns, mark = "CASE";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string column = "s.\"" + number + "\"";
    positions += (i ? ", \"" : "\"") + number + "\"";
    columns += column + " AS " + QuotedName(names[i]) + ", ";
    // typeof first: instr would read every number as text.
    mark += " WHEN typeof(" + column + ") = 'text' AND instr(" + column + ", char(0)) > 0 THEN " + number;
  }
  // A line break ends a comment that ends the statement.
  return "WITH s (" + positions + ") AS (\n" + WithoutEnd(select) + "\n) SELECT " + columns + mark + " END AS " +
         QuotedName(kNulMarkName) + " FROM s";
}

SQLRETURN RunForExactText(TDereviDB& db, const std::string& select) {
  if (ServerOf(db.GetDBMSName()) != TSourceServer::Sqlite) return RunForServerText(db, select);
  SQLSMALLINT columns = 0;
  if (!SQL_SUCCEEDED(SQLPrepare(db.hStmt, SqlText(select), SQL_NTS)) ||
      !SQL_SUCCEEDED(SQLNumResultCols(db.hStmt, &columns)))
    return SQLExecDirect(db.hStmt, SqlText(select), SQL_NTS);
  return RunWithNulMark(db.hStmt, columns, select);
}

SQLRETURN RunScriptStatement(TDereviDB& db, const std::string& statement) {
  if (ServerOf(db.GetDBMSName()) == TSourceServer::Sqlite) return RunForExactText(db, statement);
  std::string_view rest = statement;
  for (std::size_t at = CodeStart(rest); at < rest.size() && rest[at] == '('; at = CodeStart(rest)) rest.remove_prefix(at + 1);
  rest.remove_prefix(std::min(CodeStart(rest), rest.size()));
  const auto isWord = [rest](std::string_view word) {
    return StartsWithNoCase(rest, word) && (rest.size() == word.size() || !std::isalnum(static_cast<unsigned char>(rest[word.size()])) && rest[word.size()] != '_');
  };
  if (isWord("select") || isWord("values") || isWord("table") || (isWord("with") && !MayChangeData(statement)))
    return RunForServerText(db, statement);
  return SQLExecDirect(db.hStmt, SqlText(statement), SQL_NTS);
}

bool MayBeUnconstrainedNumeric(const TDBFields& column) {
  return (column.SQLType == SQL_NUMERIC || column.SQLType == SQL_DECIMAL) && column.ColumnSize == 28 &&
         (column.Decimals == 6 || column.Decimals == 0) && StartsWithNoCase(TrimText(column.TypeName), "numeric");
}

bool GivesStorageClasses(const std::string& dbmsName) { return ServerOf(dbmsName) == TSourceServer::Sqlite; }

std::string ShortestDoubleText(const std::string& text) {
  char shortest[32];
  const auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, std::strtod(text.c_str(), nullptr));
  return error == std::errc() ? std::string(shortest, end) : text;
}

bool NamesBoolean(const std::string& typeName) {
  std::string name = TrimText(typeName);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name == "bool" || name == "boolean";
}

TSourceRoute SourceRouteOf(const std::string& dbmsName, const TDBFields& column) {
  TSourceRoute route;
  switch (ServerOf(dbmsName)) {
    case TSourceServer::Sqlite:
      // A SQLite column keeps any storage class whatever it declares: every value goes as the
      // server's text of it, or as its bytes in a binary column.
      route.FetchCType = SQL_C_BINARY;
      route.ParameterCType = IsBinarySqlType(column.SQLType) ? SQL_C_BINARY : SQL_C_CHAR;
      route.ServerText = true;
      return route;
    case TSourceServer::Postgres:
      // Its driver turns infinity into a real date, drops the era of a date BC, writes a year
      // beyond 9999 as zeros and upper-cases a uuid.
      if (IsDateOrTimestamp(column.SQLType) || column.SQLType == SQL_GUID) {
        route.FetchCType = route.ParameterCType = SQL_C_CHAR;
        route.ServerText = true;
        return route;
      }
      break;
    case TSourceServer::Other: break;
  }
  route.FetchCType = route.ParameterCType = ExactCType(column);
  if (IsBitString(column)) route.BitWidth = column.ColumnSize;
  return route;
}

std::string ServerTextSelect(const std::string& dbmsName, const std::string& select,
                             const std::vector<TSourceRoute>& routes, const std::vector<std::string>& names) {
  if (std::none_of(routes.begin(), routes.end(), [](const TSourceRoute& r) { return r.ServerText; })) return {};
  const bool sqlite = ServerOf(dbmsName) == TSourceServer::Sqlite;
  // Columns named by position: the statement's own names may repeat.
  std::string positions, columns;
  if (sqlite)
    for (std::size_t i = 0; i < routes.size(); ++i) columns += "typeof(s.\"" + std::to_string(i + 1) + "\"), ";
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const std::string name = "\"" + std::to_string(i + 1) + "\"";
    const std::string column = "s." + name;
    positions += (i ? ", " : "") + name;
    columns += i ? ", " : "";
    if (!routes[i].ServerText) columns += column;
    else if (sqlite) columns += SqliteText(column);
    else columns += "CAST(" + column + " AS " +
                    (routes[i].TextWidth > 0 ? "varchar(" + std::to_string(routes[i].TextWidth) + ")" : "text") + ")";
    if (i < names.size()) columns += " AS " + QuotedName(names[i]);
  }
  // A line break ends a comment that ends the statement.
  return "WITH s (" + positions + ") AS (\n" + WithoutEnd(select) + "\n) SELECT " + columns + " FROM s";
}
