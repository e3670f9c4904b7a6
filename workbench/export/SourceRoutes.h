#pragma once
// How the transfer reads each source column: by a C type that its driver is known to convert
// exactly for the column's kind, or as the server's own text of the value. Where a driver's text
// of a kind is not the server's (PostgreSQL's of dates, timestamps, uuids; SQLite's of every value
// kept as a double, with 15 digits, and of a text with a NUL, cut there), the SELECT is wrapped so
// that the server gives its text.
#include "DBCatalog.h"

#include <sql.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDereviDB;

struct TSourceRoute {
  std::int16_t FetchCType = 0;      // the C type the value is read as
  std::int16_t ParameterCType = 0;  // the C type it is written as (the same bytes)
  bool ServerText = false;          // the wrapped SELECT gives the server's text of it
  int BitWidth = 0;                 // a BIT(n) column read as its bytes: n
  int TextWidth = 0;                // above 0: the server's text as varchar(TextWidth), whose size bounds it
};

// The route of `column` of a result of the DBMS `dbmsName` (as SQL_DBMS_NAME names it).
TSourceRoute SourceRouteOf(const std::string& dbmsName, const TDBFields& column);

// `select` wrapped so that each column of a ServerText route gives the server's text, in the
// same order, after the storage classes where the server has them, each named as in `names` where
// given; empty when no route asks for it.
std::string ServerTextSelect(const std::string& dbmsName, const std::string& select,
                             const std::vector<TSourceRoute>& routes, const std::vector<std::string>& names = {});

// `select`, just run on `statement` with `columnCount` result columns, wrapped so that the server
// gives its text of the columns whose PostgreSQL driver gives them changed (a date without its era,
// infinity as a real timestamp, a uuid in upper case), as varchar as wide as any of theirs (a date
// BC, a year of seven digits, a time zone to the second); empty where no column needs it.
std::string PostgresServerTextSelect(SQLHSTMT statement, SQLSMALLINT columnCount, const std::string& dbmsName,
                                     const std::string& select);

// Runs `select` once on `db`'s statement so that the server gives its text of the columns
// PostgreSQL's driver gives changed: there the statement is prepared and described without being
// run, then run inside PostgresServerTextSelect's statement where it has such columns, as it is
// where that cannot run (no query: its columns are read as the driver gives them). Elsewhere it
// runs as it is. The driver's result of the run.
SQLRETURN RunForServerText(TDereviDB& db, const std::string& select);

// `select`, whose result has the columns `names`, read inside a SQLite query that adds the last
// column kNulMarkName (NulTextMark.h): the number of the first column whose text holds a NUL.
std::string NulMarkSelect(const std::string& select, const std::vector<std::string>& names);

// Runs `select` once on `db`'s statement for a path that writes values as text: on SQLite inside
// NulMarkSelect's statement where it can be read so (it is prepared, and so checked, without
// being run), as it is where it cannot; elsewhere as RunForServerText runs it.
SQLRETURN RunForExactText(TDereviDB& db, const std::string& select);

// Runs one statement of a script as RunForExactText runs it: on PostgreSQL a query (one that
// begins with SELECT, VALUES or TABLE, behind blanks, comments and opening parentheses, or with
// WITH where it names no INSERT, UPDATE, DELETE or MERGE: a WITH that changes data cannot be read
// inside another), any other statement as it is; on SQLite any statement, since one that is no
// query cannot be prepared inside one.
SQLRETURN RunScriptStatement(TDereviDB& db, const std::string& statement);

// Whether the wrapped SELECT of the DBMS starts with the storage class of each column (SQLite's
// "integer", "real", "text", "blob" or "null"), the columns following.
bool GivesStorageClasses(const std::string& dbmsName);

// The shortest text that reads as the same double as `text` (a double's text with more digits).
std::string ShortestDoubleText(const std::string& text);

// Whether a type's name is that of a floating type (PostgreSQL's driver reports money as a
// double, SQLite's a NUMERIC column).
bool NamesFloatingType(const std::string& typeName);
// Whether a type's name is that of a character type (PostgreSQL's driver reports intervals, bit
// strings, JSON, arrays and more as character types, with sizes that are not their values').
bool NamesCharacterType(const std::string& typeName);

// Whether a column is a MySQL-family BIT(n) that its driver reports as bytes, and whether a type's
// name is BIT.
bool IsBitString(const TDBFields& column);
bool NamesBitType(const std::string& typeName);
// The `width` binary digits of the big-endian number in `bytes`, the first ones zero where the
// bytes hold fewer.
std::string BitText(std::string_view bytes, int width);

// Whether a numeric column may be one without precision and scale, which keeps any number:
// PostgreSQL's driver describes such a table column as numeric(28,6) and a result column as
// numeric(28,0).
bool MayBeUnconstrainedNumeric(const TDBFields& column);

// Whether a column's type names the booleans ("bool", "boolean"): PostgreSQL's driver reports
// them as text.
bool NamesBoolean(const std::string& typeName);
