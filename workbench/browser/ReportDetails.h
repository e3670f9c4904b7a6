#pragma once
// Completes the catalog records the report prints: the column and index lists and procedure
// parameters that were not read yet, for the records chosen to print. Each record's name goes to
// `status` before it is read; `status` gets an empty text at the end.
#include "DBCatalog.h"

#include <functional>
#include <string>

class TDereviDB;

using TReportStatus = std::function<void(const std::string& text)>;

void LoadTableDetails(TDereviDB& db, TDBTableList& tables, bool views, bool columns, bool indexes,
                      const TReportStatus& status);
void LoadProcedureDetails(TDereviDB& db, TDBProcList& procedures, const TReportStatus& status);
