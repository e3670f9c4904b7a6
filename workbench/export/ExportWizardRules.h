#pragma once
// What the export wizard decides without its widgets: the recent-template list in the settings,
// the separator a choice stands for, the output path, the mapping of source to target columns,
// the summaries and the template a finished wizard writes.
#include "DBCatalog.h"
#include "ExpFmt.h"

#include <string>
#include <utility>
#include <vector>

// The recent templates ("MRFormat0" to "MRFormat9", blanks skipped) and the last one used.
std::vector<std::string> ReadRecentTemplates();
std::string ReadLastTemplate();
// Writes the list back, adds `chosen` when it is new and there is room, and makes it the last one.
void RememberTemplate(const std::vector<std::string>& list, const std::string& chosen);

// "{TAB}", "{SPACE}" and "{NONE}" stand for a tab, a blank and nothing; other choices are trimmed.
std::string SeparatorFromChoice(const std::string& choice);
// The folder and the file name joined with one "/" (a blank folder leaves the name alone).
std::string JoinOutputPath(const std::string& location, const std::string& name);
// "name - type" in lower case, with "(size)" for character types.
std::string ColumnCellText(const TDBFields& column);
// A name in `folder` for the template of a run that is not kept: "fmtTemp.sxt", or the first of
// "fmtTemp1.sxt", "fmtTemp2.sxt", ... that does not exist, so a user's own file is never touched.
std::string UnusedTemplatePath(const std::string& folder);

// The mapping grid's rows: source cells, target cells, and the include flags ("Y"/"N").
class TColumnMapping {
 public:
  void SetSources(const std::vector<TDBFields>& columns);
  // Target cells and flags from `columns`: "Y" on every row that has a source column.
  void SetTargets(const std::vector<TDBFields>& columns);
  void Clear();
  int RowCount() const;
  std::string Source(int row) const;
  std::string Target(int row) const;
  std::string Flag(int row) const;
  // "Y" <-> "N" on a row with a source column; false otherwise.
  bool Toggle(int row);
  // Swaps target `row` with the one `delta` rows away (within the targets) and resets every
  // flag; the row the target moved to, or -1 when it cannot move.
  int MoveTarget(int row, int delta);
  // The target column names of the included rows, in row order.
  std::vector<std::string> IncludedTargets() const;
  // One column record per source column: the target's name and whether it is included.
  TTargetFieldList TargetFields() const;

 private:
  void ResetFlags();
  std::vector<std::string> sources_;
  std::vector<TDBFields> targets_;
  std::vector<std::string> flags_;
};

// The summary memo's lines.
std::vector<std::string> ExistingTemplateSummary(const std::string& select);
// A transfer into a table: `option` is the option page's choice, 2 to 5.
std::vector<std::string> TableSummary(int option, const std::string& tableEntry, const std::string& insert);
// Text-file summary; an empty list with `problem` set when the file name or separator is missing.
std::vector<std::string> TextFileSummary(const std::string& outputFile, const std::string& name,
                                         const std::string& separatorChoice, bool titles,
                                         bool fixedLength, std::string& problem);
