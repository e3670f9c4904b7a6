#pragma once
// The catalog report laid out as pages: title page, tables, views, procedures' parameters, the
// driver's data types and a summary, each section as the print options choose. Reads records whose
// details were loaded beforehand; draws nothing itself.
#include "CatPrint.h"
#include "DBCatalog.h"
#include "ReportLayout.h"

#include <string>
#include <vector>

struct TCatalogReportData {
  std::string databaseName;
  std::string date;  // as every page header shows it
  const TDBTableList& tables;
  const TDBProcList& procedures;
  const std::vector<TDBTypeInfo>& types;
};

std::vector<TReportPage> BuildCatalogReport(const TCatalogReportData& data, const TCatPrint& options);
