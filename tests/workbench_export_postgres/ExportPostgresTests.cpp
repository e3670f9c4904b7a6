// Transfers that involve PostgreSQL, in the three directions that have it on one side.
#include "OdbcTestEnv.h"
#include "PgTestServer.h"
#include "TransferLog.h"
#include "XFerData.h"
#include "TextExportChecks.h"
#include "TransferChecks.h"
#include "TextValueKinds.h"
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

// The driver gives a timestamp beyond the year 9999 as "0000-00-00 00:00:00" (its structure as
// today's date): the row fails, naming the value, instead of being written so; the BC timestamp
// before it arrives whole.
TEST(PostgresTransfer, ATimestampTheDriverCannotConvertFailsItsRow) {
  REQUIRE_PG();
  using exporttest::Engine;
  for (const Engine target : {Engine::Sqlite, Engine::Postgres})
    for (const exporttest::TargetTable table : {exporttest::TargetTable::Existing, exporttest::TargetTable::Proposed}) {
      SCOPED_TRACE(exporttest::DirectionName({Engine::Postgres, target, table}));
      exporttest::ExpectValueKindsRefused(
          exporttest::PostgresEndpoint(), exporttest::EndpointOn(target), table, {"ts_far"},
          "Transfer failed at row 2 (rows written: 1): The value 0000-00-00 00:00:00 of column ts_far in row 2", 1);
    }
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
