/*
 * Builds the three database targets and the test helpers that sit on top of them. Each target maps
 * its engine to SQL dialect pieces: shell output, type names, casts, quoting and boolean tests.
 * ProgressRecorder turns the messages a run sends its window into short code strings. Generation
 * reads a table's columns through the driver, builds the engine over them, and pins its seed and
 * today so that runs repeat.
 */
#include "GenerationTargets.h"

#include "ExportEndpoints.h"
#include "Glob.h"
#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "Todbc.h"

#include <QDate>

#include <sstream>

#include <gtest/gtest.h>

namespace testdatatest {

// MariaDB output goes through its own client and has its tabs turned into "|". This way every
// engine's rows split the same way.
std::string Target::Shell(const std::string& sql) const {
  if (engine != Engine::Maria) {
    exporttest::Endpoint e;
    e.engine = engine == Engine::Sqlite ? exporttest::Engine::Sqlite : exporttest::Engine::Postgres;
    e.location = database;
    return e.Shell(sql);
  }
  std::string out = testenv::mariaSql(database, sql);
  for (char& c : out)
    if (c == '\t') c = '|';
  return out;
}

std::string Target::Scalar(const std::string& sql) const {
  const std::string out = Shell(sql);
  // With no line feed, find gives npos and substr keeps the whole output.
  return TrimText(out.substr(0, out.find('\n')));
}

std::string Target::Type(const std::string& kind) const {
  // Any kind other than these three passes through unchanged as a literal DDL type.
  if (kind == "bool") return engine == Engine::Sqlite ? "BIT" : engine == Engine::Postgres ? "BOOLEAN" : "BIT(1)";
  if (kind == "double") return engine == Engine::Postgres ? "DOUBLE PRECISION" : "DOUBLE";
  if (kind == "stamp") return engine == Engine::Maria ? "DATETIME" : "TIMESTAMP";
  return kind;
}

// The "0" prefix keeps an empty output from making stol throw: "" reads as 0, and "12" as "012",
// which is 12.
long Target::Count(const std::string& from) const { return std::stol("0" + Scalar("SELECT count(*) " + from)); }

std::string Target::AsText(const std::string& expression) const {
  if (engine == Engine::Postgres) return "CAST(" + expression + " AS TEXT)";
  if (engine == Engine::Maria) return "CAST(" + expression + " AS CHAR)";
  return expression;
}

std::string Target::Quote(const std::string& name) const {
  return engine == Engine::Maria ? "`" + name + "`" : "\"" + name + "\"";
}

std::string Target::IsTrue(const std::string& column) const {
  // Only PostgreSQL has a real boolean. The other two store a bit and compare it with 1.
  return engine == Engine::Postgres ? column : column + " = 1";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Target SqliteTarget() {
  const exporttest::Endpoint e = exporttest::SqliteEndpoint();
  return {Engine::Sqlite, e.dsn, e.user, e.password, e.location};
}

Target PostgresTarget(const std::string& driverOptions) {
  const exporttest::Endpoint e = exporttest::PostgresEndpoint();
  testenv::addPgDsn(e.dsn, e.location, driverOptions);
  return {Engine::Postgres, e.dsn, e.user, e.password, e.location};
}

Target MariaTarget() {
  const testenv::MariaServer server = *testenv::mariaServer();
  Target t;
  t.engine = Engine::Maria;
  t.database = testenv::createMariaDatabase("testdata");
  // The DSN takes the new database's name before addMariaDsn registers it.
  t.dsn = t.database;
  testenv::addMariaDsn(t.dsn, t.database);
  t.user = server.user;
  t.password = server.password;
  return t;
}

std::intptr_t ProgressRecorder::HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) {
  if (message != WM_TASK_PROGRESS) return 0;
  if (wParam == 1) {
    codes.push_back("1:" + std::to_string(lParam));
    if (onRows) onRows(long(lParam));
  } else if (wParam == 4) {
    // For code 4, lParam carries a pointer to a C string. The text is copied at once.
    codes.push_back("4:" + std::string(reinterpret_cast<const char*>(lParam)));
  } else {
    codes.push_back(std::to_string(wParam));
  }
  return 0;
}

Generation::Generation(const Target& target, const TObjectName& table, int rows, std::uint32_t seed) {
  TDereviDB db(target.user, target.password, target.dsn, "");
  EXPECT_TRUE(db.Connected) << target.dsn;
  std::vector<TDBFields> fields;
  db.getColumnInfo(table, &fields);
  for (const TDBFields& f : fields) {
    TTDFieldInfo c;
    c.name = f.Name;
    c.dataType = f.SQLType;
    c.typeName = f.TypeName;
    c.category = GetTypeCategory(f.SQLType);
    c.nullPercent = 0;
    columns.push_back(c);
  }
  options.tableName = QualifiedObjectName(table);
  options.table = table;
  options.rowCount = std::to_string(rows);
  gen = std::make_unique<TGenData>(&window, &columns, &options, target.dsn, target.user, target.password);
  // These hooks replace the engine's own after construction, so they must be set before Run.
  gen->SeedSource = [seed] { return seed; };
  gen->Today = [] { return QDate(2024, 2, 29); };
}

TTDFieldInfo& Generation::Column(const std::string& name) {
  for (TTDFieldInfo& c : columns)
    if (c.name == name) return c;
  // A missing column fails the test but still returns a shared static dummy. Writes to it reach no
  // run.
  ADD_FAILURE() << "no column " << name;
  static TTDFieldInfo none;
  return none;
}

}  // namespace testdatatest
