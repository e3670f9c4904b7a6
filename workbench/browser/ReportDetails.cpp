/*
 * Reads missing details only for records marked Selected, skipping any whose lists are already
 * present, and reports each record it actually reads through status.
 */
#include "ReportDetails.h"

#include "Glob.h"
#include "Todbc.h"

void LoadTableDetails(TDereviDB& db, TDBTableList& tables, bool views, bool columns, bool indexes,
                      const TReportStatus& status) {
  BusyCursor busy;
  for (const auto& table : tables) {
    // Records with TableType 0 pass only when views is false, all others only when it is true, so
    // each call handles tables or views, never both.
    if (!table->Selected || (table->TableType != 0) != views) continue;
    const bool readColumns = columns && !table->FieldList;
    const bool readIndexes = indexes && !table->IndexList;
    // A record with nothing left to read is skipped before status, so status names only records
    // that are read.
    if (!readColumns && !readIndexes) continue;
    status(QualifiedObjectName(table->Owner, table->Name));
    if (readColumns) db.FillColumnInformation(*table);
    if (readIndexes) db.FillIndexInformation(table.get());
  }
  status("");
}

void LoadProcedureDetails(TDereviDB& db, TDBProcList& procedures, const TReportStatus& status) {
  BusyCursor busy;
  for (const auto& procedure : procedures) {
    if (!procedure->Selected || procedure->Fields) continue;
    status(QualifiedObjectName(procedure->Owner, procedure->Name));
    db.FillProcedureDetail(procedure.get());
  }
  status("");
}
