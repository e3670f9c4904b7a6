// Generation runs on the SQLite driver.
#include "GenerationChecks.h"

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

}  // namespace
