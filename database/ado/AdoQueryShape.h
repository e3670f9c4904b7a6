#pragma once
// What a SELECT statement's text tells about where its rows come from, for deciding whether
// its rows can be written back: ODBC names the base table of each column, but not which of
// two references to one table a column came from, nor whether rows were combined.
#include <QString>

namespace ado {

// Whether the statement combines results with UNION, INTERSECT or EXCEPT (anywhere, nested too).
bool IsCompoundQuery(const QString& statement);
// How many table references in the statement's FROM lists and joins (nested queries included)
// name `table`, compared by its last name part without regard to case.
int TableReferenceCount(const QString& statement, const QString& table);

}  // namespace ado
