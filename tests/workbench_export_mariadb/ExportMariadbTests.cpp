// Transfers and text exports that involve MariaDB, through the same checks as the other drivers.
#include "TextExportChecks.h"
#include "TransferChecks.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"

#include "CreateTable.h"
#include "OdbcTestEnv.h"
#include "Todbc.h"
#include "TransferLog.h"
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

class MariadbCatalogKinds : public MariadbValueKinds {};

TEST_P(MariadbCatalogKinds, EveryKindArrivesWholeOrIsRefused) {
  ExpectCatalogKindsWholeOrRefused(GetParam().source, GetParam().target, GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Directions, MariadbCatalogKinds,
                         testing::ValuesIn(BothTables({{Engine::Mariadb, Engine::Mariadb},
                                                       {Engine::Mariadb, Engine::Postgres},
                                                       {Engine::Mariadb, Engine::Sqlite},
                                                       {Engine::Postgres, Engine::Mariadb},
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

// A negative TINYINT goes as the signed integer it is (SQLite's driver takes a tiny integer
// parameter as unsigned: -5 arrived as 251).
TEST(MariadbTransfer, NegativeTinyIntegersKeepTheirSign) {
  REQUIRE_SERVER(kMaria);
  const valuekinds::Kind tiny{.column = "ti", .type = "TINYINT", .form = valuekinds::Form::Integer,
                              .literals = {"-128", "-5", "-1", "0", "127", "NULL"},
                              .texts = {"-128", "-5", "-1", "0", "127", std::nullopt}};
  for (const Engine target : {Engine::Sqlite, Engine::Mariadb})
    for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed}) {
      SCOPED_TRACE(DirectionName({Engine::Mariadb, target, table}));
      ExpectKindsTransferred(MariadbEndpoint(), EndpointOn(target), table, {tiny});
    }
}

// Runs the transfer of `columns` ("id, x") from source's table src into target's table dst; the
// run's result and its log.
std::pair<bool, std::string> TransferFromSrc(const Endpoint& source, const Endpoint& target, const std::string& columns) {
  const std::string file = testenv::newTempPath(".sxt");
  TExpFmt t = TransferTemplate(file, source, target, "dst", "SELECT " + columns + " FROM src ORDER BY id", columns);
  TXFerData run(nullptr);
  const bool ok = run.Run(t);
  return {ok, ReadFile(TransferLogName(file))};
}

// A target not in strict mode keeps a value it cannot hold cut or converted, with a warning its
// driver does not pass on, and rounds a number to its column's scale without one: each such
// value fails its row, named, and the rows before it are written whole.
TEST(MariadbTransfer, AValueTheTargetWouldCutOrConvertFailsItsRow) {
  REQUIRE_SERVER(kMaria);
  const Endpoint source = SqliteEndpoint();
  source.Shell("CREATE TABLE src (id INTEGER, n TEXT, v TEXT, d TEXT);"
               "INSERT INTO src VALUES (1, '12', 'abc', '1.5'), (2, '12abc', 'ab', '1.25'), (3, '5', 'abcdef', '1.005');");
  Endpoint target = MariadbEndpoint();
  target.dsn += "_lax";
  testenv::addMariaDsn(target.dsn, target.location, "INITSTMT=SET SESSION sql_mode=''");
  {
    // The data source's sessions are not strict: a plain INSERT keeps the cut value.
    TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
    ASSERT_TRUE(db.ExecDerevi("CREATE TABLE lax (n INT)"));
    ASSERT_TRUE(db.ExecDerevi("INSERT INTO lax VALUES ('12abc')"));
  }
  target.Shell("CREATE TABLE dst (id INT, n INT, v VARCHAR(3), d DECIMAL(5,2))");
  const struct {
    const char* columns;
    const char* logged;
    const char* kept;
  } cases[] = {
      {"id, n", "Transfer failed at row 2 (rows written: 1): The value 12abc of column n in row 2 was taken by the "
                "target only with a warning",
       "1|12\n"},
      {"id, v", "Transfer failed at row 3 (rows written: 2): ", "1|abc\n2|ab\n"},
      {"id, d", "Transfer failed at row 3 (rows written: 2): The value 1.005 of column d in row 3 has more fraction "
                "digits than the target's column keeps (2)",
       "1|1.50\n2|1.25\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    target.Shell("DELETE FROM dst");
    const auto [ok, log] = TransferFromSrc(source, target, c.columns);
    EXPECT_FALSE(ok) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(target.Shell(std::string("SELECT ") + c.columns + " FROM dst ORDER BY id"), c.kept);
  }
}

// Proposed columns keep a kind's values as the source has them: an ENUM's and a SET's without the
// blanks a fixed-length column pads them with, a PostgreSQL boolean as a boolean, not its text.
TEST(MariadbCreateTable, ProposedColumnsKeepEnumsSetsAndBooleans) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  using valuekinds::Form;
  const std::vector<valuekinds::Kind> kinds = {
      {.column = "e", .type = "ENUM('a','bb')", .form = Form::Text, .literals = {"'a'", "'bb'"}, .texts = {"a", "bb"}},
      {.column = "st", .type = "SET('x','yy')", .form = Form::Text, .literals = {"'x'", "'x,yy'", "''"},
       .texts = {"x", "x,yy", ""}},
  };
  for (const Engine target : {Engine::Postgres, Engine::Sqlite, Engine::Mariadb}) {
    SCOPED_TRACE(DirectionName({Engine::Mariadb, target, TargetTable::Proposed}));
    ExpectKindsTransferred(MariadbEndpoint(), EndpointOn(target), TargetTable::Proposed, kinds);
  }
  const Endpoint source = PostgresEndpoint();
  std::vector<TDBFields> columns;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Prepare("SELECT true AS flag"));
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
  }
  const Endpoint target = MariadbEndpoint();
  TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
  std::string table = "flags";
  const std::string create = BuildCreateTable(table, columns, CreateTableTargetOf(db));
  EXPECT_NE(create.find("BOOL"), std::string::npos) << create;
  ExpectValueKindsTransferred(source, target, TargetTable::Proposed, {"flag"});
}

// A BIT(n) column goes as its bytes into a MariaDB BIT column and as its n binary digits
// elsewhere; the proposed column is BIT(n) on MariaDB (not bytes padded to twice their length) and
// text on the others.
TEST(MariadbTransfer, BitStringsArriveAsTheirBits) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  const Endpoint source = MariadbEndpoint();
  source.Shell("CREATE TABLE src (id INT, b BIT(64), b9 BIT(9));"
               "INSERT INTO src VALUES (1, b'101', b'100000001'), (2, 0xFFFFFFFFFFFFFFFF, b'0'), (3, 0, NULL);");
  const std::string rows = "1|" + std::string(61, '0') + "101|100000001\n2|" + std::string(64, '1') + "|" +
                           std::string(9, '0') + "\n3|" + std::string(64, '0') + "|";
  std::vector<TDBFields> columns;
  {
    TDereviDB db(nullptr, source.user, source.password, source.dsn, true);
    ASSERT_TRUE(db.Prepare("SELECT id, b, b9 FROM src ORDER BY id"));
    ASSERT_TRUE(db.GetResultColumns(columns, nullptr));
  }
  for (const Engine engine : {Engine::Mariadb, Engine::Postgres, Engine::Sqlite})
    for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed}) {
      SCOPED_TRACE(DirectionName({Engine::Mariadb, engine, table}));
      const Endpoint target = EndpointOn(engine);
      if (table == TargetTable::Existing) {
        target.Shell(target.Pick("CREATE TABLE dst (id INTEGER, b TEXT, b9 TEXT)",
                                 "CREATE TABLE dst (id INTEGER, b bit(64), b9 bit varying(9))",
                                 "CREATE TABLE dst (id INT, b BIT(64), b9 BIT(9))"));
      } else {
        TDereviDB db(nullptr, target.user, target.password, target.dsn, true);
        std::string name = "dst";
        const std::string create = BuildCreateTable(name, columns, CreateTableTargetOf(db));
        if (engine == Engine::Mariadb) {
          EXPECT_NE(create.find("BIT(64)"), std::string::npos) << create;
        }
        ASSERT_TRUE(db.ExecDerevi(create)) << create;
      }
      const auto [ok, log] = TransferFromSrc(source, target, "id, b, b9");
      EXPECT_TRUE(ok) << log;
      EXPECT_EQ(target.Shell(target.Pick("SELECT id, b, b9 FROM dst ORDER BY id",
                                         "SELECT id, b::text, b9::text FROM dst ORDER BY id",
                                         "SELECT id, LPAD(BIN(b), 64, '0'), LPAD(BIN(b9), 9, '0') FROM dst ORDER BY id")),
                rows + target.Pick("", "", "NULL") + "\n");
    }
}

// A zero date is a value the source holds: it goes as its text where the target takes it.
TEST(MariadbTransfer, AZeroDateArrivesWhereTheTargetTakesIt) {
  REQUIRE_SERVER(kMaria);
  using valuekinds::Form;
  const std::vector<valuekinds::Kind> kinds = {
      {.column = "z", .type = "DATE", .form = Form::Date, .literals = {"'0000-00-00'", "'2024-02-29'"},
       .texts = {"0000-00-00", "2024-02-29"}},
      {.column = "zt", .type = "DATETIME", .form = Form::Timestamp, .literals = {"'0000-00-00 00:00:00'"},
       .texts = {"0000-00-00 00:00:00"}},
  };
  for (const Engine target : {Engine::Mariadb, Engine::Sqlite})
    for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed}) {
      SCOPED_TRACE(DirectionName({Engine::Mariadb, target, table}));
      ExpectKindsTransferred(MariadbEndpoint(), EndpointOn(target), table, kinds);
    }
}

// PostgreSQL's infinite timestamps go as its text, which MariaDB refuses at the first row: nothing
// is written in their place.
TEST(MariadbTransfer, AnInfiniteTimestampFailsItsRow) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  const valuekinds::Kind infinite{.column = "ts_inf", .type = "timestamp(6)", .form = valuekinds::Form::Timestamp,
                                  .literals = {"'infinity'", "'-infinity'"}, .texts = {"infinity", "-infinity"}};
  for (const TargetTable table : {TargetTable::Existing, TargetTable::Proposed}) {
    SCOPED_TRACE(DirectionName({Engine::Postgres, Engine::Mariadb, table}));
    ExpectKindsRefused(PostgresEndpoint(), MariadbEndpoint(), table, {infinite},
                       "Transfer failed at row 1 (rows written: 0): ", 0);
  }
}

// A value written into an existing column of another kind that would keep it changed fails its
// row, named, the rows before it whole: a number a single-precision column rounds, bytes with a
// NUL into a PostgreSQL column of text.
struct ColumnOfAnotherKind {
  const char* name;
  Engine source;
  valuekinds::Kind kind;
  Engine target;
  valuekinds::Kind column;
  const char* logged;
  std::size_t rowsKept;
};

void PrintTo(const ColumnOfAnotherKind& c, std::ostream* os) { *os << c.name; }

class MariadbColumnOfAnotherKind : public testing::TestWithParam<ColumnOfAnotherKind> {};

TEST_P(MariadbColumnOfAnotherKind, AValueItWouldKeepChangedFailsItsRow) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  const ColumnOfAnotherKind& c = GetParam();
  ExpectKindsRefused(EndpointOn(c.source), EndpointOn(c.target), TargetTable::Existing, {c.kind}, c.logged,
                     c.rowsKept, {c.column});
}

using valuekinds::Form;
using valuekinds::Kind;

INSTANTIATE_TEST_SUITE_P(
    Columns, MariadbColumnOfAnotherKind,
    testing::Values(
        ColumnOfAnotherKind{"DoubleIntoMariadbFloat", Engine::Mariadb,
                            Kind{.column = "v", .type = "DOUBLE", .form = Form::Double,
                                 .literals = {"1.5", "16777216", "0.1"}},
                            Engine::Mariadb, Kind{.column = "v", .type = "FLOAT", .form = Form::Single},
                            "in row 3 is a number that the target's single-precision column keeps as 0.10000000149011612", 2},
        ColumnOfAnotherKind{"DoubleIntoPostgresReal", Engine::Postgres,
                            Kind{.column = "v", .type = "double precision", .form = Form::Double,
                                 .literals = {"-1.5", "1e300"}},
                            Engine::Postgres, Kind{.column = "v", .type = "real", .form = Form::Single},
                            "in row 2 is a number beyond the target's single-precision column", 1},
        ColumnOfAnotherKind{"BigintIntoPostgresReal", Engine::Mariadb,
                            Kind{.column = "v", .type = "BIGINT", .form = Form::Integer,
                                 .literals = {"16777216", "9223372036854775807"}},
                            Engine::Postgres, Kind{.column = "v", .type = "real", .form = Form::Single},
                            "in row 2 is a number that the target's single-precision column keeps as", 1},
        ColumnOfAnotherKind{"BytesWithANulIntoPostgresText", Engine::Mariadb,
                            Kind{.column = "v", .type = "BLOB", .form = Form::Binary, .literals = {"x'41'", "x'4100'"}},
                            Engine::Postgres, Kind{.column = "v", .type = "text", .form = Form::Text},
                            "The value X'4100' of column v in row 2 holds a NUL byte", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A SQLite column of text affinity keeps a double written into it as its text of 15 digits: a
// double or float goes there as its shortest text, every digit kept, from each server.
TEST(MariadbTransfer, ADoubleReachesASqliteTextColumnAsItsShortestText) {
  REQUIRE_SERVER(kMaria);
  REQUIRE_SERVER(kPostgres);
  using valuekinds::Form;
  using valuekinds::Kind;
  const std::vector<std::string> doubles = {"0.1", "1.7976931348623157e308", "0.30000000000000004",
                                            "-2.2250738585072014e-308", "4.9406564584124654e-324"};
  const struct {
    const char* name;
    Engine source;
    Kind kind;
  } cases[] = {
      {"a MariaDB DOUBLE", Engine::Mariadb, Kind{.column = "v", .type = "DOUBLE", .form = Form::Double, .literals = doubles}},
      {"a PostgreSQL double precision", Engine::Postgres,
       Kind{.column = "v", .type = "double precision", .form = Form::Double,
            .literals = {"0.1", "1.7976931348623157e308", "0.30000000000000004", "'NaN'", "'-Infinity'"}}},
      {"a PostgreSQL real", Engine::Postgres,
       Kind{.column = "v", .type = "real", .form = Form::Single, .literals = {"0.1", "3.4028235e38", "1e-45"}}},
      {"a SQLite REAL", Engine::Sqlite, Kind{.column = "v", .type = "REAL", .form = Form::Double, .literals = doubles}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectKindsTransferred(EndpointOn(c.source), SqliteEndpoint(), TargetTable::Existing, {c.kind},
                           {Kind{.column = "v", .type = "TEXT", .form = Form::Text}});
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

namespace {

// Every kind of the server's own catalog through the text export, delimited and fixed-length.
TEST(MariadbTextExport, EveryCatalogKindIsWrittenWholeOrRefusedByName) {
  REQUIRE_SERVER(kMaria);
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed" : "delimited");
    exporttest::ExpectCatalogKindsExported(exporttest::MariadbEndpoint(), fixed);
  }
}

}  // namespace
