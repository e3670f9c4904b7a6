#include "ExportEndpoints.h"

#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <QProcess>
#include <QStringList>

#include <fstream>
#include <sstream>

namespace exporttest {

namespace {

std::string Values(const Endpoint& e, const std::string& day, const std::string& stamp,
                   const std::string& flag) {
  return e.engine == Engine::Sqlite ? "'" + day + "', '" + stamp + "', " + flag
                                    : "DATE '" + day + "', TIMESTAMP '" + stamp + "', " + flag;
}

std::string Bytes(const Endpoint& e, const std::string& hex) {
  return e.engine == Engine::Sqlite ? "x'" + hex + "'" : "'\\x" + hex + "'::bytea";
}

std::string PatternBytes(const Endpoint& e, int length) {
  return e.engine == Engine::Sqlite ? "CAST(" + e.Pattern(length) + " AS BLOB)"
                                    : "convert_to(" + e.Pattern(length) + ", 'UTF8')";
}

}  // namespace

std::string Endpoint::Shell(const std::string& sql) const {
  if (engine == Engine::Postgres) return testenv::pgPsql(location, sql);
  QProcess shell;
  shell.start("sqlite3", {"-batch", "-bail", QString::fromStdString(location),
                          QString::fromStdString(sql)});
  shell.waitForFinished(60000);
  return (shell.readAllStandardOutput() + shell.readAllStandardError()).toStdString();
}

std::string Endpoint::Type(const std::string& kind) const {
  if (engine == Engine::Sqlite) return kind == "blob" ? "BLOB" : kind == "double" ? "DOUBLE" : "TEXT";
  return kind == "blob" ? "BYTEA" : kind == "double" ? "DOUBLE PRECISION" : "TEXT";
}

std::string Endpoint::Pattern(int length) const {
  const int repeats = length / 10 + 1;
  const std::string whole = engine == Engine::Sqlite
      ? "replace(hex(zeroblob(" + std::to_string(repeats) + ")), '00', '0123456789')"
      : "repeat('0123456789', " + std::to_string(repeats) + ")";
  return "substr(" + whole + ", 1, " + std::to_string(length) + ")";
}

std::string Endpoint::Accents(int count) const {
  return engine == Engine::Sqlite
      ? "replace(hex(zeroblob(" + std::to_string(count) + ")), '00', 'é')"
      : "repeat('é', " + std::to_string(count) + ")";
}

void Endpoint::CreateItems() const {
  const std::string crlf = engine == Engine::Sqlite ? "char(13, 10)" : "chr(13) || chr(10)";
  Shell("CREATE TABLE items (id INTEGER, amount NUMERIC(12,2), ratio " + Type("double") +
        ", day DATE, stamp TIMESTAMP, flag BOOLEAN, label VARCHAR(20), data " + Type("blob") +
        ", note " + Type("text") + ");" +
        "INSERT INTO items VALUES (1, 1234.50, 0.25, " +
        Values(*this, "2024-02-29", "2024-02-29 13:45:10", "TRUE") + ", 'plain', " +
        Bytes(*this, "00ff10") + ", 'short');" +
        "INSERT INTO items (id) VALUES (2);" +
        "INSERT INTO items VALUES (3, -0.01, -1500000000.5, " +
        Values(*this, "1999-12-31", "1999-12-31 23:59:59", "FALSE") + ", 'a,b \"q\"', " +
        Bytes(*this, "") + ", 'line1' || " + crlf + " || 'line2');" +
        "INSERT INTO items (id, label, note) VALUES (4, '', " + Pattern(65529) + ");" +
        "INSERT INTO items (id, note) VALUES (5, " + Pattern(65530) + ");" +
        "INSERT INTO items (id, data, note) VALUES (6, " + PatternBytes(*this, 200000) + ", " +
        Pattern(200000) + ");" +
        "INSERT INTO items (id, note) VALUES (7, " + Accents(100000) + ");");
}

void Endpoint::CreateCopyTable(const std::string& table) const {
  Shell("CREATE TABLE " + table + " (note " + Type("text") + ", label VARCHAR(20), id INTEGER, " +
        "flag BOOLEAN, stamp TIMESTAMP, day DATE, ratio " + Type("double") +
        ", amount NUMERIC(12,2), data " + Type("blob") + ")");
}

std::string Endpoint::Digest(const std::string& table) const {
  const std::string hex = engine == Engine::Sqlite ? "hex(substr(data, 1, 4))"
                                                   : "upper(encode(substring(data from 1 for 4), 'hex'))";
  const std::string dataLength = engine == Engine::Sqlite ? "length(data)" : "octet_length(data)";
  const std::string noteBytes = engine == Engine::Sqlite ? "length(CAST(note AS BLOB))" : "octet_length(note)";
  const std::string crlf = engine == Engine::Sqlite ? "char(13, 10)" : "chr(13) || chr(10)";
  const std::string flag = engine == Engine::Sqlite ? "flag" : "CAST(flag AS INTEGER)";
  const std::string noteCheck =
      "CASE id WHEN 1 THEN note = 'short' WHEN 3 THEN note = 'line1' || " + crlf +
      " || 'line2' WHEN 4 THEN note = " + Pattern(65529) + " WHEN 5 THEN note = " +
      Pattern(65530) + " WHEN 6 THEN note = " + Pattern(200000) + " WHEN 7 THEN note = " +
      Accents(100000) + " ELSE note IS NULL END";
  const std::string dataCheck =
      "CASE id WHEN 6 THEN data = " + PatternBytes(*this, 200000) + " ELSE TRUE END";
  const std::string asNumber = engine == Engine::Sqlite ? "" : "::int";
  // SQLite keeps timestamps as the text it was given; compared as times.
  const std::string stamp = engine == Engine::Sqlite ? "datetime(stamp)" : "stamp";
  return Shell("SELECT id, amount, ratio, day, " + stamp + ", " + flag + ", label, " + hex + ", " +
               dataLength + ", " + noteBytes + ", (" + noteCheck + ")" + asNumber + ", (" +
               dataCheck + ")" + asNumber + " FROM " + table + " ORDER BY id");
}

Endpoint SqliteEndpoint() {
  Endpoint e;
  e.engine = Engine::Sqlite;
  e.location = testenv::newTempPath(".db");
  e.dsn = "lite" + std::to_string(std::hash<std::string>{}(e.location) % 100000);
  testenv::addSqliteDsn(e.dsn, e.location);
  e.user = "someone";  // the driver ignores it; a blank one would ask through the login dialog
  return e;
}

Endpoint PostgresEndpoint() {
  const testenv::PgServer server = *testenv::pgServer();
  Endpoint e;
  e.engine = Engine::Postgres;
  e.location = testenv::createPgDatabase("export");
  e.dsn = e.location;
  testenv::addPgDsn(e.dsn, e.location);
  e.user = server.user;
  e.password = server.password;
  return e;
}

TExpFmt TransferTemplate(const std::string& file, const Endpoint& source, const Endpoint& target,
                         const std::string& table, const std::string& select) {
  TExpFmt t(file, '0');
  t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password,
                target.dsn, table, "", select, "");
  TTargetFieldList fields;
  std::stringstream columns(kItemColumns);
  for (std::string name; std::getline(columns, name, ',');)
    fields.push_back({name.substr(name.find_first_not_of(' ')), 1});
  t.SetTargetFields(fields);
  return t;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace exporttest
