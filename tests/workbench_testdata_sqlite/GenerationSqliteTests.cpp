// Generation runs on the SQLite driver.
#include "GenerationChecks.h"
#include "SourceValueKinds.h"
#include "ValueChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace testdatatest;

// Unlike the PostgreSQL tests, these call the shared checks with no guard first, each bound to
// SqliteTarget().
TEST(SqliteGeneration, EveryCategoryIsFilled) { ExpectEveryCategoryFilled(SqliteTarget()); }
TEST(SqliteGeneration, TheSameSeedRepeatsARun) { ExpectTheSameSeedRepeatsARun(SqliteTarget()); }
TEST(SqliteGeneration, NullChancesAreHonoured) { ExpectNullChancesHonoured(SqliteTarget()); }
// 100000 rows must pass before a key repeats, so a unique sequence that wraps or restarts within
// that span fails here.
TEST(SqliteGeneration, KeysStayUniqueOver100000Rows) { ExpectUniqueKeys(SqliteTarget(), 100000); }
TEST(SqliteGeneration, ForeignKeysComeFromTheReferencedTable) {
  ExpectForeignKeysFromTheReferencedTable(SqliteTarget());
}
TEST(SqliteGeneration, TextFileColumnsShareALine) { ExpectTextFileColumnsShareALine(SqliteTarget()); }
TEST(SqliteGeneration, CommitAndRollbackFollowTheAnswers) { ExpectCommitAndRollbackAnswers(SqliteTarget()); }
TEST(SqliteGeneration, CancelStopsAtTheNextRow) { ExpectCancelMidRun(SqliteTarget()); }
TEST(SqliteGeneration, ADriverErrorStopsTheRunAndIsShown) { ExpectDriverErrorMidRun(SqliteTarget()); }
TEST(SqliteGeneration, TheInterimStatementRunsEveryNRows) { ExpectInterimStatement(SqliteTarget()); }
TEST(SqliteGeneration, SettingsThatDoNotMatchTheTableAreRefused) {
  ExpectSettingsThatDoNotMatchTheTableRefused(SqliteTarget());
}
TEST(SqliteGeneration, SourcesAreCopiedWholeUtf8AndNulls) { ExpectSourcesCopiedWhole(SqliteTarget()); }
TEST(SqliteGeneration, ASourceWithoutAValueStopsANotNullColumn) { ExpectASourceWithoutAValueStopsANotNullColumn(SqliteTarget()); }
TEST(SqliteGeneration, SourceValuesGoWholeOrAreRefusedByTheirColumn) {
  ExpectSourceValuesWholeOrRefusedByTheirColumn(SqliteTarget());
}
TEST(SqliteGeneration, DatesTimesAndTimestampsKeepTheirParts) { ExpectDatesTimesAndTimestampsWhole(SqliteTarget()); }
TEST(SqliteGeneration, TextColumnsAreFilledAndSourceTextsWhole) { ExpectTextColumnsFilledAndSourceTextsWhole(SqliteTarget()); }
TEST(SqliteGeneration, UniqueMasksWithLiteralsStayUnique) { ExpectUniqueMasksWithLiteralsStayUnique(SqliteTarget()); }
// The same check the PostgreSQL test runs, here against the boolean type SQLite reports.
TEST(SqliteGeneration, BooleansTakeValuesOfTheirServerType) { ExpectBooleansOfTheServerType(SqliteTarget()); }
TEST(SqliteGeneration, RowCountsAreDigitsOnly) { ExpectRowCountsOfDigitsOnly(SqliteTarget()); }
TEST(SqliteGeneration, ASequenceAtItsLimitStopsTheRun) { ExpectASequenceAtItsLimitStopsTheRun(SqliteTarget()); }
TEST(SqliteGeneration, NumberSequencesOfSixtyFourBits) { ExpectNumberSequencesOfSixtyFourBits(SqliteTarget()); }
// Each generated kind is written over 100000 rows and then read back for comparison with what was
// generated.
TEST(SqliteGeneration, EveryKindOver100000RowsReadsBackAsGenerated) { ExpectEveryKindOverManyRows(SqliteTarget(), 100000); }

// Source values read from a table must either arrive unchanged or be refused.
TEST(SqliteGeneration, EveryValueKindFromATableArrivesWholeOrIsRefused) {
  ExpectEveryValueKindFromATableWholeOrRefused(SqliteTarget());
}
TEST(SqliteGeneration, EveryValueKindFromAFileArrivesWholeOrIsRefused) {
  ExpectEveryValueKindFromAFileWholeOrRefused(SqliteTarget());
}

}  // namespace

namespace {

// Each catalog kind read from a table, and below from a file, must either arrive whole or be
// refused.
TEST(SqliteGeneration, EveryCatalogKindFromATableArrivesWholeOrIsRefused) {
  testdatatest::ExpectCatalogKindsFromATable(testdatatest::SqliteTarget());
}
TEST(SqliteGeneration, EveryCatalogKindFromAFileArrivesWholeOrIsRefused) {
  testdatatest::ExpectCatalogKindsFromAFile(testdatatest::SqliteTarget());
}

// A SQLite column keeps a value of any storage class: bytes in a TEXT or INTEGER column arrive as
// those bytes, not as the text of their literal; a text with a NUL, which the driver would end
// there, is refused before it is written.
TEST(SqliteGeneration, ValuesOfAnyStorageClassFromATableArriveWholeOrAreRefused) {
  using valuekinds::Form;
  // In each entry, column t is declared TEXT and i INTEGER but is given blob literals. The
  // expected values are the hex of the stored bytes: x'' gives "" and stays apart from NULL, and
  // x'3132' in the INTEGER column stays the bytes 31 32, not a number. The entry for n carries a
  // fourth item, the refusal text expected for 'a' || char(0) || 'b'; its bytes 61 00 62 would be
  // cut at the 00.
  testdatatest::ExpectKindsFromATable(
      testdatatest::SqliteTarget(),
      {{{"t", "TEXT", Form::Binary, {"x'00ff00'", "x''", "x'58'", "NULL"}, {"00FF00", "", "58", std::nullopt}}},
       {{"i", "INTEGER", Form::Binary, {"x'0102'", "x'3132'"}, {"0102", "3132"}}},
       {{"n", "TEXT", Form::Binary, {"'a' || char(0) || 'b'"}, {"610062"}},
        "holds a NUL character, where the target's driver ends the text"}});
}

}  // namespace
