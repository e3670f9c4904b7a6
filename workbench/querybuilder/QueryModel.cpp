/*
 * Implements the builder model's blank tests, field texts and choice lists, numbered joins,
 * closing of table windows and aliases for new windows. Closing marks a table instead of removing
 * it, so the table indices held by field references and joins keep pointing at the same windows.
 */
#include "QueryModel.h"

#include "Glob.h"

#include <QString>

#include <algorithm>

bool TCriteriaColumn::IsBlank() const {
  // A column is blank only when its field is blank and its operator and every value are empty or
  // whitespace.
  return field.IsBlank() && TrimText(op).empty() &&
         std::all_of(values.begin(), values.end(),
                     [](const std::string& value) { return TrimText(value).empty(); });
}

bool TAggregateColumn::IsBlank() const { return field.IsBlank() && TrimText(function).empty(); }

std::string TQueryModel::FieldText(const TFieldRef& field) const {
  if (field.IsBlank()) return {};
  // The table index is used unchecked, so a non-blank reference must name an existing window.
  return tables[std::size_t(field.table)].alias + "." + field.column;
}

std::vector<TFieldRef> TQueryModel::FieldChoices(bool tickedOnly) const {
  std::vector<TFieldRef> choices;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const TBuilderTable& table = tables[t];
    if (table.closed) continue;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      // Relies on ticked holding one entry per column.
      if (!tickedOnly || table.ticked[c]) choices.push_back({int(t), table.columns[c]});
    }
  }
  return choices;
}

TRelation& TQueryModel::AddRelation(QPoint start, QPoint end, const std::string& fromField,
                                    const std::string& toField, int fromTable, int toTable) {
  TRelation relation;
  // Numbered from the last join in the list, deleted or not, so ids keep rising: ids 1, 2, 3 give
  // 4.
  relation.id = relations.empty() ? 1 : relations.back().id + 1;
  relation.startPoint = start;
  relation.endPoint = end;
  relation.fromField = fromField;
  relation.toField = toField;
  relation.fromTable = fromTable;
  relation.toTable = toTable;
  relations.push_back(relation);
  // The reference points into the vector and stays valid only until the next join is appended.
  return relations.back();
}

void TQueryModel::CloseTable(int table) {
  tables[std::size_t(table)].closed = true;
  for (TRelation& relation : relations) {
    if (relation.fromTable == table || relation.toTable == table) relation.deleted = true;
  }
  // Rows naming the closed window would name a table the statement no longer reads.
  for (TCriteriaColumn& column : criteria) {
    if (column.field.table == table) column = {};
  }
  for (TAggregateColumn& column : aggregates) {
    if (column.field.table == table) column = {};
  }
  for (TFieldRef& field : groupBy) {
    if (field.table == table) field = {};
  }
}

namespace {

bool StartsWithNoCase(const QString& text, const QString& prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool AliasInUse(const QString& alias, const std::vector<TBuilderTable>& tables) {
  return std::any_of(tables.begin(), tables.end(), [&alias](const TBuilderTable& table) {
    return QString::fromStdString(table.alias).compare(alias, Qt::CaseInsensitive) == 0;
  });
}

}  // namespace

std::string MakeAlias(const TObjectName& table, const std::vector<TBuilderTable>& tables) {
  const QString prefix = QString::fromStdString(table.Name).left(3);
  auto sharing = std::count_if(tables.begin(), tables.end(), [&prefix](const TBuilderTable& table) {
    return StartsWithNoCase(QString::fromStdString(table.alias), prefix);
  });
  // The count alone can name an alias that is taken ("t1" before "t"), so it is raised until free.
  QString alias = sharing == 0 ? prefix : prefix + QString::number(sharing);
  while (AliasInUse(alias, tables)) alias = prefix + QString::number(++sharing);
  return alias.toStdString();
}
