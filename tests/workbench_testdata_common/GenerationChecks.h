#pragma once
// Generation runs every driver shares: each column category, NULL chances, reproducible seeds,
// unique keys, foreign keys from the referenced table, text-file sources, the commit and rollback
// answers, cancel mid-run, a driver error mid-run and the interim statement.
#include "GenerationTargets.h"

namespace testdatatest {

void ExpectEveryCategoryFilled(const Target& t);
void ExpectTheSameSeedRepeatsARun(const Target& t);
void ExpectNullChancesHonoured(const Target& t);
void ExpectUniqueKeys(const Target& t, int rows);
void ExpectForeignKeysFromTheReferencedTable(const Target& t);
void ExpectTextFileColumnsShareALine(const Target& t);
void ExpectCommitAndRollbackAnswers(const Target& t);
void ExpectCancelMidRun(const Target& t);
void ExpectDriverErrorMidRun(const Target& t);
void ExpectInterimStatement(const Target& t);
void ExpectSettingsThatDoNotMatchTheTableRefused(const Target& t);

}  // namespace testdatatest
