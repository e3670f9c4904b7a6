// Row values that try to become SQL of their own, moved from SQLite into SQLite and into
// PostgreSQL with standard_conforming_strings on and off: each either arrives byte for byte or
// fails its row, and no statement of a value's own ever runs.
#include "ExecutorTestSupport.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace executortest {
namespace {

// The order must match the name suffixes in ParamName, which it indexes by value.
enum class Destination { Sqlite, PgConforming, PgBackslashes };

struct HostileCase {
  const char* name;
  const char* destinationQuery;
  const char* value;
  bool delivered;  // else the row fails and stays unmarked
};

// Each value is written for the slot its query gives it. Values inside a plain '...' literal must
// arrive unchanged. Those placed in an escape string, a dollar quote, a comment or without quotes
// must fail the row before any statement is sent.
const HostileCase kCases[] = {
    {"QuoteAfterBackslash", "INSERT INTO dst (id, note) VALUES (#id#, '#note#')",
     "a\\'); CREATE TABLE pwn (x int); --", true},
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

struct HostileParam {
  HostileCase hostile;
  Destination destination;
};

// A name such as "TrailingBackslashToPgConforming": the case name plus the suffix its destination
// indexes.
std::string ParamName(const ::testing::TestParamInfo<HostileParam>& info) {
  const char* destination[] = {"ToSqlite", "ToPgConforming", "ToPgBackslashes"};
  return std::string(info.param.hostile.name) + destination[static_cast<int>(info.param.destination)];
}

// Every case crossed with every destination: 8 cases times 3 destinations gives 24 parameters.
std::vector<HostileParam> AllParams() {
  std::vector<HostileParam> params;
  for (const HostileCase& hostile : kCases) {
    for (Destination destination : {Destination::Sqlite, Destination::PgConforming, Destination::PgBackslashes}) {
      params.push_back({hostile, destination});
    }
  }
  return params;
}

// Two lowercase digits per byte, high half first. 'A' (65) gives "41", and a multi-byte UTF-8
// character gives one pair per byte.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

class HostileValue : public ::testing::TestWithParam<HostileParam> {
 protected:
  void SetUp() override {
    const Destination where = GetParam().destination;
    if (where != Destination::Sqlite) REQUIRE_PG();
    source = std::make_unique<TestDatabase>(Engine::Sqlite, "hostsrc");
    destination = std::make_unique<TestDatabase>(where == Destination::Sqlite ? Engine::Sqlite : Engine::Postgres,
                                                 "hostdst");
    // The value goes into the source as a hex blob cast to TEXT, so its quotes and backslashes are
    // never read as SQL while the test is set up.
    ASSERT_EQ(source->Run("CREATE TABLE src (id INTEGER PRIMARY KEY, note VARCHAR(200), moved INTEGER NOT NULL DEFAULT 0);"
                          "INSERT INTO src (id, note) VALUES (1, CAST(X'" + Hex(GetParam().hostile.value) + "' AS TEXT));"),
              "");
    ASSERT_EQ(destination->Run("CREATE TABLE dst (id INTEGER PRIMARY KEY, note VARCHAR(200));"), "");
    // PgConforming keeps the server's reading of '...'. PgBackslashes turns
    // standard_conforming_strings off for the test database.
    if (where == Destination::PgBackslashes) {
      // New sessions of this database read backslashes in '...' as escapes.
      destination->Run("ALTER DATABASE " + destination->name() + " SET standard_conforming_strings = off");
      ASSERT_EQ(destination->Run("SHOW standard_conforming_strings"), "off\n");
    }
  }

  // Lists the tables as one sorted, comma-joined line. Any table created by a value, such as pwn,
  // would show up next to dst or src.
  std::string Tables(const TestDatabase& database) const {
    return database.Run(database.engine() == Engine::Sqlite
                            ? "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)"
                            : "SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables WHERE schemaname = 'public'");
  }

  // Hex of the stored bytes, in the lowercase form Hex produces, so the two can be compared
  // directly.
  std::string DeliveredHex() const {
    return destination->Run(destination->engine() == Engine::Sqlite
                                ? "SELECT lower(hex(note)) FROM dst"
                                : "SELECT encode(convert_to(note, 'UTF8'), 'hex') FROM dst");
  }

  std::unique_ptr<TestDatabase> source;
  std::unique_ptr<TestDatabase> destination;
};

TEST_P(HostileValue, ArrivesByteForByteOrFailsItsRowAndRunsNothingOfItsOwn) {
  ST_Job job;
  job.number = 3;
  job.sourceConnection = source->ConnectionString();
  job.sourceQuery = QStringLiteral("SELECT id, note FROM src WHERE moved = 0");
  job.destConnection = destination->ConnectionString();
  job.destQueries.push_back({QString::fromUtf8(GetParam().hostile.destinationQuery), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
  LogRecorder log;
  RunJob(job, log);

  // Only the test's own tables exist on either side, so no value ran a CREATE of its own.
  EXPECT_EQ(Tables(*destination), "dst\n") << log.Dump().toStdString();
  EXPECT_EQ(Tables(*source), "src\n");
  if (GetParam().hostile.delivered) {
    EXPECT_EQ(DeliveredHex(), Hex(GetParam().hostile.value) + "\n") << log.Dump().toStdString();
    EXPECT_EQ(source->Run("SELECT moved FROM src"), "1\n");
    EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = 1, delivered = 1, failed = 0")), 1);
  } else {
    // The failed row leaves dst empty and src unmarked, so a later run would try the row again.
    EXPECT_EQ(destination->Run("SELECT count(*) FROM dst"), "0\n");
    EXPECT_EQ(source->Run("SELECT moved FROM src"), "0\n");
    EXPECT_TRUE(log.HasLevel2Containing(QStringLiteral("No. 3 Job Destination Row 1 (#id#=1) Field #note# ")))
        << log.Dump().toStdString();
    // The row fails while its value is being put into the query, before any destination query is
    // logged.
    EXPECT_EQ(log.CountContaining(QStringLiteral("Destination DB Execute Query")), 0) << "nothing reached the server";
    EXPECT_EQ(log.Count(QStringLiteral("No. 3 Job Run Summary: rows read = 1, delivered = 0, failed = 1")), 1);
  }
}

// Gives each case and destination pair its own test, named by ParamName.
INSTANTIATE_TEST_SUITE_P(Cases, HostileValue, ::testing::ValuesIn(AllParams()), ParamName);

}  // namespace
}  // namespace executortest
