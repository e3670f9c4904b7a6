#pragma once
// TCatPrint: what the catalog report prints, as the print wizard collects it, and the wizard's
// summary of those choices.
#include <string>
#include <vector>

struct TCatPrint {
  std::string companyName;
  std::string remarks;
  bool printTables = false;
  bool tableColumns = false;
  bool tableIndexes = false;
  bool printViews = false;
  bool viewColumns = false;
  bool storedProcs = false;
  bool dataTypes = false;
  bool titlePage = false;
  bool summaryPage = false;
  bool newPagePerEntity = false;
  bool sortColumns = false;

  // Every one of the eleven choices on: how the wizard first offers them.
  static TCatPrint AllOn();
};

// The wizard's last page: one line per item that will be printed.
std::vector<std::string> PrintSummaryLines(const TCatPrint& options);
