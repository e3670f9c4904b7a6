#pragma once
// The data sources of the export suites: a SQLite file, a PostgreSQL or a MariaDB database, each
// with its own data source name, a shell to look at what a run wrote (sqlite3, psql or mariadb,
// "|"-separated output) and the same "items" table on each: every column type a template moves, NULLs,
// separators in values and long values at the transfer's chunk boundaries.
#include "ExpFmt.h"
#include "TestServer.h"

#include <string>
#include <vector>

namespace exporttest {

enum class Engine { Sqlite, Postgres, Mariadb };

struct Endpoint {
  Engine engine = Engine::Sqlite;
  std::string dsn;
  std::string user;
  std::string password;
  std::string location;  // the SQLite file or the server's database

  // The text for this engine out of one for each.
  std::string Pick(const std::string& sqlite, const std::string& postgres,
                   const std::string& mariadb) const;
  // The server of a PostgreSQL or MariaDB endpoint.
  testenv::TestServer Server() const;
  // Runs `sql` in the engine's own shell; its output, "|" between values, a line per row.
  std::string Shell(const std::string& sql) const;
  // The engine's DDL type for a column kind ("blob", "double", "stamp", "text").
  std::string Type(const std::string& kind) const;
  // `name` in the engine's identifier quotes.
  std::string Quoted(const std::string& name) const;
  // The engine's expression for the length in bytes of text `column`.
  std::string TextBytes(const std::string& column) const;
  // The engine's expression for `length` bytes of the repeated "0123456789" pattern, and for
  // `count` times "é".
  std::string Pattern(int length) const;
  std::string Accents(int count) const;
  // The engine's literal of the bytes `hex` (hexadecimal digits), and of `length` bytes of the
  // "0123456789" pattern.
  std::string BytesLiteral(const std::string& hex) const;
  std::string PatternBytes(int length) const;
  // The same "items" table on every engine (id, amount, ratio, day, stamp, flag, label, data,
  // note), rows 1 to 7.
  void CreateItems() const;
  // The "extremes" table: the limits of every common type (bigint, numeric(38,10), double, date,
  // timestamp to the microsecond, 4-byte UTF-8, 100 KB text and binary), rows 1 to 4 (row 4 all
  // NULL). SQLite keeps such a numeric as a double, and its driver reads doubles with 15 digits,
  // so its source holds what SQLite and its driver keep.
  void CreateExtremes() const;
  // A table named `table` with the item columns in another order, empty.
  void CreateCopyTable(const std::string& table) const;
  // One line per row of `table`: short values as they are, long ones as lengths and whether
  // they equal what was put into the items table.
  std::string Digest(const std::string& table) const;
};

// A new SQLite file with its data source.
Endpoint SqliteEndpoint();
// A new PostgreSQL or MariaDB database with its data source; call only when the server is
// reachable.
Endpoint PostgresEndpoint();
Endpoint MariadbEndpoint();
// A new endpoint on `engine`.
Endpoint EndpointOn(Engine engine);

// The columns of the extremes table, in SELECT order, the long ones last.
inline constexpr const char* kExtremeColumns = "id, i64, num, dbl, day, ts, label, note, data";

// The columns of the items table, in SELECT order, the long ones last.
inline constexpr const char* kItemColumns = "id, amount, ratio, day, stamp, flag, label, data, note";

// A transfer template from `source`'s items to `target`'s `table`, every column included and
// named as in the source.
TExpFmt TransferTemplate(const std::string& file, const Endpoint& source, const Endpoint& target,
                         const std::string& table, const std::string& select,
                         const std::string& columns = kItemColumns);

std::string ReadFile(const std::string& path);

}  // namespace exporttest
