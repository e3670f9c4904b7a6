#pragma once
// Every value kind of a server through the test-data generator's input sources: each kind read
// from a column of another table and from a "|" file into a column of its own type arrives as the
// server's text of it, or the run refuses it with a message before or at its row.
#include "GenerationTargets.h"

namespace testdatatest {

void ExpectEveryValueKindFromATableWholeOrRefused(const Target& t);
void ExpectEveryValueKindFromAFileWholeOrRefused(const Target& t);

}  // namespace testdatatest
