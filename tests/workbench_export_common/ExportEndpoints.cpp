/*
 * Builds per-engine test databases for export tests and the SQL to fill and read them. An Endpoint
 * is either a temporary SQLite file or a database on a PostgreSQL or MariaDB test server, each
 * registered under an ODBC DSN when it is created. Pick and the small text helpers write one
 * dialect per engine, and Shell runs the result through the sqlite3 program or the server client.
 * The Create functions load fixture tables, Digest reads a table back as rows that compare across
 * engines, and TransferTemplate points a TExpFmt from one endpoint's DSN at another's.
 */
#include "ExportEndpoints.h"

#include "OdbcTestEnv.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace exporttest {

namespace {

std::string Values(const Endpoint& e, const std::string& day, const std::string& stamp,
                   const std::string& flag) {
  // SQLite gets plain quoted strings; the servers get typed literals, for example DATE
  // '2024-02-29', TIMESTAMP '2024-02-29 13:45:10', TRUE.
  return e.engine == Engine::Sqlite ? "'" + day + "', '" + stamp + "', " + flag
                                    : "DATE '" + day + "', TIMESTAMP '" + stamp + "', " + flag;
}

// 'line1' CR LF 'line2'; MariaDB's || is OR.
std::string TwoLines(const Endpoint& e) {
  // SQLite's char takes several codes; PostgreSQL's chr takes one, so CR and LF are joined
  // separately.
  return e.Pick("'line1' || char(13, 10) || 'line2'", "'line1' || chr(13) || chr(10) || 'line2'",
                "concat('line1', char(13, 10 USING utf8mb4), 'line2')");
}

std::string Repeated(const Endpoint& e, const std::string& unit, int count) {
  // SQLite has no repeat: zeroblob(3) shows in hex as "000000", and replacing each "00" writes
  // unit three times.
  return e.engine == Engine::Sqlite
      ? "replace(hex(zeroblob(" + std::to_string(count) + ")), '00', '" + unit + "')"
      : "repeat('" + unit + "', " + std::to_string(count) + ")";
}

}  // namespace

std::string Endpoint::Pick(const std::string& sqlite, const std::string& postgres,
                           const std::string& mariadb) const {
  // Arguments go SQLite, PostgreSQL, MariaDB; any engine that is neither of the first two gets the
  // MariaDB text.
  return engine == Engine::Sqlite ? sqlite : engine == Engine::Postgres ? postgres : mariadb;
}

testenv::TestServer Endpoint::Server() const {
  // Only server engines are meant to call this; SQLite maps to the PostgreSQL kind.
  return testenv::TestServer(engine == Engine::Mariadb ? testenv::ServerKind::Mariadb
                                                       : testenv::ServerKind::Postgres);
}

std::string Endpoint::Shell(const std::string& sql) const {
  if (engine != Engine::Sqlite) {
    std::string output = Server().Sql(location, sql);
    // sqlite3 separates columns with '|' by default, so both paths give the same row format.
    std::replace(output.begin(), output.end(), '\t', '|');  // the MariaDB client's separator
    return output;
  }
  QProcess shell;
  // -bail stops at the first failing statement, and stderr is appended to stdout, so errors show
  // up in the returned text rather than as a status.
  shell.start("sqlite3", {"-batch", "-bail", QString::fromStdString(location),
                          QString::fromStdString(sql)});
  shell.waitForFinished(60000);
  return (shell.readAllStandardOutput() + shell.readAllStandardError()).toStdString();
}

std::string Endpoint::Type(const std::string& kind) const {
  if (kind == "blob") return Pick("BLOB", "BYTEA", "LONGBLOB");
  if (kind == "double") return Pick("DOUBLE", "DOUBLE PRECISION", "DOUBLE");
  // MariaDB's TIMESTAMP is a time zone converted, 1970 to 2038 type.
  if (kind == "stamp") return Pick("TIMESTAMP", "TIMESTAMP", "DATETIME");
  // Any kind other than blob, double or stamp gets the long text type.
  return Pick("TEXT", "TEXT", "LONGTEXT");
}

std::string Endpoint::Quoted(const std::string& name) const {
  return engine == Engine::Mariadb ? "`" + name + "`" : "\"" + name + "\"";
}

std::string Endpoint::TextBytes(const std::string& column) const {
  return Pick("length(CAST(" + column + " AS BLOB))", "octet_length(" + column + ")",
              "octet_length(" + column + ")");
}

std::string Endpoint::Pattern(int length) const {
  // Digits repeat length/10+1 times and are then cut, so 25 writes three copies (30 characters)
  // and keeps the first 25.
  return "substr(" + Repeated(*this, "0123456789", length / 10 + 1) + ", 1, " +
         std::to_string(length) + ")";
}

std::string Endpoint::Accents(int count) const { return Repeated(*this, "é", count); }

std::string Endpoint::BytesLiteral(const std::string& hex) const {
  // PostgreSQL takes bytea hex escapes; the others take x'..' hex literals. An empty hex gives an
  // empty value.
  return engine == Engine::Postgres ? "'\\x" + hex + "'::bytea" : "x'" + hex + "'";
}

std::string Endpoint::PatternBytes(int length) const {
  const std::string text = Pattern(length);
  // The same characters as Pattern, stored as bytes so Digest can compare row 6's data.
  return Pick("CAST(" + text + " AS BLOB)", "convert_to(" + text + ", 'UTF8')",
              "CAST(" + text + " AS BINARY)");
}

void Endpoint::CreateItems() const {
  // All statements go to Shell as one string. Row 1 fills every column, row 2 only id, and row 3
  // holds negatives, an empty blob and a comma-and-quote label. Rows 4 to 7 carry long notes of
  // 65529, 65530 and 200000 characters, plus a 200000-byte value and 100000 repeated accents.
  Shell("CREATE TABLE items (id INTEGER, amount NUMERIC(12,2), ratio " + Type("double") +
        ", day DATE, stamp " + Type("stamp") + ", flag BOOLEAN, label VARCHAR(20), data " +
        Type("blob") + ", note " + Type("text") + ");" +
        "INSERT INTO items VALUES (1, 1234.50, 0.25, " +
        Values(*this, "2024-02-29", "2024-02-29 13:45:10", "TRUE") + ", 'plain', " +
        BytesLiteral("00ff10") + ", 'short');" +
        "INSERT INTO items (id) VALUES (2);" +
        "INSERT INTO items VALUES (3, -0.01, -1500000000.5, " +
        Values(*this, "1999-12-31", "1999-12-31 23:59:59", "FALSE") + ", 'a,b \"q\"', " +
        BytesLiteral("") + ", " + TwoLines(*this) + ");" +
        "INSERT INTO items (id, label, note) VALUES (4, '', " + Pattern(65529) + ");" +
        "INSERT INTO items (id, note) VALUES (5, " + Pattern(65530) + ");" +
        "INSERT INTO items (id, data, note) VALUES (6, " + PatternBytes(200000) + ", " +
        Pattern(200000) + ");" +
        "INSERT INTO items (id, note) VALUES (7, " + Accents(100000) + ");");
}

void Endpoint::CreateExtremes() const {
  // SQLite has no typed literals, so these prefixes are empty there.
  const std::string stamp = Pick("", "TIMESTAMP ", "TIMESTAMP ");
  const std::string day = Pick("", "DATE ", "DATE ");
  // The SQLite driver reads a double with 15 significant digits (the largest one as infinity).
  const std::string maxDouble = Pick("1.79769313486231e308", "1.7976931348623157e308", "1.7976931348623157e308");
  const std::string minDouble = Pick("-2.22507385850721e-308", "-2.2250738585072014e-308", "-2.2250738585072014e-308");
  // Rows 1 and 2 hold each type's largest and smallest values, row 3 ordinary ones, and row 4 only
  // id.
  Shell("CREATE TABLE extremes (id INTEGER, i64 BIGINT, num " + Pick("NUMERIC", "NUMERIC", "DECIMAL") +
        "(38,10), dbl " + Type("double") + ", day DATE, ts " +
        Pick("TIMESTAMP", "TIMESTAMP(6)", "DATETIME(6)") + ", label VARCHAR(20), note " + Type("text") +
        // The SQLite driver's own name for a long binary type: a BLOB it reports as BINARY(255).
        ", data " + Pick("LONGVARBINARY", "BYTEA", "LONGBLOB") + ");" +
        "INSERT INTO extremes VALUES (1, 9223372036854775807, 9999999999999999999999999999.9999999999, " +
        maxDouble + ", " + day + "'9999-12-31', " + stamp + "'9999-12-31 23:59:59.999999', "
        "'\xF0\x9D\x84\x9E max \xF0\x9F\x98\x80', " + Repeated(*this, "\xF0\x9F\x98\x80", 25000) + ", " +
        PatternBytes(100000) + ");" +
        "INSERT INTO extremes VALUES (2, -9223372036854775808, -9999999999999999999999999999.9999999999, " +
        minDouble + ", " + day + "'1000-01-01', " + stamp + "'1000-01-01 00:00:00.000001', "
        "'', '', " + BytesLiteral("") + ");" +
        "INSERT INTO extremes VALUES (3, 0, 123402468.5802356789, 0.1, " + day + "'2024-02-29', " +
        stamp + "'2024-02-29 13:45:10.234567', '\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E', 'short', " +
        BytesLiteral("00ff") + ");" +
        "INSERT INTO extremes (id) VALUES (4);");
}

void Endpoint::CreateCopyTable(const std::string& table) const {
  // Same columns as items, declared in a different order.
  Shell("CREATE TABLE " + table + " (note " + Type("text") + ", label VARCHAR(20), id INTEGER, " +
        "flag BOOLEAN, stamp " + Type("stamp") + ", day DATE, ratio " + Type("double") +
        ", amount NUMERIC(12,2), data " + Type("blob") + ")");
}

std::string Endpoint::Digest(const std::string& table) const {
  // Only the first four bytes of data are shown as upper-case hex; length and byte counts cover
  // the rest.
  const std::string hex = Pick("hex(substr(data, 1, 4))",
                               "upper(encode(substring(data from 1 for 4), 'hex'))",
                               "hex(substr(data, 1, 4))");
  const std::string dataLength = Pick("length(data)", "octet_length(data)", "length(data)");
  const std::string flag = Pick("flag", "CAST(flag AS INTEGER)", "flag + 0");  // BIT or TINYINT
  // Each check yields a true or false per row instead of printing the long values; ids without a
  // note must have NULL.
  const std::string noteCheck =
      "CASE id WHEN 1 THEN note = 'short' WHEN 3 THEN note = " + TwoLines(*this) +
      " WHEN 4 THEN note = " + Pattern(65529) + " WHEN 5 THEN note = " + Pattern(65530) +
      " WHEN 6 THEN note = " + Pattern(200000) + " WHEN 7 THEN note = " + Accents(100000) +
      " ELSE note IS NULL END";
  const std::string dataCheck =
      "CASE id WHEN 6 THEN data = " + PatternBytes(200000) + " ELSE TRUE END";
  // PostgreSQL prints booleans as t or f, so both checks are cast to integers to match the other
  // engines' 1 and 0.
  const std::string asNumber = engine == Engine::Postgres ? "::int" : "";
  // Compared as numbers and times, whatever their column types: SQLite keeps timestamps as the
  // text it was given.
  const std::string amount = Pick("CAST(amount AS REAL)", "CAST(amount AS DOUBLE PRECISION)", "amount + 0e0");
  const std::string stamp = Pick("datetime(stamp)", "CAST(stamp AS TIMESTAMP)",
                                 "concat(date_format(stamp, '%Y-%m-%d %H:%i:%s'), if(microsecond(stamp) > 0, "
                                 "concat('.', lpad(microsecond(stamp), 6, '0')), ''))");
  // ORDER BY id keeps the row order fixed, so two digests can be compared as text.
  return Shell("SELECT id, " + amount + ", ratio, day, " + stamp + ", " + flag + ", label, " + hex + ", " +
               dataLength + ", " + TextBytes("note") + ", (" + noteCheck + ")" + asNumber + ", (" +
               dataCheck + ")" + asNumber + " FROM " + table + " ORDER BY id");
}

Endpoint SqliteEndpoint() {
  Endpoint e;
  e.engine = Engine::Sqlite;
  e.location = testenv::newTempPath(".db");
  // The DSN is "lite" plus at most five digits derived from the file path.
  e.dsn = "lite" + std::to_string(std::hash<std::string>{}(e.location) % 100000);
  testenv::addSqliteDsn(e.dsn, e.location);
  e.user = "someone";  // the driver ignores it
  return e;
}

namespace {

Endpoint ServerEndpoint(Engine engine) {
  Endpoint e;
  e.engine = engine;
  const testenv::TestServer server = e.Server();
  // The returned database name becomes location and feeds the DSN.
  e.location = server.CreateDatabase("export");
  e.dsn = e.Pick("", "pg_", "maria_") + e.location;  // the servers' database names may match
  server.AddDsn(e.dsn, e.location);
  e.user = server.User();
  e.password = server.Password();
  return e;
}

}  // namespace

Endpoint PostgresEndpoint() { return ServerEndpoint(Engine::Postgres); }

Endpoint MariadbEndpoint() { return ServerEndpoint(Engine::Mariadb); }

Endpoint EndpointOn(Engine engine) {
  return engine == Engine::Sqlite ? SqliteEndpoint() : ServerEndpoint(engine);
}

TExpFmt TransferTemplate(const std::string& file, const Endpoint& source, const Endpoint& target,
                         const std::string& table, const std::string& select,
                         const std::string& columnList) {
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password,
                target.dsn, table, "", select, "");
  TTargetFieldList fields;
  std::stringstream columns(columnList);
  // Leading blanks are cut from each comma-separated name but trailing ones stay; an all-blank
  // name makes substr throw std::out_of_range.
  for (std::string name; std::getline(columns, name, ',');)
    fields.push_back({name.substr(name.find_first_not_of(' ')), 1});
  t.SetTargetFields(fields);
  return t;
}

std::string ReadFile(const std::string& path) {
  // Read as binary so line ends stay as written; an unopened file yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace exporttest
