#pragma once
// Runs one statement or catalog call on an ODBC connection and reads its whole result into
// memory; the statement handle is freed before returning (client-side cursor).
#include "AdoEnums.h"
#include "AdoField.h"
#include "AdoParameter.h"
#include "AdoRowStore.h"
#include "AdoVariant.h"

#include <QString>

#include <sql.h>

#include <memory>
#include <vector>

namespace ado {

struct ResultSet {
  bool hasColumns = false;  // the statement returned a result set (perhaps without rows)
  std::shared_ptr<RowStore> rows;  // the fields and rows, when they were read
  long recordsAffected = -1;
};

// The statement as the driver gets it: each ":name" that names a parameter becomes "?", and the
// parameter of every marker in text order. "?" markers take, in order, the parameters that no
// ":name" marker names. Quoted text, quoted identifiers, comments and "::" are left alone.
struct MarkerPlan {
  QString odbcText;
  std::vector<ParameterPtr> markers;
  size_t markerCount = 0;  // markers in the text, with or without a parameter
};
MarkerPlan PlanMarkers(const QString& text, const std::vector<ParameterPtr>& parameters);

// Executes `text` (prepared when it has parameters) and writes output parameter values back.
// Rows are read only when fetchRows is set.
ResultSet RunStatement(SQLHDBC connection, const QString& text, const std::vector<ParameterPtr>& parameters,
                       long timeoutSeconds, bool fetchRows);

// A catalog result; restrictions are catalog, schema, object name and a fourth value (table
// type, column name, ...) as the kind uses them; empty ones restrict nothing.
ResultSet RunCatalog(SQLHDBC connection, SchemaKind kind, const std::vector<QString>& restrictions);

}  // namespace ado
