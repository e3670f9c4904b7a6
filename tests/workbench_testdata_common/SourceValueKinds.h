#pragma once
// Every value kind of a server through the test-data generator's input sources: each kind read
// from a column of another table and from a "|" file into a column of its own type arrives as the
// server's text of it, or the run refuses it with a message before or at its row.
#include "GenerationTargets.h"
#include "ValueKinds.h"

#include <string>
#include <vector>

namespace testdatatest {

void ExpectEveryValueKindFromATableWholeOrRefused(const Target& t);
void ExpectEveryValueKindFromAFileWholeOrRefused(const Target& t);

// A kind of a test's own through a table source: each value arrives as the server's text of it
// (`refusal` empty), or the run fails with `refusal` in its box before any row of it is written.
struct SourceKindCase {
  valuekinds::Kind kind;
  std::string refusal = {};
};
void ExpectKindsFromATable(const Target& t, const std::vector<SourceKindCase>& cases);

// Every kind of the server's own catalog from a table into a column of its kind: each value as the
// server's text of it, or the run refused with its reason and no row kept. What became of each
// kind is printed.
void ExpectCatalogKindsFromATable(const Target& t);
// Every kind of the server's own catalog from a "|" file holding the server's text of each value,
// into a column of its kind: each value as that text, or the run refused by name with the rows
// before the refused one whole. What became of each kind is printed.
void ExpectCatalogKindsFromAFile(const Target& t);

}  // namespace testdatatest
