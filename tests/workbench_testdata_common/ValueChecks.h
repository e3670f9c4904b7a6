#pragma once
// What each column type receives on every driver, read back from the server: UTF-8 and NULLs
// copied whole from sources or refused by a column too small for them, dates, times and timestamps with all their parts, text columns of
// unknown size, unique masks with literals, booleans, row counts, sequences at their limit, and a
// large run with one column of every kind.
#include "GenerationTargets.h"

namespace testdatatest {

void ExpectSourcesCopiedWhole(const Target& t);
void ExpectASourceWithoutAValueStopsANotNullColumn(const Target& t);
void ExpectSourceValuesWholeOrRefusedByTheirColumn(const Target& t);
void ExpectDatesTimesAndTimestampsWhole(const Target& t);
void ExpectTextColumnsFilledAndSourceTextsWhole(const Target& t);
void ExpectUniqueMasksWithLiteralsStayUnique(const Target& t);
void ExpectBooleansOfTheServerType(const Target& t);
void ExpectRowCountsOfDigitsOnly(const Target& t);
void ExpectASequenceAtItsLimitStopsTheRun(const Target& t);
void ExpectNumberSequencesOfSixtyFourBits(const Target& t);
void ExpectEveryKindOverManyRows(const Target& t, int rows);

}  // namespace testdatatest
