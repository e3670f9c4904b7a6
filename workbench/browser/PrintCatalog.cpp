/*
 * Drives printing of the catalog. The wizard picks options and records, the details those choices
 * need are read through the connection, and BuildCatalogReport lays out the pages. Only after that
 * is a printer chosen and the pages painted. Each step reports through `status`, which is emptied
 * after the layout and again after painting.
 */
#include "PrintCatalog.h"

#include "CatalogReport.h"
#include "Glob.h"
#include "PrintWiz.h"
#include "ReportPainter.h"
#include "Todbc.h"

#include <QDate>
#include <QPrinter>

namespace {

bool RunPrintWizard(QWidget* parent, const TCatalogToPrint& catalog, TCatPrint& options) {
  // Every run starts with all options on; choices from an earlier run are not kept.
  options = TCatPrint::AllOn();
  TfrmPrintWiz wizard(parent);
  return wizard.Execute(options, catalog.tables, catalog.procedures);
}

void LoadReportDetails(const TCatalogToPrint& catalog, const TCatPrint& options,
                       const TReportStatus& status) {
  status("Retrieving data for tables. Please wait...");
  // Each read runs only for a section that is switched on, though its status text shows either
  // way. Views are read with indexes off, since the report prints no view indexes.
  if (options.printTables)
    LoadTableDetails(catalog.db, catalog.tables, false, options.tableColumns, options.tableIndexes, status);
  status("Retrieving data for views. Please wait...");
  if (options.printViews)
    LoadTableDetails(catalog.db, catalog.tables, true, options.viewColumns, false, status);
  status("Retrieving data for procedures. Please wait...");
  if (options.storedProcs) LoadProcedureDetails(catalog.db, catalog.procedures, status);
}

// Names where the report was going, so the user can choose another place.
std::string PrintFailure(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat)
    return "The catalog report could not be written to " + printer.outputFileName().toStdString() + ".";
  return "The catalog report could not be printed on " + printer.printerName().toStdString() + ".";
}

}  // namespace

bool PrintCatalog(QWidget* parent, const TCatalogToPrint& catalog,
                  const std::function<bool(QPrinter&)>& choosePrinter, const TReportStatus& status) {
  TCatPrint options;
  if (!RunPrintWizard(parent, catalog, options)) return false;
  status("Initializing print job");
  LoadReportDetails(catalog, options, status);
  status("Retrieving data types for the data source. Please wait...");
  // Refers to the catalog lists and the connection's type list rather than holding copies. The
  // date is formatted once and shown on every page header.
  const TCatalogReportData data{catalog.db.GetDatabaseName(),
                                QDate::currentDate().toString("MMMM dd, yyyy").toStdString(),
                                catalog.tables, catalog.procedures, catalog.db.TypeInfoList};
  const std::vector<TReportPage> pages = BuildCatalogReport(data, options);
  status("");
  // Checked before a printer is chosen, so the user is never asked for one when there is nothing
  // to print.
  if (pages.empty()) {
    ShowInfoMsg("Nothing to print: no table, view or procedure chosen has anything to list.");
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("Catalog of " + QString::fromStdString(data.databaseName));
  // A false return from choosePrinter counts as a cancel and shows no message.
  if (!choosePrinter(printer)) return false;
  status("Printing the catalog report");
  const bool printed = PaintReport(pages, printer);
  status("");
  if (!printed) ShowErrorMsg(PrintFailure(printer));
  return printed;
}
