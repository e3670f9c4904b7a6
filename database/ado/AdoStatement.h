#pragma once
// Runs one statement or catalog call on an ODBC connection and reads its whole result into
// memory, the statement handle freed before returning (client-side cursor), or its first block
// of rows with the rest left to a stream that the caller reads forward.
#include "AdoEnums.h"
#include "AdoField.h"
#include "AdoParameter.h"
#include "AdoRowStore.h"
#include "AdoRowStream.h"
#include "AdoVariant.h"
#include "OdbcHandle.h"

#include <QString>

#include <sql.h>

#include <memory>
#include <vector>

namespace ado {

// How much of a result is read before the call returns.
enum class RowReading { None, Whole, Forward };

struct ResultSet {
  bool hasColumns = false;  // the statement returned a result set (perhaps without rows)
  std::shared_ptr<RowStore> rows;  // the fields and rows, when they were read
  bool readForward = false;  // rows holds a block at a time, read on from `stream`
  std::shared_ptr<RowStream> stream;  // the rows after the first block; none once they ended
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

// A statement handle with the query timeout set (0 = none); for a whole read, a scrollable cursor
// where the driver fetches blocks only that way.
OdbcHandle NewStatement(SQLHDBC connection, long timeoutSeconds, RowReading reading);
// Executes `text` without parameters on a statement handle the caller keeps for the next one,
// discarding any rows; the handle is closed again however the statement ends. Returns the rows
// affected, -1 when the statement returned a result set. Cancelled past `timeoutSeconds` (0: no limit).
long RunWithoutRows(const OdbcHandle& statement, const QString& text, long timeoutSeconds);

// Executes `text` (prepared when it has parameters) and writes output parameter values back
// (for a forward reading, once the first block is read). `driverFetchRows`: the connection's
// DriverFetchRows, which the row blocks fit.
ResultSet RunStatement(SQLHDBC connection, const QString& text, const std::vector<ParameterPtr>& parameters,
                       long timeoutSeconds, RowReading reading, SQLULEN driverFetchRows);

// A statement with input parameters prepared once on a handle of its own and executed again
// with each new set of values of parameters of the same names; the handle stays prepared between
// executions.
class PreparedStatement {
 public:
  PreparedStatement(SQLHDBC connection, const QString& text, const std::vector<ParameterPtr>& parameters);
  // Whether `parameters` take the markers the statement was prepared with: the same names, in
  // the same order, none of them an output.
  bool Fits(const std::vector<ParameterPtr>& parameters) const;
  // Binds the values `parameters` hold now and executes (timeout 0 = none), discarding any rows;
  // returns the rows affected, -1 when the statement returned a result set.
  long Execute(const std::vector<ParameterPtr>& parameters, long timeoutSeconds);

 private:
  OdbcHandle statement_;
  std::vector<QString> names_;
  std::vector<size_t> markerParameters_;  // the parameter of each marker, by its place in the list
  long timeout_ = 0;
};

// A catalog result; restrictions are catalog, schema, object name and a fourth value (table
// type, column name, ...) as the kind uses them; empty ones restrict nothing.
ResultSet RunCatalog(SQLHDBC connection, SchemaKind kind, const std::vector<QString>& restrictions,
                     SQLULEN driverFetchRows);

}  // namespace ado
