// Transfers and text exports that involve MariaDB, through the same checks as the other drivers.
#include "TextExportChecks.h"
#include "TransferChecks.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"

#include "OdbcTestEnv.h"
#include "XFerData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace {

using namespace exporttest;

const testenv::TestServer kMaria(testenv::ServerKind::Mariadb);
const testenv::TestServer kPostgres(testenv::ServerKind::Postgres);

struct Direction {
  const char* name;
  std::function<Endpoint()> source;
  std::function<Endpoint()> target;
};

const Direction kDirections[] = {
    {"SQLite to MariaDB", SqliteEndpoint, MariadbEndpoint},
    {"MariaDB to SQLite", MariadbEndpoint, SqliteEndpoint},
    {"MariaDB to MariaDB", MariadbEndpoint, MariadbEndpoint},
    {"PostgreSQL to MariaDB", PostgresEndpoint, MariadbEndpoint},
    {"MariaDB to PostgreSQL", MariadbEndpoint, PostgresEndpoint},
};

class MariadbTransfer : public testing::TestWithParam<Direction> {
 protected:
  void SetUp() override {
    REQUIRE_SERVER(kMaria);
    if (std::string(GetParam().name).find("PostgreSQL") != std::string::npos) REQUIRE_SERVER(kPostgres);
  }
};

TEST_P(MariadbTransfer, CopiesEveryValueWhole) {
  ExpectItemsCopied(GetParam().source(), GetParam().target());
}

TEST_P(MariadbTransfer, AProposedTableKeepsEveryExtremeValue) {
  ExpectProposedTableKeepsExtremes(GetParam().source(), GetParam().target());
}

TEST_P(MariadbTransfer, AnInsertErrorMidwayStopsTheRun) {
  ExpectInsertErrorStopsTheRun(GetParam().source(), GetParam().target());
}

INSTANTIATE_TEST_SUITE_P(Directions, MariadbTransfer, testing::ValuesIn(kDirections),
                         [](const testing::TestParamInfo<Direction>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

TEST(ValueKinds, MariadbKeepsEachValueAsRecorded) {
  REQUIRE_SERVER(kMaria);
  ExpectValueKindsAsRecorded(MariadbEndpoint());
}

TEST(MariadbTransfer, TimestampsReachSqliteWithEveryFractionDigit) {
  REQUIRE_SERVER(kMaria);
  ExpectTimestampsReachSqliteWhole(MariadbEndpoint());
}

// Not from SQLite: its driver reports a BLOB as BINARY(255), which is all a proposed column can
// know of it.
TEST(MariadbCreateTable, TheProposedTableTakesEveryItem) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  ExpectProposedTableTakesEveryItem(MariadbEndpoint(), SqliteEndpoint());
  ExpectProposedTableTakesEveryItem(MariadbEndpoint(), MariadbEndpoint());
  ExpectProposedTableTakesEveryItem(PostgresEndpoint(), MariadbEndpoint());
}

// The driver describes BIGINT UNSIGNED as BIGINT with the unsigned flag: the proposed column holds
// its largest value on every target.
TEST(MariadbCreateTable, AnUnsignedBigintKeepsItsLargestValue) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  for (const Engine target : {Engine::Mariadb, Engine::Postgres, Engine::Sqlite}) {
    SCOPED_TRACE(DirectionName({Engine::Mariadb, target, TargetTable::Proposed}));
    ExpectValueKindsTransferred(MariadbEndpoint(), EndpointOn(target), TargetTable::Proposed, {"u64"});
  }
}

class MariadbValueKinds : public testing::TestWithParam<TransferDirection> {
 protected:
  void SetUp() override {
    REQUIRE_SERVER(kMaria);
    if (GetParam().source == Engine::Postgres || GetParam().target == Engine::Postgres) REQUIRE_SERVER(kPostgres);
  }
};

TEST_P(MariadbValueKinds, EveryKindArrivesWholeOrIsRefused) {
  ExpectEveryValueKindWholeOrRefused(GetParam().source, GetParam().target, GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Directions, MariadbValueKinds,
                         testing::ValuesIn(BothTables({{Engine::Mariadb, Engine::Sqlite},
                                                       {Engine::Mariadb, Engine::Mariadb},
                                                       {Engine::Postgres, Engine::Mariadb},
                                                       {Engine::Mariadb, Engine::Postgres},
                                                       {Engine::Sqlite, Engine::Mariadb}})),
                         [](const auto& info) { return DirectionName(info.param); });

// Times travel as their text: every fraction digit and the sign arrive where the target holds
// them (MariaDB's own range reaches SQLite as text); PostgreSQL's time refuses a negative one,
// and that row fails.
TEST(MariadbTransfer, TimesKeepTheirFractionsAndSign) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed}) {
    ExpectValueKindsTransferred(MariadbEndpoint(), MariadbEndpoint(), table, {"tm", "tm_far"});
    ExpectValueKindsTransferred(MariadbEndpoint(), SqliteEndpoint(), table, {"tm", "tm_far"});
    ExpectValueKindsTransferred(MariadbEndpoint(), PostgresEndpoint(), table, {"tm"});
    ExpectValueKindsTransferred(PostgresEndpoint(), MariadbEndpoint(), table, {"tm"});
    ExpectValueKindsRefused(MariadbEndpoint(), PostgresEndpoint(), table, {"tm_far"},
                            "Transfer failed at row 1 (rows written: 0): ", 0);
  }
}

// A SQLite BLOB, reported as BINARY(255), gets a type that holds any length unpadded.
TEST(MariadbCreateTable, AProposedColumnForASqliteBlobHoldsAnyLengthUnpadded) {
  REQUIRE_SERVER(kMaria);
  ExpectValueKindsTransferred(SqliteEndpoint(), MariadbEndpoint(), TargetTable::Proposed, {"bin"});
}

TEST(MariadbTextExport, DelimitedValuesAreWholeAndQuotedWhereNeeded) {
  REQUIRE_SERVER(kMaria);
  ExpectDelimitedItems(MariadbEndpoint());
}

TEST(MariadbTextExport, NullOptionAndLongValues) {
  REQUIRE_SERVER(kMaria);
  ExpectNullOptionAndLongValues(MariadbEndpoint());
}

TEST(MariadbTextExport, LongValuesAreWholeInTheirRows) {
  REQUIRE_SERVER(kMaria);
  exporttest::ExpectLongValuesWholeInTheirRows(exporttest::MariadbEndpoint());
}

TEST(MariadbTextExport, FixedLengthColumnsKeepTheirWidths) {
  REQUIRE_SERVER(kMaria);
  ExpectFixedLengthItems(MariadbEndpoint());
}

TEST(MariadbTextExport, BinaryValuesAreWholeHexadecimalLiterals) {
  REQUIRE_SERVER(kMaria);
  ExpectBytesAsHexLiterals(MariadbEndpoint());
}

TEST(MariadbTextExport, ProgressEveryHundredRows) {
  REQUIRE_SERVER(kMaria);
  ExpectProgressEveryHundredRows(
      MariadbEndpoint(),
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 250) SELECT n FROM r");
}

// utf8mb4 text with 4-byte characters, short and across the long-data chunks.
constexpr const char* kWordsTable = "words (id INTEGER, word VARCHAR(3), note ";

Endpoint MariadbWords() {
  const Endpoint maria = MariadbEndpoint();
  maria.Shell(std::string("CREATE TABLE ") + kWordsTable + "LONGTEXT);"
              "INSERT INTO words VALUES (1, '\U0001F600\u00E9\u20AC', repeat('a\U0001F600', 30000))");
  return maria;
}

TEST(MariadbTextExport, FourByteCharactersAreWhole) {
  REQUIRE_SERVER(kMaria);
  const TextRun run = RunTextExport(MariadbWords(), "SELECT id, word, note FROM words", ",", false, false, 0);
  EXPECT_TRUE(run.ok) << run.log;
  std::string note;
  for (int i = 0; i < 30000; ++i) note += "a\U0001F600";
  const std::string expected = "1,\U0001F600\u00E9\u20AC," + note + ",\r\n";
  EXPECT_EQ(run.output.size(), expected.size());
  EXPECT_TRUE(run.output == expected) << run.output.substr(0, 100);
}

TEST(MariadbTransfer, FourByteCharactersAreWhole) {
  REQUIRE_SERVER(kMaria);
  for (const Endpoint& target : {SqliteEndpoint(), MariadbEndpoint()}) {
    SCOPED_TRACE(target.dsn);
    const Endpoint source = MariadbWords();
    target.Shell(std::string("CREATE TABLE ") + kWordsTable + target.Type("text") + ")");
    TExpFmt t(testenv::newTempPath(".sxt"), '0');
    t.SetTransfer(source.user, source.password, source.dsn, target.user, target.password,
                  target.dsn, "words", "", "SELECT id, word, note FROM words", "");
    t.SetTargetFields({{"id", 1}, {"word", 1}, {"note", 1}});
    TXFerData run(nullptr);
    EXPECT_TRUE(run.Run(t));
    EXPECT_EQ(target.Shell("SELECT word, " + target.TextBytes("note") +
                           ", substr(note, 59999) FROM words"),
              "\U0001F600\u00E9\u20AC|150000|a\U0001F600\n");
  }
}

TEST(MariadbTextExport, EveryValueKindIsWrittenAsItsText) {
  REQUIRE_SERVER(kMaria);
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed length" : "delimited");
    ExpectValueKindsExported(MariadbEndpoint(), fixed);
  }
}

}  // namespace
