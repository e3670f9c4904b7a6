// Generation runs on the PostgreSQL driver: typed columns, a real foreign-key constraint.
#include "GenerationChecks.h"
#include "SourceValueKinds.h"
#include "ValueChecks.h"
#include "PgTestServer.h"

#include <gtest/gtest.h>

namespace {

using namespace testdatatest;

// A schema and a table named with dots: the run reads that table's columns and fills it, with no
// boundary guessed at a dot.
TEST(PostgresGeneration, AnOwnerAndATableNamedWithDotsAreFilled) {
  // Every test here starts with REQUIRE_PG before it builds a target, so it never reaches
  // PostgresTarget or the shared checks without it.
  REQUIRE_PG();
  const Target t = PostgresTarget();
  // The double quotes keep each dotted word as one identifier, so the server holds a schema
  // literally named a.b and in it a table literally named c.d.
  t.Shell("create schema \"a.b\"; create table \"a.b\".\"c.d\" (id int, note varchar(20));");
  // The owner and the table are given as two separate parts of TObjectName, so no dot has to be
  // split to find where the schema ends. 25 is the number of rows the run is asked to write.
  Generation g(t, TObjectName{"a.b", "c.d"}, 25);
  // Both columns, id and note, must have been read from the dotted table before the run starts; if
  // the name were split at a dot, the lookup would find another table or none.
  ASSERT_EQ(g.columns.size(), 2u);
  EXPECT_TRUE(g.Run());
  // The count quotes both parts again and must equal the 25 rows asked for at construction.
  EXPECT_EQ(t.Count("FROM \"a.b\".\"c.d\""), 25);
}

// Each remaining test runs one shared check from GenerationChecks.h against PostgresTarget(), so
// PostgreSQL and SQLite run the same expectations.
TEST(PostgresGeneration, EveryCategoryIsFilled) {
  REQUIRE_PG();
  ExpectEveryCategoryFilled(PostgresTarget());
}
TEST(PostgresGeneration, TheSameSeedRepeatsARun) {
  REQUIRE_PG();
  ExpectTheSameSeedRepeatsARun(PostgresTarget());
}
TEST(PostgresGeneration, NullChancesAreHonoured) {
  REQUIRE_PG();
  ExpectNullChancesHonoured(PostgresTarget());
}
TEST(PostgresGeneration, KeysStayUniqueOver100000Rows) {
  REQUIRE_PG();
  ExpectUniqueKeys(PostgresTarget(), 100000);
}
TEST(PostgresGeneration, ForeignKeysComeFromTheReferencedTable) {
  REQUIRE_PG();
  ExpectForeignKeysFromTheReferencedTable(PostgresTarget());
}
TEST(PostgresGeneration, TextFileColumnsShareALine) {
  REQUIRE_PG();
  ExpectTextFileColumnsShareALine(PostgresTarget());
}
TEST(PostgresGeneration, CommitAndRollbackFollowTheAnswers) {
  REQUIRE_PG();
  ExpectCommitAndRollbackAnswers(PostgresTarget());
}
TEST(PostgresGeneration, CancelStopsAtTheNextRow) {
  REQUIRE_PG();
  ExpectCancelMidRun(PostgresTarget());
}
TEST(PostgresGeneration, ADriverErrorStopsTheRunAndIsShown) {
  REQUIRE_PG();
  ExpectDriverErrorMidRun(PostgresTarget());
}
TEST(PostgresGeneration, TheInterimStatementRunsEveryNRows) {
  REQUIRE_PG();
  ExpectInterimStatement(PostgresTarget());
}
TEST(PostgresGeneration, SettingsThatDoNotMatchTheTableAreRefused) {
  REQUIRE_PG();
  ExpectSettingsThatDoNotMatchTheTableRefused(PostgresTarget());
}
TEST(PostgresGeneration, SourcesAreCopiedWholeUtf8AndNulls) {
  REQUIRE_PG();
  ExpectSourcesCopiedWhole(PostgresTarget());
}
TEST(PostgresGeneration, ASourceWithoutAValueStopsANotNullColumn) {
  REQUIRE_PG();
  ExpectASourceWithoutAValueStopsANotNullColumn(PostgresTarget());
}
TEST(PostgresGeneration, SourceValuesGoWholeOrAreRefusedByTheirColumn) {
  REQUIRE_PG();
  ExpectSourceValuesWholeOrRefusedByTheirColumn(PostgresTarget());
}
TEST(PostgresGeneration, DatesTimesAndTimestampsKeepTheirParts) {
  REQUIRE_PG();
  ExpectDatesTimesAndTimestampsWhole(PostgresTarget());
}
TEST(PostgresGeneration, TextColumnsAreFilledAndSourceTextsWhole) {
  REQUIRE_PG();
  ExpectTextColumnsFilledAndSourceTextsWhole(PostgresTarget());
}
TEST(PostgresGeneration, UniqueMasksWithLiteralsStayUnique) {
  REQUIRE_PG();
  ExpectUniqueMasksWithLiteralsStayUnique(PostgresTarget());
}
TEST(PostgresGeneration, BooleansTakeValuesOfTheirServerType) {
  REQUIRE_PG();
  ExpectBooleansOfTheServerType(PostgresTarget(""));
}
TEST(PostgresGeneration, RowCountsAreDigitsOnly) {
  REQUIRE_PG();
  ExpectRowCountsOfDigitsOnly(PostgresTarget());
}
TEST(PostgresGeneration, ASequenceAtItsLimitStopsTheRun) {
  REQUIRE_PG();
  ExpectASequenceAtItsLimitStopsTheRun(PostgresTarget());
}
TEST(PostgresGeneration, NumberSequencesOfSixtyFourBits) {
  REQUIRE_PG();
  ExpectNumberSequencesOfSixtyFourBits(PostgresTarget());
}
TEST(PostgresGeneration, EveryKindOver100000RowsReadsBackAsGenerated) {
  REQUIRE_PG();
  ExpectEveryKindOverManyRows(PostgresTarget(), 100000);
}

TEST(PostgresGeneration, EveryValueKindFromATableArrivesWholeOrIsRefused) {
  REQUIRE_PG();
  ExpectEveryValueKindFromATableWholeOrRefused(PostgresTarget());
}
// Kinds the driver names no type for come whole, not cut to the size it reports for them; dates
// and timestamps, which the driver gives changed (without era, infinity as a real date), come as
// the server's text of them.
TEST(PostgresGeneration, KindsOfAnySizeFromATableArriveWholeOrAreRefused) {
  REQUIRE_PG();
  using valuekinds::Form;
  // One hundred '1' digits, exactly the declared length of bit varying(100), so a value cut to a
  // shorter reported size would not compare equal.
  const std::string bits(100, '1');
  // Each entry gives a column name, its server type, the Form the value is read in, the literals
  // put into the source table, and the values expected back, with std::nullopt for NULL. The
  // timestamp and date literals include infinity, -infinity and BC years; 5874897-12-31 is the
  // latest date PostgreSQL accepts. All of these must come back as the server's own text.
  ExpectKindsFromATable(
      PostgresTarget(),
      {{{"tz", "timetz(6)", Form::Text, {"'12:34:56.789012+05:30'", "NULL"}, {"12:34:56.789012+05:30", std::nullopt}}},
       {{"iv", "interval", Form::Text, {"'1 year 2 mons 3 days 04:05:06.789'"}, {"1 year 2 mons 3 days 04:05:06.789"}}},
       {{"bv", "bit varying(100)", Form::Text, {"B'" + bits + "'"}, {bits}}},
       {{"b8", "bit(8)", Form::Text, {"B'10100101'"}, {"10100101"}}},
       {{"ts", "timestamp", Form::Timestamp, {"'2024-02-29 13:45:10'", "'infinity'", "'-infinity'", "'4713-01-01 00:00:00 BC'"},
         {"2024-02-29 13:45:10", "infinity", "-infinity", "4713-01-01 00:00:00 BC"}}},
       {{"day", "date", Form::Date, {"'2024-02-29'", "'4713-01-01 BC'", "'5874897-12-31'", "'infinity'"},
         {"2024-02-29", "4713-01-01 BC", "5874897-12-31", "infinity"}}}});
}

TEST(PostgresGeneration, EveryValueKindFromAFileArrivesWholeOrIsRefused) {
  REQUIRE_PG();
  ExpectEveryValueKindFromAFileWholeOrRefused(PostgresTarget());
}

}  // namespace

namespace {

// These tests name the shared checks and targets with testdatatest:: written out.
TEST(PostgresGeneration, EveryCatalogKindFromATableArrivesWholeOrIsRefused) {
  REQUIRE_PG();
  testdatatest::ExpectCatalogKindsFromATable(testdatatest::PostgresTarget());
}
TEST(PostgresGeneration, EveryCatalogKindFromAFileArrivesWholeOrIsRefused) {
  REQUIRE_PG();
  testdatatest::ExpectCatalogKindsFromAFile(testdatatest::PostgresTarget());
}

// A uuid takes its text and bytea a table's bytes; text into bytea, whose bytes are not the text's
// value, is refused by what it is.
TEST(PostgresGeneration, UuidsAndBytesFromATableArriveWholeOrAreRefusedByWhatTheyAre) {
  // As in every test of this file, the guard runs before the target is made.
  REQUIRE_PG();
  using valuekinds::Form;
  // The all-f uuid is the largest uuid value and must keep its text. bytea is read as Binary and
  // expected as upper-case hex of its bytes, so decode('00ff5c00','hex') gives "00FF5C00". An
  // empty bytea gives "", which stays distinct from NULL.
  testdatatest::ExpectKindsFromATable(
      testdatatest::PostgresTarget(),
      {{{"u", "uuid", Form::Text, {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", "'ffffffff-ffff-ffff-ffff-ffffffffffff'", "NULL"},
         {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "ffffffff-ffff-ffff-ffff-ffffffffffff", std::nullopt}}},
       {{"b", "bytea", Form::Binary, {"decode('00ff5c00', 'hex')", "decode('', 'hex')", "NULL"}, {"00FF5C00", "", std::nullopt}}}});
}

}  // namespace
