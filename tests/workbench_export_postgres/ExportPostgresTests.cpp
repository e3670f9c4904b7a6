// Transfers that involve PostgreSQL, in the three directions that have it on one side.
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "TransferLog.h"
#include "XFerData.h"
#include "TextExportChecks.h"
#include "TransferChecks.h"
#include "TextValueKinds.h"
#include "Todbc.h"
#include "ValueKindChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace exporttest;

TEST(PostgresTransfer, SqliteToPostgresCopiesEveryValueWhole) {
  REQUIRE_PG();
  ExpectItemsCopied(SqliteEndpoint(), PostgresEndpoint());
}

TEST(PostgresTransfer, PostgresToSqliteCopiesEveryValueWhole) {
  REQUIRE_PG();
  ExpectItemsCopied(PostgresEndpoint(), SqliteEndpoint());
}

TEST(PostgresTransfer, PostgresToPostgresCopiesEveryValueWhole) {
  REQUIRE_PG();
  ExpectItemsCopied(PostgresEndpoint(), PostgresEndpoint());
}

TEST(ValueKinds, PostgresKeepsEachValueAsRecorded) {
  REQUIRE_PG();
  ExpectValueKindsAsRecorded(PostgresEndpoint());
}

TEST(PostgresTransfer, TimestampsReachSqliteWithEveryFractionDigit) {
  REQUIRE_PG();
  ExpectTimestampsReachSqliteWhole(PostgresEndpoint());
}

TEST(PostgresTransfer, AnInsertErrorMidwayStopsTheRun) {
  REQUIRE_PG();
  ExpectInsertErrorStopsTheRun(SqliteEndpoint(), PostgresEndpoint());
  ExpectInsertErrorStopsTheRun(PostgresEndpoint(), SqliteEndpoint());
}

TEST(PostgresTextExport, EveryValueKindIsWrittenAsItsText) {
  REQUIRE_PG();
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed length" : "delimited");
    exporttest::ExpectValueKindsExported(exporttest::PostgresEndpoint(), fixed);
  }
}

}  // namespace

namespace {

TEST(PostgresTextExport, DelimitedValuesAreWholeAndQuotedWhereNeeded) {
  REQUIRE_PG();
  exporttest::ExpectDelimitedItems(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, NullOptionAndLongValues) {
  REQUIRE_PG();
  exporttest::ExpectNullOptionAndLongValues(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, LongValuesAreWholeInTheirRows) {
  REQUIRE_PG();
  exporttest::ExpectLongValuesWholeInTheirRows(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, FixedLengthColumnsKeepTheirWidths) {
  REQUIRE_PG();
  exporttest::ExpectFixedLengthItems(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, BinaryValuesAreWholeHexadecimalLiterals) {
  REQUIRE_PG();
  exporttest::ExpectBytesAsHexLiterals(exporttest::PostgresEndpoint());
}

TEST(PostgresTextExport, ProgressEveryHundredRows) {
  REQUIRE_PG();
  exporttest::ExpectProgressEveryHundredRows(exporttest::PostgresEndpoint(),
                                             "SELECT n FROM generate_series(1, 250) AS n");
}

}  // namespace

namespace {

// A result that fails at row 150, fetched from the server a hundred rows at a time: the driver
// delivers rows 1 to 100, then the error.
exporttest::Endpoint FailingMidwaySource() {
  exporttest::Endpoint source = exporttest::PostgresEndpoint();
  testenv::addPgDsn(source.dsn, source.location, "UseDeclareFetch=1\nFetch=100");
  return source;
}

constexpr const char* kFailingSelect = "SELECT n, 1 / (150 - n) AS d FROM generate_series(1, 300) AS n";

TEST(PostgresTextExport, AFetchErrorFailsTheRunAfterTheRowsBeforeIt) {
  REQUIRE_PG();
  const exporttest::TextRun run =
      exporttest::RunTextExport(FailingMidwaySource(), kFailingSelect, ",", false, false, 0);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.log.find("division by zero"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Transfer failed at row 101 (rows written: 100): "), std::string::npos) << run.log;
  for (const std::string& message : run.messages) EXPECT_EQ(message.rfind("2:", 0), std::string::npos);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back(), "1:Records exported so far: 100");
  std::string expected;
  for (int n = 1; n <= 100; ++n)
    expected += std::to_string(n) + "," + std::to_string(1 / (150 - n)) + ",\r\n";
  EXPECT_EQ(run.output, expected);
}

// Text described as VARCHAR arrives longer than its bound buffer: the driver's "truncated"
// warning is no loss, since the value is read again whole, and the log does not claim one.
TEST(PostgresTransfer, AValueReadAgainWholeLogsNoTruncation) {
  REQUIRE_PG();
  exporttest::Endpoint source = exporttest::PostgresEndpoint();
  testenv::addPgDsn(source.dsn, source.location, "TextAsLongVarchar=0");
  source.Shell("CREATE TABLE big (id INTEGER, note TEXT); INSERT INTO big VALUES (1, repeat('x', 100000)), (2, 'short')");
  const exporttest::Endpoint target = exporttest::SqliteEndpoint();
  target.Shell("CREATE TABLE big (id INTEGER, note TEXT)");
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t = exporttest::TransferTemplate(file, source, target, "big", "SELECT id, note FROM big ORDER BY id", "id, note");
  TXFerData run(nullptr);
  EXPECT_TRUE(run.Run(t));
  EXPECT_EQ(target.Shell("SELECT id, length(note) FROM big ORDER BY id"), "1|100000\n2|5\n");
  const std::string log = exporttest::ReadFile(TransferLogName(file));
  EXPECT_EQ(log.find("truncated"), std::string::npos) << log;
}

TEST(PostgresTransfer, AFetchErrorFailsTheRunAndKeepsTheRowsBeforeIt) {
  REQUIRE_PG();
  const exporttest::Endpoint source = FailingMidwaySource();
  const exporttest::Endpoint target = exporttest::SqliteEndpoint();
  target.Shell("CREATE TABLE t (n INTEGER, d INTEGER)");
  TExpFmt t(testenv::newTempPath(".sxt"), '0');
  t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password,
                target.dsn, "t", "", kFailingSelect, "");
  t.SetTargetFields({{"n", 1}, {"d", 1}});
  TXFerData run(nullptr);
  EXPECT_FALSE(run.Run(t));
  EXPECT_EQ(target.Shell("SELECT count(*), max(n) FROM t"), "100|100\n");
  const std::string log = exporttest::ReadFile(TransferLogName(t.GetFileName()));
  EXPECT_NE(log.find("Transfer failed at row 101 (rows written: 100): "), std::string::npos) << log;
}

}  // namespace

namespace {

// The driver names a timestamp column "timestamp without time zone": its proposed column has no
// zone either. A SQLite BLOB, reported as BINARY(255), gets a type that holds any length unpadded.
TEST(PostgresCreateTable, ProposedColumnsKeepTimestampsWithoutZoneAndBinaryUnpadded) {
  REQUIRE_PG();
  exporttest::ExpectValueKindsTransferred(exporttest::PostgresEndpoint(), exporttest::PostgresEndpoint(),
                                          exporttest::TargetTable::Proposed, {"ts"});
  exporttest::ExpectValueKindsTransferred(exporttest::SqliteEndpoint(), exporttest::PostgresEndpoint(),
                                          exporttest::TargetTable::Proposed, {"bin"});
}

class PostgresValueKinds : public testing::TestWithParam<exporttest::TransferDirection> {};

TEST_P(PostgresValueKinds, EveryKindArrivesWholeOrIsRefused) {
  REQUIRE_PG();
  exporttest::ExpectEveryValueKindWholeOrRefused(GetParam().source, GetParam().target, GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Directions, PostgresValueKinds,
                         testing::ValuesIn(exporttest::BothTables(
                             {{exporttest::Engine::Postgres, exporttest::Engine::Sqlite},
                              {exporttest::Engine::Postgres, exporttest::Engine::Postgres},
                              {exporttest::Engine::Sqlite, exporttest::Engine::Postgres}})),
                         [](const auto& info) { return exporttest::DirectionName(info.param); });

class PostgresCatalogKinds : public testing::TestWithParam<exporttest::TransferDirection> {};

TEST_P(PostgresCatalogKinds, EveryKindArrivesWholeOrIsRefused) {
  REQUIRE_PG();
  exporttest::ExpectCatalogKindsWholeOrRefused(GetParam().source, GetParam().target, GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Directions, PostgresCatalogKinds,
                         testing::ValuesIn(exporttest::BothTables(
                             {{exporttest::Engine::Postgres, exporttest::Engine::Postgres},
                              {exporttest::Engine::Postgres, exporttest::Engine::Sqlite},
                              {exporttest::Engine::Sqlite, exporttest::Engine::Postgres}})),
                         [](const auto& info) { return exporttest::DirectionName(info.param); });

// Times travel as their text: every fraction digit arrives, into existing and proposed tables.
TEST(PostgresTransfer, TimesKeepEveryFractionDigit) {
  REQUIRE_PG();
  using exporttest::Engine;
  for (const auto& [source, target] : {std::pair(Engine::Postgres, Engine::Postgres),
                                       std::pair(Engine::Postgres, Engine::Sqlite),
                                       std::pair(Engine::Sqlite, Engine::Postgres)})
    for (const exporttest::TargetTable table : {exporttest::TargetTable::Existing, exporttest::TargetTable::Proposed}) {
      SCOPED_TRACE(exporttest::DirectionName({source, target, table}));
      exporttest::ExpectValueKindsTransferred(exporttest::EndpointOn(source), exporttest::EndpointOn(target), table,
                                              {"tm"});
    }
}

// Its driver gives infinity as a real date, a date BC without its era, a year beyond 9999 as
// zeros and a uuid in capitals: such kinds go as the server's own text, whole into PostgreSQL and
// SQLite, existing tables and proposed ones alike.
TEST(PostgresTransfer, KindsItsDriverChangesArriveAsTheServersText) {
  REQUIRE_PG();
  using valuekinds::Form;
  const std::vector<valuekinds::Kind> kinds = {
      {.column = "ts_inf", .type = "timestamp(6)", .form = Form::Timestamp,
       .literals = {"'infinity'", "'-infinity'", "'294276-12-31 23:59:59.999999'", "'4713-01-01 00:00:00 BC'",
                    "'9999-12-31 23:59:59'"},
       .texts = {"infinity", "-infinity", "294276-12-31 23:59:59.999999", "4713-01-01 00:00:00 BC",
                 "9999-12-31 23:59:59"}},
      {.column = "day_inf", .type = "date", .form = Form::Date,
       .literals = {"'infinity'", "'-infinity'", "'0044-03-15 BC'", "'5874897-12-31'", "'2024-02-29'"},
       .texts = {"infinity", "-infinity", "0044-03-15 BC", "5874897-12-31", "2024-02-29"}},
      {.column = "tz_inf", .type = "timestamptz", .form = Form::Text,
       .literals = {"'infinity'", "'-infinity'"}, .texts = {"infinity", "-infinity"}},
      {.column = "u", .type = "uuid", .form = Form::Text, .literals = {"'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'"},
       .texts = {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}},
  };
  using exporttest::Engine;
  for (const Engine target : {Engine::Postgres, Engine::Sqlite})
    for (const exporttest::TargetTable table : {exporttest::TargetTable::Existing, exporttest::TargetTable::Proposed}) {
      SCOPED_TRACE(exporttest::DirectionName({Engine::Postgres, target, table}));
      exporttest::ExpectKindsTransferred(exporttest::PostgresEndpoint(), exporttest::EndpointOn(target), table, kinds);
    }
}

// Money goes as its text: its driver reports it as a double, which rounded 17 digits. A money
// column takes the text whole, and so does the text column proposed for it.
TEST(PostgresTransfer, MoneyArrivesAsItsText) {
  REQUIRE_PG();
  const valuekinds::Kind money{.column = "m", .type = "money", .form = valuekinds::Form::Text,
                               .literals = {"'12345678901234567.89'", "'-0.01'", "NULL"},
                               .texts = {"$12,345,678,901,234,567.89", "-$0.01", std::nullopt}};
  using exporttest::Engine;
  for (const Engine target : {Engine::Postgres, Engine::Sqlite})
    for (const exporttest::TargetTable table : {exporttest::TargetTable::Existing, exporttest::TargetTable::Proposed}) {
      SCOPED_TRACE(exporttest::DirectionName({Engine::Postgres, target, table}));
      exporttest::ExpectKindsTransferred(exporttest::PostgresEndpoint(), exporttest::EndpointOn(target), table, {money});
    }
}

// Kinds its driver reports as short text (an interval as 30 characters, bit(8) as 4, a timetz(6)
// as 6, JSON as 255) get proposed columns that hold any length of their text.
TEST(PostgresCreateTable, KindsReportedAsShortTextGetColumnsThatHoldTheirText) {
  REQUIRE_PG();
  using valuekinds::Form;
  const std::string bits(100, '1');
  std::string json = "'{\"a\": \"";
  json += std::string(5500, 'x') + "\"}'";
  const std::vector<valuekinds::Kind> kinds = {
      {.column = "iv", .type = "interval", .form = Form::Text, .literals = {"'1 year 2 mons 3 days 04:05:06.789'"},
       .texts = {"1 year 2 mons 3 days 04:05:06.789"}},
      {.column = "b8", .type = "bit(8)", .form = Form::Text, .literals = {"B'10100101'"}, .texts = {"10100101"}},
      {.column = "vb", .type = "bit varying(100)", .form = Form::Text, .literals = {"B'" + bits + "'"}, .texts = {bits}},
      {.column = "tz", .type = "time(6) with time zone", .form = Form::Text, .literals = {"'12:34:56.789012+05:30'"},
       .texts = {"12:34:56.789012+05:30"}},
      {.column = "js", .type = "json", .form = Form::Text, .literals = {json},
       .texts = {json.substr(1, json.size() - 2)}},
      {.column = "arr", .type = "integer[]", .form = Form::Text, .literals = {"'{1,2,3,-4}'"}, .texts = {"{1,2,3,-4}"}},
  };
  using exporttest::Engine;
  for (const Engine target : {Engine::Postgres, Engine::Sqlite}) {
    SCOPED_TRACE(exporttest::DirectionName({Engine::Postgres, target, exporttest::TargetTable::Proposed}));
    exporttest::ExpectKindsTransferred(exporttest::PostgresEndpoint(), exporttest::EndpointOn(target),
                                       exporttest::TargetTable::Proposed, kinds);
  }
}

// SQLite keeps NaN as NULL: such a value fails its row there, named; PostgreSQL takes it whole.
TEST(PostgresTransfer, NaNFailsItsRowWhereTheTargetWouldKeepNull) {
  REQUIRE_PG();
  const valuekinds::Kind nan{.column = "dbl_nan", .type = "double precision", .form = valuekinds::Form::Double,
                             .literals = {"CAST('1.5' AS double precision)", "CAST('NaN' AS double precision)"},
                             .texts = {"1.5", "nan"}};
  using exporttest::Engine;
  for (const exporttest::TargetTable table : {exporttest::TargetTable::Existing, exporttest::TargetTable::Proposed}) {
    SCOPED_TRACE(exporttest::DirectionName({Engine::Postgres, Engine::Sqlite, table}));
    exporttest::ExpectKindsRefused(exporttest::PostgresEndpoint(), exporttest::SqliteEndpoint(), table, {nan},
                                   "Transfer failed at row 2 (rows written: 1): The value nan of column dbl_nan in "
                                   "row 2 is NaN, which the target keeps as NULL",
                                   1);
    exporttest::ExpectKindsTransferred(exporttest::PostgresEndpoint(), exporttest::PostgresEndpoint(), table, {nan});
  }
}

// SQLite keeps a double, a number in a NUMERIC column or an integer beyond 64 bits as its double,
// read by its driver with 15 digits: each reaches an exact column with every digit; a text in an
// integer column reaches PostgreSQL's integer, which refuses it at its row, named.
TEST(PostgresTransfer, SqliteStorageClassesReachExactColumnsWhole) {
  REQUIRE_PG();
  using valuekinds::Form;
  const valuekinds::Kind real{.column = "n", .type = "NUMERIC(65,30)", .form = Form::Double,
                              .literals = {"0.1", "3.141592653589793", "0.30000000000000004", "-2.5", "12"},
                              .texts = {"0.10000000000000001", "3.1415926535897931", "0.30000000000000004", "-2.5",
                                        "12"}};
  const valuekinds::Kind big{.column = "big", .type = "NUMERIC", .form = Form::Double,
                             .literals = {"1.8446744073709552e19", "-9.22337203685478e18"},
                             .texts = {"1.8446744073709552e+19", "-9.22337203685478e+18"}};
  exporttest::ExpectKindsTransferred(exporttest::SqliteEndpoint(), exporttest::PostgresEndpoint(),
                                     exporttest::TargetTable::Existing, {real, big});
  const valuekinds::Kind text{.column = "i", .type = "BIGINT", .form = Form::Text, .literals = {"1", "'12abc'"},
                              .texts = {"1", "12abc"}};
  exporttest::ExpectKindsRefused(exporttest::SqliteEndpoint(), exporttest::PostgresEndpoint(),
                                 exporttest::TargetTable::Existing, {text},
                                 "Transfer failed at row 2 (rows written: 1): ", 1);
  const valuekinds::Kind beyond{.column = "i", .type = "BIGINT", .form = Form::Double,
                                .literals = {"1", "1.8446744073709552e19"}, .texts = {"1", "1.8446744073709552e+19"}};
  exporttest::ExpectKindsRefused(exporttest::SqliteEndpoint(), exporttest::PostgresEndpoint(),
                                 exporttest::TargetTable::Existing, {beyond},
                                 "Transfer failed at row 2 (rows written: 1): ", 1);
}

TEST(PostgresCreateTable, TheProposedTableTakesEveryItem) {
  REQUIRE_PG();
  exporttest::ExpectProposedTableTakesEveryItem(exporttest::SqliteEndpoint(), exporttest::PostgresEndpoint());
  exporttest::ExpectProposedTableTakesEveryItem(exporttest::PostgresEndpoint(), exporttest::SqliteEndpoint());
}

}  // namespace

namespace {

// Every direction with PostgreSQL on one side but MariaDB (in the MariaDB suite).
class PostgresProposedTable
    : public testing::TestWithParam<std::pair<exporttest::Engine, exporttest::Engine>> {};

TEST_P(PostgresProposedTable, KeepsEveryExtremeValue) {
  REQUIRE_PG();
  exporttest::ExpectProposedTableKeepsExtremes(exporttest::EndpointOn(GetParam().first),
                                               exporttest::EndpointOn(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, PostgresProposedTable,
    testing::Values(std::pair(exporttest::Engine::Postgres, exporttest::Engine::Sqlite),
                    std::pair(exporttest::Engine::Sqlite, exporttest::Engine::Postgres),
                    std::pair(exporttest::Engine::Postgres, exporttest::Engine::Postgres)),
    [](const auto& info) {
      auto name = [](exporttest::Engine e) {
        return e == exporttest::Engine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
      };
      return name(info.param.first) + "To" + name(info.param.second);
    });

}  // namespace

namespace {

// Kinds the driver has no name for are as wide as any value of theirs in fixed-length files, not
// the size the driver reports; dates, timestamps and uuids, which the driver gives changed, are
// read as the server's text of them.
TEST(PostgresTextExport, EachValueIsWrittenAsTheServerWritesItOrTheRunNamesIt) {
  REQUIRE_PG();
  struct Case {
    std::string expression;
    std::string written;  // the file's first line; or what the log says
    bool refused;
  };
  const Case cases[] = {
      {"B'10100101'::bit(8)", "10100101", false},
      {"'1 year 2 mons 3 days 04:05:06.789'::interval", "1 year 2 mons 3 days 04:05:06.789", false},
      {"'12:34:56.789012+05:30'::timetz(6)", "12:34:56.789012+05:30", false},
      {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", false},
      {"'infinity'::timestamp", "infinity", false},
      {"'-infinity'::timestamp", "-infinity", false},
      {"'294276-12-31 23:59:59.999999'::timestamp", "294276-12-31 23:59:59.999999", false},
      {"'4713-01-01 00:00:00.000001 BC'::timestamp", "4713-01-01 00:00:00.000001 BC", false},
      {"'4713-01-01 BC'::date", "4713-01-01 BC", false},
      {"'5874897-12-31'::date", "5874897-12-31", false},
      {"'-infinity'::date", "-infinity", false},
  };
  const exporttest::Endpoint e = exporttest::PostgresEndpoint();
  for (const Case& c : cases)
    for (const bool fixed : {false, true}) {
      SCOPED_TRACE(c.expression + (fixed ? " fixed" : " delimited"));
      const exporttest::TextRun run =
          exporttest::RunTextExport(e, "SELECT " + c.expression + " AS v, 1 AS \"w \"\"x\"", "|", fixed, true, 0);
      EXPECT_EQ(run.ok, !c.refused) << run.log;
      if (c.refused) {
        EXPECT_NE(run.log.find(c.written), std::string::npos) << run.log;
      } else {
        // The titles are the statement's own names, read as the server's text or not.
        const std::size_t rowStart = run.output.find("\r\n") + 2;
        std::string titles = run.output.substr(0, rowStart);
        titles.erase(std::remove(titles.begin(), titles.end(), ' '), titles.end());
        EXPECT_EQ(titles, fixed ? "v|w\"x|\r\n" : "v|\"w\"\"x\"|\r\n");
        const std::string line = run.output.substr(rowStart, run.output.find('|', rowStart) - rowStart);
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), c.written);
      }
    }
}

}  // namespace

namespace {

// Every kind of the server's own catalog through the text export, delimited and fixed-length.
TEST(PostgresTextExport, EveryCatalogKindIsWrittenWholeOrRefusedByName) {
  REQUIRE_PG();
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "delimited");
    exporttest::ExpectCatalogKindsExported(exporttest::PostgresEndpoint(), fixed);
  }
}

}  // namespace

namespace {

// The statement whose dates are read as the server's text is described before it runs, and runs
// once: a sequence it draws from moves one step a row.
TEST(PostgresTextExport, AStatementWithDatesRunsOnce) {
  REQUIRE_PG();
  const exporttest::Endpoint e = exporttest::PostgresEndpoint();
  TDereviDB db(nullptr, e.user, e.password, e.dsn, true);
  ASSERT_TRUE(db.ExecDerevi("CREATE SEQUENCE drawn"));
  const exporttest::TextRun run = exporttest::RunTextExport(
      e, "SELECT nextval('drawn') AS n, DATE '4713-01-01 BC' AS d", "|", false, false, 0);
  ASSERT_TRUE(run.ok) << run.log;
  EXPECT_EQ(run.output, "1|4713-01-01 BC|\r\n");
  ASSERT_TRUE(db.ExecDerevi("SELECT nextval('drawn')"));
  ASSERT_TRUE(db.Fetch());
  EXPECT_EQ(db.GetData(1, 32), "2");
}

}  // namespace
