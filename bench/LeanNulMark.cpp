/*
 * Runs a statement and, on SQLite, wraps it in a query that adds one last column holding the
 * number of the first column whose text contains a NUL. It also builds the refusal lines written
 * in place of such a row, or of a whole result that could not be wrapped. ExecuteWithNulMark must
 * run before the caller binds columns. Its Shown count leaves out the mark column, which the
 * caller binds after the shown ones when Marked is set.
 */
#include "LeanNulMark.h"

#include "LeanOdbc.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMarkName[] = "(first text with a NUL)";

// The name buffer starts zeroed, so if SQLGetInfo fails the name stays empty and the connection is
// treated as not SQLite.
bool IsSqlite(SQLHDBC connection) {
  char name[64] = {};
  SQLSMALLINT length = 0;
  SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length);
  return std::strcmp(name, "SQLite") == 0;
}

std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  // Doubles each inner quote, so a"b becomes "a""b".
  for (const char c : name) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

// The program's marking query around `select`, whose columns are `names`.
std::string MarkingQuery(std::string select, const std::vector<std::string>& names) {
  // Trailing blanks and semicolons are cut so the select can sit inside the WITH clause: "SELECT
  // 1;\n" becomes "SELECT 1".
  while (!select.empty() && (std::isspace(static_cast<unsigned char>(select.back())) || select.back() == ';'))
    select.pop_back();
  // For names {a, b} the query reads: WITH s ("1", "2") AS (select) SELECT s."1" AS "a", s."2" AS
  // "b", CASE WHEN … THEN 1 WHEN … THEN 2 END AS the mark. CASE takes the first WHEN that matches,
  // so the mark is the lowest such column, or NULL when no text holds a NUL.
  std::string positions, columns, mark = "CASE";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const std::string column = "s.\"" + number + "\"";
    positions += (i ? ", \"" : "\"") + number + "\"";
    columns += column + " AS " + Quoted(names[i]) + ", ";
    mark += " WHEN typeof(" + column + ") = 'text' AND instr(" + column + ", char(0)) > 0 THEN " + number;
  }
  return "WITH s (" + positions + ") AS (\n" + select + "\n) SELECT " + columns + mark + " END AS " +
         Quoted(kMarkName) + " FROM s";
}

SQLCHAR* Text(const std::string& text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())); }

}  // namespace

TLeanNulMark ExecuteWithNulMark(SQLHDBC connection, SQLHSTMT statement, const std::string& select) {
  TLeanNulMark run;
  run.Sqlite = IsSqlite(connection);
  if (!run.Sqlite) {
    CheckOdbc(SQLExecDirect(statement, Text(select), SQL_NTS), SQL_HANDLE_STMT, statement, "SQLExecDirect");
  } else {
    // Preparing the plain select first yields the column count and names that the wrapper needs.
    CheckOdbc(SQLPrepare(statement, Text(select), SQL_NTS), SQL_HANDLE_STMT, statement, "SQLPrepare");
    SQLSMALLINT columns = 0;
    CheckOdbc(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
    std::vector<std::string> names;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      char name[256] = {};
      SQLSMALLINT length = 0;
      SQLColAttribute(statement, SQLUSMALLINT(c), SQL_DESC_NAME, name, sizeof name, &length, nullptr);
      names.emplace_back(name);
    }
    // If the wrapper fails to prepare, the plain select is prepared again and run unmarked. The
    // caller then writes UnmarkedSqliteRefusal instead of any rows.
    run.Marked = columns > 0 && SQL_SUCCEEDED(SQLPrepare(statement, Text(MarkingQuery(select, names)), SQL_NTS));
    if (columns > 0 && !run.Marked)
      CheckOdbc(SQLPrepare(statement, Text(select), SQL_NTS), SQL_HANDLE_STMT, statement, "SQLPrepare");
    CheckOdbc(SQLExecute(statement), SQL_HANDLE_STMT, statement, "SQLExecute");
  }
  CheckOdbc(SQLNumResultCols(statement, &run.Shown), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
  if (run.Marked) --run.Shown;
  return run;
}

std::string UnmarkedSqliteRefusal(const std::string& firstName) {
  return "Column " + firstName +
         ": the SQLite driver ends a text at its first NUL character and gives no sign of it, and this "
         "statement cannot be read inside a query that finds such a text, so no value of it is written. "
         "Read the values with a query (SELECT ...) to write them.";
}

std::string NulTextRowRefusal(long row, const char* mark, const std::vector<std::string>& names) {
  // The mark arrives as text, for example "2", which picks names[1]. A value of 0 or one past the
  // last column falls back to the raw mark text.
  const std::size_t column = std::strtoul(mark, nullptr, 10);
  const std::string name = column >= 1 && column <= names.size() ? names[column - 1] : std::string(mark);
  return "Row " + std::to_string(row) + ", column " + name +
         ": the text holds a NUL character, and the SQLite driver gives it cut there, so it is not "
         "written. Select the column as a blob (CAST(" + name + " AS BLOB)) to write it as its hexadecimal literal.";
}
