#pragma once
// The tools a query window starts: the query builder, the export wizard, the
// new table designer, the test-data wizard and the catalog page's refresh. The unit
// that brings a tool sets its entry once at program start; while an entry is empty the window's
// buttons, pop-up items and the frame's menu items for it stay disabled.
#include "DBCatalog.h"

#include <functional>
#include <string>

class TfrmWork;

struct TWorkTools {
  // The export wizard for `sql` on the window's connection.
  std::function<void(TfrmWork& window, const std::string& sql)> Export;
  // The window's query builder: the SELECT it built, or an empty text.
  std::function<std::string(TfrmWork& window)> QueryBuilder;
  // The new table designer: true when it created a table.
  std::function<bool(TfrmWork& window)> NewTable;
  // The test-data wizard for `table`.
  std::function<void(TfrmWork& window, const TObjectName& table)> TestData;
  // Reads the catalog page anew.
  std::function<void(TfrmWork& window)> RefreshCatalog;
};

// The program's tools (all empty until their units set them).
TWorkTools& WorkTools();
