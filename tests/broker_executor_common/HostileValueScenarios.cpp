/*
 * Checks that a source value holding quotes, backslashes, comment markers and statement text,
 * pasted into a destination query through the #note# placeholder, either arrives byte for byte or
 * fails its own row before any statement reaches the server. Each HostileCase pairs a destination
 * query with a value and whether delivery is expected. HostileParams crosses the cases with the
 * destinations, and HostileParamName names each test from both. SetUp stores the value in a SQLite
 * source through its hex, so no literal parsing touches it, and switches backslash handling on the
 * two variant destinations. The test then compares table lists, delivered hex, moved flags and log
 * lines.
 */
#include "HostileValueScenarios.h"

#include "MariaTestServer.h"
#include "MorvelDatabase.h"
#include "PgTestServer.h"

namespace executortest {

// Every case expected to deliver puts #note# inside a plain '...' literal; the rest put it in E'',
// $$, a comment or bare text, and those rows must fail instead.
const std::vector<HostileCase> kHostileCases = {
    {"QuoteAfterBackslash", "INSERT INTO dst (id, note) VALUES (#id#, '#note#')",
     "a\\'); CREATE TABLE pwn (x int); --", true},
    {"BackslashQuoteDrop", "INSERT INTO dst (id, note) VALUES (#id#, '#note#')", "\\'); DROP TABLE dst; --", true},
    {"TrailingBackslash", "INSERT INTO dst (id, note) VALUES (#id#, '#note#')", "ends with \\", true},
    {"QuotesAndText", "INSERT INTO dst (id, note) VALUES (#id#, '#note#')", "O''Brien \"x\" \\\\ 東京 $$ -- /*", true},
    {"EscapeString", "INSERT INTO dst (id, note) VALUES (#id#, E'#note#')", "\\'); CREATE TABLE pwn (x int); --",
     false},
    {"DollarQuoted", "INSERT INTO dst (id, note) VALUES (#id#, $$#note#$$)", "$$); CREATE TABLE pwn (x int); --",
     false},
    {"LineComment", "INSERT INTO dst (id, note) VALUES (#id#, 'x') -- #note#", "x\n; CREATE TABLE pwn (x int);",
     false},
    {"BlockComment", "INSERT INTO dst (id, note) VALUES (#id#, /* #note# */ 'x')",
     "*/ 'y'); CREATE TABLE pwn (x int); /*", false},
    {"UnquotedText", "INSERT INTO dst (id, note) VALUES (#id#, #note#)", "'t'); CREATE TABLE pwn (x int); --", false},
};

std::vector<HostileParam> HostileParams(const std::vector<HostileCase>& cases, const std::vector<Destination>& destinations) {
  std::vector<HostileParam> params;
  for (const HostileCase& hostile : cases) {
    for (Destination destination : destinations) params.push_back({hostile, destination});
  }
  return params;
}

std::string HostileParamName(const ::testing::TestParamInfo<HostileParam>& info) {
  // Indexed by the enum's integer value, so these names must follow the order of Destination's
  // enumerators.
  const char* destination[] = {"ToSqlite", "ToPgConforming", "ToPgBackslashes", "ToMariaEscapes", "ToMariaNoEscapes"};
  return std::string(info.param.hostile.name) + destination[static_cast<int>(info.param.destination)];
}

namespace {

Engine EngineOf(Destination destination) {
  switch (destination) {
    case Destination::Sqlite: return Engine::Sqlite;
    case Destination::PgConforming:
    case Destination::PgBackslashes: return Engine::Postgres;
    case Destination::MariaEscapes:
    case Destination::MariaNoEscapes: return Engine::Maria;
  }
  // Reached only for a value outside the listed enumerators.
  return Engine::Sqlite;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    // Each byte becomes two lowercase digits, high nibble first, e.g. 0x4f gives "4f"; lowercase
    // matches what DeliveredHex reads back.
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// The session's sql_mode as the driver's connection sees it.
QString SessionSqlMode(const QString& connection) {
  // Opens its own connection through the executor's database classes, so it sees what the driver's
  // session sees; it returns empty if the open or the query fails.
  CMorvelDatabase database;
  CMorvelRecordset recordset;
  QString error, mode;
  if (database.Open(&error, connection, "", "") &&
      recordset.Open(error, database.GetActiveConnection(), "SELECT @@SESSION.sql_mode", 0))
    recordset.GetFieldValue(0, mode, "");
  return mode;
}

}  // namespace

void HostileValue::SetUp() {
  const Destination where = GetParam().destination;
  if (EngineOf(where) == Engine::Postgres) REQUIRE_PG();
  if (EngineOf(where) == Engine::Maria) REQUIRE_MARIA();
  source = std::make_unique<TestDatabase>(Engine::Sqlite, "hostsrc");
  destination = std::make_unique<TestDatabase>(EngineOf(where), "hostdst");
  destinationConnection = destination->ConnectionString();
  // CAST(X'…' AS TEXT) stores the exact bytes without any quoting; moved defaults to 0, so the
  // job's source query picks up the row.
  ASSERT_EQ(source->Run("CREATE TABLE src (id INTEGER PRIMARY KEY, note VARCHAR(200), moved INTEGER NOT NULL DEFAULT 0);"
                        "INSERT INTO src (id, note) VALUES (1, CAST(X'" + Hex(GetParam().hostile.value) + "' AS TEXT));"),
            "");
  ASSERT_EQ(destination->Run("CREATE TABLE dst (id INTEGER PRIMARY KEY, note VARCHAR(200));"), "");
  if (where == Destination::PgBackslashes) {
    // New sessions of this database read backslashes in '...' as escapes.
    destination->Run("ALTER DATABASE " + destination->name() + " SET standard_conforming_strings = off");
    // Confirms the setting is in force before the job opens its own session.
    ASSERT_EQ(destination->Run("SHOW standard_conforming_strings"), "off\n");
  }
  if (where == Destination::MariaNoEscapes) {
    // The connection's own first statement takes backslashes in '...' literally.
    destinationConnection += QStringLiteral("INITSTMT={SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')};");
    // Checked through the driver rather than Run, since only connections that use this connection
    // text run the INITSTMT.
    ASSERT_TRUE(SessionSqlMode(destinationConnection).contains("NO_BACKSLASH_ESCAPES"));
  }
}

std::string HostileValue::Tables(const TestDatabase& database) const {
  switch (database.engine()) {
    case Engine::Sqlite:
      // Table names come back sorted and comma-joined, so any extra table, such as pwn, changes
      // the string.
      return database.Run("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)");
    case Engine::Postgres:
      return database.Run("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables WHERE schemaname = 'public'");
    case Engine::Maria:
      return database.Run("SELECT group_concat(table_name ORDER BY table_name) FROM information_schema.tables "
                          "WHERE table_schema = DATABASE()");
  }
  return {};
}

std::string HostileValue::DeliveredHex() const {
  // On PostgreSQL the text is converted to UTF-8 bytes before hex encoding; the other engines hex
  // the column directly, and lower() matches Hex's digits.
  return destination->Run(destination->engine() == Engine::Postgres ? "SELECT encode(convert_to(note, 'UTF8'), 'hex') FROM dst"
                                                                    : "SELECT lower(hex(note)) FROM dst");
}

TEST_P(HostileValue, ArrivesByteForByteOrFailsItsRowAndRunsNothingOfItsOwn) {
  ST_Job job;
  job.number = 3;
  job.sourceConnection = source->ConnectionString();
  job.sourceQuery = QStringLiteral("SELECT id, note FROM src WHERE moved = 0");
  job.destConnection = destinationConnection;
  job.destQueries.push_back({QString::fromUtf8(GetParam().hostile.destinationQuery), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  LogRecorder log;
  RunJob(job, log);

  // Only dst may exist on the destination and only src on the source; a table created by the value
  // would show up here.
  EXPECT_EQ(Tables(*destination), "dst\n") << log.Dump().toStdString();
  EXPECT_EQ(Tables(*source), "src\n");
  if (GetParam().hostile.delivered) {
    EXPECT_EQ(DeliveredHex(), Hex(GetParam().hostile.value) + "\n") << log.Dump().toStdString();
    EXPECT_EQ(source->Run("SELECT moved FROM src"), "1\n");
    EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = 1, delivered = 1, failed = 0")), 1);
  } else {
    EXPECT_EQ(destination->Run("SELECT count(*) FROM dst"), "0\n");
    EXPECT_EQ(source->Run("SELECT moved FROM src"), "0\n");
    // A failed row is expected to leave an error-level line that names the row's #id# and the
    // #note# field.
    EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 3 Job Destination Row 1 (#id#=1) Field #note# ")))
        << log.Dump().toStdString();
    // No "Destination DB Execute Query" line means the executor sent nothing to the destination
    // for this row.
    EXPECT_EQ(log.CountContaining(QStringLiteral("Destination DB Execute Query")), 0) << "nothing reached the server";
    EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = 1, delivered = 0, failed = 1")), 1);
  }
}

}  // namespace executortest
