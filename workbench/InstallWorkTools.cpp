#include "InstallWorkTools.h"

#include "ExportWizard.h"
#include "NewTable.h"
#include "TestData.h"
#include "Wizard.h"
#include "Work.h"
#include "WorkTools.h"

namespace {

// The builder keeps its tables and grids between calls, so each window keeps one.
TfrmWizard& QueryBuilderOf(TfrmWork& window) {
  auto* builder = window.findChild<TfrmWizard*>(QString(), Qt::FindDirectChildrenOnly);
  if (!builder) builder = new TfrmWizard(&window, window.Connection());
  builder->SetConnection(window.Connection());  // a new login replaces the connection
  return *builder;
}

}  // namespace

void InstallWorkTools() {
  TWorkTools& tools = WorkTools();
  tools.Export = [](TfrmWork& window, const std::string& sql) {
    TfrmExport(&window).Execute(sql, *window.Connection());
  };
  tools.QueryBuilder = [](TfrmWork& window) { return QueryBuilderOf(window).Execute(); };
  tools.NewTable = [](TfrmWork& window) { return TfrmNewTable(&window).Execute(window.Connection()); };
  tools.TestData = [](TfrmWork& window, const TObjectName& table) {
    TfrmTestData(&window).Execute(table, window.Connection());
  };
  tools.RefreshCatalog = [](TfrmWork& window) { window.RefreshCatalog(); };
}
