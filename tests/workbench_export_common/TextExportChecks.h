#pragma once
// Checks of the text export that hold on every driver: the same items give the same file.
#include "ExportEndpoints.h"

namespace exporttest {

void ExpectDelimitedItems(const Endpoint& source);
void ExpectNullOptionAndLongValues(const Endpoint& source);
void ExpectFixedLengthItems(const Endpoint& source);
// 2,100 rows, a value longer than its column's declared size (or, on MariaDB, the declared size
// in 2-byte characters) in every 500th: every value whole in its own row, whatever block it
// arrives in.
void ExpectLongValuesWholeInTheirRows(const Endpoint& source);
// Binary values are written in one hexadecimal literal form on every driver: whole in delimited
// mode (NUL bytes, no bytes apart from NULL, 100 KB) and in fixed widths that fit the form.
void ExpectBytesAsHexLiterals(const Endpoint& source);
// `rowsSelect` returns 250 rows of one column n (1 to 250).
void ExpectProgressEveryHundredRows(const Endpoint& source, const std::string& rowsSelect);

// Runs a text export of `select` from `source`; the output file's content, the run's result and
// the transfer log.
struct TextRun {
  bool ok = false;
  std::string output;
  std::string log;
  std::vector<std::string> messages;
};
TextRun RunTextExport(const Endpoint& source, const std::string& select, const std::string& separator,
                      bool fixed, bool titles, int nullFlag);

}  // namespace exporttest
