#pragma once
// What a SELECT statement's text says about where its rows come from, for deciding whether its
// rows can be written back. Only shapes read whole are known: one SELECT whose FROM clause is one
// base table or plain joins of tables (no parentheses, nested queries, functions, common table
// expressions or combined queries), and whose select list is read item by item. ODBC names the
// base table and column of each field, but not which reference to a table a field came from,
// nor (some drivers) what an alias stands for: the text tells.
#include "SqlZoneScanner.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ado {

struct TableReference {
  QStringList name;  // catalog, schema and table as far as written, quotes removed
  QString alias;
  bool only = false;  // PostgreSQL's ONLY: the table's own rows, none of its inheriting tables'
};

struct SelectItem {
  enum Kind { Column, Star, Expression };
  Kind kind = Expression;
  QString qualifier;  // the table or alias before a column or star; empty when none
  QString column;     // for Column: the column's name, quotes removed
};

struct QueryShape {
  // Why the text is not a known shape; empty when it is.
  QString unknown;
  std::vector<TableReference> tables;
  std::vector<SelectItem> items;
};

QueryShape ReadQueryShape(const QString& statement, const SqlDialect& dialect);

}  // namespace ado
