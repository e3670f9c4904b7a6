#pragma once
// Printing the catalog report of a query window: the print wizard on the window's catalog
// records, the details the chosen sections need read through the window's connection, and the
// report on the printer that `choosePrinter` sets up (a PDF file where no printer is installed).
#include "DBCatalog.h"
#include "ReportDetails.h"

#include <functional>

class QPrinter;
class QWidget;
class TDereviDB;

struct TCatalogToPrint {
  TDereviDB& db;
  TDBTableList& tables;
  TDBProcList& procedures;
};

// `status` shows what is being done and is emptied at the end. False when the wizard or the
// printer choice was cancelled, nothing was chosen to print, or printing failed (the user is told).
bool PrintCatalog(QWidget* parent, const TCatalogToPrint& catalog,
                  const std::function<bool(QPrinter&)>& choosePrinter, const TReportStatus& status);
