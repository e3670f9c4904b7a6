/*
 * Builds the print wizard's all-on defaults and turns a set of print choices into the summary
 * lines shown on its last page.
 */
#include "CatPrint.h"

TCatPrint TCatPrint::AllOn() {
  TCatPrint options;
  // Points at each of the eleven flags in turn so that one loop sets them all; a flag left out of
  // this list would start off.
  for (bool* flag : {&options.printTables, &options.tableColumns, &options.tableIndexes,
                     &options.printViews, &options.viewColumns, &options.storedProcs,
                     &options.dataTypes, &options.titlePage, &options.summaryPage,
                     &options.newPagePerEntity, &options.sortColumns})
    *flag = true;
  return options;
}

std::vector<std::string> PrintSummaryLines(const TCatPrint& options) {
  std::vector<std::string> lines = {"--------- Print Summary ----------",
                                    "Following items will be printed:"};
  const auto addWhen = [&lines](bool condition, const char* line) {
    if (condition) lines.emplace_back(line);
  };
  addWhen(options.titlePage, "   Title page.");
  addWhen(options.summaryPage, "   Summary page.");
  addWhen(options.newPagePerEntity, "   New page after every entity.");
  addWhen(options.tableColumns, "   Table names with column detail.");
  addWhen(options.tableIndexes, "   Tables names with index detail.");
  // Bare table names show only when tables print without column or index detail: with tableColumns
  // on, this line is left out.
  addWhen(options.printTables && !options.tableColumns && !options.tableIndexes,
          "   Only table names.");
  addWhen(options.viewColumns, "   View names with column detail.");
  // Views follow the same rule, with column detail as their only detail.
  addWhen(options.printViews && !options.viewColumns, "   Only view names.");
  addWhen(options.storedProcs, "   Stored procedure detail. ");
  addWhen(options.dataTypes, "   Data Type.");
  return lines;
}
