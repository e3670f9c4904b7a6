#pragma once
// The visual query builder's content without any window: the table windows (name, alias,
// columns and ticks, place on the canvas), the joins between their columns and the rows of the
// criteria, aggregate and group-by grids. The builder's windows show this model and change it;
// the geometry (JoinGeometry.h) and the statement (QueryText.h) are computed from it alone.
#include "DBCatalog.h"

#include <QPoint>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

// A column of one table window, as the grids' field cells name it.
struct TFieldRef {
  int table = -1;  // index into TQueryModel::tables; -1: a blank cell
  std::string column;
  bool IsBlank() const { return table < 0; }
  bool operator==(const TFieldRef&) const = default;
};

struct TBuilderTable {
  TObjectName name;  // as chosen, owner and name apart
  std::string alias;
  std::vector<std::string> columns;
  std::vector<bool> ticked;  // one per column
  QRect geometry;            // the window's frame on the canvas
  bool closed = false;       // closed windows stay, so their aliases keep counting
};

struct TRelation {
  int id = 0;
  bool selected = false;
  QPoint startPoint;
  QPoint endPoint;
  std::string fromField;
  std::string toField;
  int fromTable = -1;  // where the drag started
  int toTable = -1;    // where the column was dropped
  bool deleted = false;  // deleted joins stay in the list but are neither drawn nor used
};

// One criteria column: its field, operator and value rows, and the field's type, which moves
// with the column when blank columns are tidied away.
struct TCriteriaColumn {
  TFieldRef field;
  std::string op;
  std::vector<std::string> values;  // value rows from the grid's row 2 on
  std::optional<TDBTypeInfo> type;
  bool IsBlank() const;
};

struct TAggregateColumn {
  TFieldRef field;
  std::string function;
  bool IsBlank() const;
};

inline constexpr int kCriteriaColumns = 24;  // data columns of the criteria and aggregate grids
inline constexpr int kGroupByRows = 20;

struct TQueryModel {
  std::vector<TBuilderTable> tables;
  std::vector<TRelation> relations;
  std::vector<TCriteriaColumn> criteria = std::vector<TCriteriaColumn>(kCriteriaColumns);
  std::vector<TAggregateColumn> aggregates = std::vector<TAggregateColumn>(kCriteriaColumns);
  std::vector<TFieldRef> groupBy = std::vector<TFieldRef>(kGroupByRows);

  // "alias.column" as the field cells and choice lists show it; empty for a blank reference.
  std::string FieldText(const TFieldRef& field) const;
  // The open tables' columns in creation and list order (`tickedOnly`: only ticked ones).
  std::vector<TFieldRef> FieldChoices(bool tickedOnly) const;
  // A new join numbered after the last one, appended and returned.
  TRelation& AddRelation(QPoint start, QPoint end, const std::string& fromField,
                         const std::string& toField, int fromTable, int toTable);
  // Marks the table closed, every join that ends at it deleted, and empties the criteria,
  // aggregate and group-by entries of its columns.
  void CloseTable(int table);
};

// The alias for a new window of `table`: up to three characters of its name (never the owner),
// followed by the number of windows whose alias starts with them, raised until no
// window has that alias (compared without regard to case).
std::string MakeAlias(const TObjectName& table, const std::vector<TBuilderTable>& tables);
