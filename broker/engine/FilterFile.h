#pragma once
// Filter files: one filter per line, "column=function(argument)chain;" or
// "column={function(argument)chain}". Blanks anywhere are ignored, empty lines skipped.
#include "JobRecords.h"

#include <QString>

#include <optional>
#include <vector>

// Empty when the line lacks "=" or, after it, "(".
std::optional<ST_Filter> ParseFilterLine(const QString& line);

struct FilterFileContent {
  std::vector<ST_Filter> filters;
  QString malformedLine;  // the first line that is no filter; empty when all were
};

// `text` is the file's text as ReadQueryFile returns it (comments cut, trimmed).
FilterFileContent ParseFilterText(QString text);
