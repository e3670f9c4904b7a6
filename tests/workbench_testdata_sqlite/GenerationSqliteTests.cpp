// Generation runs on the SQLite driver.
#include "GenerationChecks.h"
#include "SourceValueKinds.h"
#include "ValueChecks.h"

#include <gtest/gtest.h>

namespace {

using namespace testdatatest;

TEST(SqliteGeneration, EveryCategoryIsFilled) { ExpectEveryCategoryFilled(SqliteTarget()); }
TEST(SqliteGeneration, TheSameSeedRepeatsARun) { ExpectTheSameSeedRepeatsARun(SqliteTarget()); }
TEST(SqliteGeneration, NullChancesAreHonoured) { ExpectNullChancesHonoured(SqliteTarget()); }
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
TEST(SqliteGeneration, DatesTimesAndTimestampsKeepTheirParts) { ExpectDatesTimesAndTimestampsWhole(SqliteTarget()); }
TEST(SqliteGeneration, TextColumnsAreFilledAndNeverCutSilently) { ExpectTextColumnsFilledAndNeverCutSilently(SqliteTarget()); }
TEST(SqliteGeneration, UniqueMasksWithLiteralsStayUnique) { ExpectUniqueMasksWithLiteralsStayUnique(SqliteTarget()); }
TEST(SqliteGeneration, BooleansTakeValuesOfTheirServerType) { ExpectBooleansOfTheServerType(SqliteTarget()); }
TEST(SqliteGeneration, RowCountsAreDigitsOnly) { ExpectRowCountsOfDigitsOnly(SqliteTarget()); }
TEST(SqliteGeneration, ASequenceAtItsLimitStopsTheRun) { ExpectASequenceAtItsLimitStopsTheRun(SqliteTarget()); }
TEST(SqliteGeneration, NumberSequencesOfSixtyFourBits) { ExpectNumberSequencesOfSixtyFourBits(SqliteTarget()); }
TEST(SqliteGeneration, EveryKindOver100000RowsReadsBackAsGenerated) { ExpectEveryKindOverManyRows(SqliteTarget(), 100000); }

TEST(SqliteGeneration, EveryValueKindFromATableArrivesWholeOrIsRefused) {
  ExpectEveryValueKindFromATableWholeOrRefused(SqliteTarget());
}
TEST(SqliteGeneration, EveryValueKindFromAFileArrivesWholeOrIsRefused) {
  ExpectEveryValueKindFromAFileWholeOrRefused(SqliteTarget());
}

}  // namespace
