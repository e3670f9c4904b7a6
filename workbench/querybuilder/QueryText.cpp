/*
 * Turns a TQueryModel into the lines of a SELECT statement and supplies the operator and aggregate
 * choices of the grids. BuildSQL first tidies the grids so blank columns and rows sit at the end,
 * because the where and group-by loops stop at the first blank. Outputs are the ticked columns of
 * open windows plus the aggregates, the from list is every open window with its alias, and joins
 * precede criteria in the where text.
 */
#include "QueryText.h"

#include "Glob.h"
#include "SqlLiteral.h"
#include "ado/AdoSqlText.h"

#include <algorithm>
#include <optional>

namespace {

const std::vector<std::string> kComparisons{"Equals", "Less than", "Less than or equals",
                                            "Greater than", "Greater than or equals"};
const std::vector<std::string> kPatterns{"Starts with", "Ends with", "Contains"};

// Every table, alias and column name goes through here, quoted as ado::QuoteIdentifierIfNeeded
// decides from the rules' trimmed quote text, identifier case and keywords.
std::string Name(const std::string& name, const TSqlRules& rules) {
  return ado::QuoteIdentifierIfNeeded(QString::fromStdString(name),
                                      QString::fromStdString(TrimText(rules.quote)),
                                      rules.identifierCase, QString::fromStdString(rules.keywords))
      .toStdString();
}

std::string TableReference(const TObjectName& table, const TSqlRules& rules) {
  // A blank or whitespace owner gives the name alone, else "owner.name" with each part quoted
  // apart.
  if (TrimText(table.Owner).empty()) return Name(table.Name, rules);
  return Name(table.Owner, rules) + "." + Name(table.Name, rules);
}

std::string FieldReference(const TQueryModel& model, const TFieldRef& field,
                           const TSqlRules& rules) {
  // Written with the window's alias, matching the alias each table gets in the from list.
  return Name(model.tables[std::size_t(field.table)].alias, rules) + "." + Name(field.column, rules);
}

std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// Blank entries out, the rest kept in order, blanks added up to the former size.
template <typename Item>
void MoveBlanksToEnd(std::vector<Item>& items, bool (*isBlank)(const Item&)) {
  const std::size_t size = items.size();
  // remove_if keeps the order of the kept entries and resize fills the tail with default entries,
  // which are blank: [A, blank, B] becomes [A, B, blank].
  items.erase(std::remove_if(items.begin(), items.end(), isBlank), items.end());
  items.resize(size);
}

// SQL text of an operator cell and whether the value opens or closes with a "%".
struct TOperatorText {
  const char* sql;
  bool percentBefore;
  bool percentAfter;
};

TOperatorText OperatorText(const std::string& op) {
  if (op == "Less than") return {" < ", false, false};
  if (op == "Less than or equals") return {" <= ", false, false};
  if (op == "Greater than") return {" > ", false, false};
  if (op == "Greater than or equals") return {" >= ", false, false};
  if (op == "Between") return {" between ", false, false};
  if (op == "Starts with") return {" like ", false, true};
  if (op == "Ends with") return {" like ", true, false};
  if (op == "Contains") return {" like ", true, true};
  // Any other text, "Equals" and an empty cell included, compares with " = ".
  return {" = ", false, false};
}

std::string ValueCondition(const std::string& field, const std::string& value,
                           const TOperatorText& op, const std::optional<TDBTypeInfo>& type,
                           const TSqlRules& rules, int& missingTypes) {
  const std::string prefix = type ? type->LiteralPrefix : "";
  const std::string suffix = type ? type->LiteralSuffix : "";
  // Opening and closing each miss their delimiter.
  if (!type) missingTypes += 2;
  // Example: "Contains" with value ab gives %ab%, so the percent signs end up inside the
  // delimiters.
  const std::string pattern = (op.percentBefore ? "%" : "") + value + (op.percentAfter ? "%" : "");
  // A value of a type without a closing delimiter (a number) is written as typed.
  if (suffix.empty()) return field + op.sql + prefix + pattern;
  // With a closing delimiter, EnclosedLiteral puts the pattern between prefix and suffix, given
  // the rules' backslash setting.
  return field + op.sql + EnclosedLiteral(pattern, prefix, suffix, rules.backslashEscapes);
}

std::string CriteriaGroup(const TQueryModel& model, const TCriteriaColumn& column,
                          const TSqlRules& rules, int& missingTypes) {
  const std::string field = FieldReference(model, column.field, rules);
  const TOperatorText op = OperatorText(column.op);
  std::vector<std::string> conditions;
  for (const std::string& value : column.values) {
    if (TrimText(value).empty()) continue;
    conditions.push_back(ValueCondition(field, value, op, column.type, rules, missingTypes));
  }
  // One column's non-blank values become conditions joined by " or "; WhereText supplies the
  // opening parenthesis.
  return Joined(conditions, " or ") + ")";
}

std::string WhereText(const TQueryModel& model, const TSqlRules& rules, int& missingTypes) {
  std::string where;
  int parts = 0;
  for (const TRelation& relation : model.relations) {
    // Each join not deleted adds an equality of its two fields, the first after "where ", the
    // others on new lines after a tab and "and ".
    if (relation.deleted) continue;
    where += parts++ == 0 ? "where " : "\n\tand ";
    where += FieldReference(model, {relation.fromTable, relation.fromField}, rules) + " = " +
             FieldReference(model, {relation.toTable, relation.toField}, rules);
  }
  for (const TCriteriaColumn& column : model.criteria) {
    // Stops at the first blank field, relying on TidyGrids having moved blank columns to the end.
    // Example: one join and one criteria column give "where a.x = b.y", a line break, then a tab
    // and "and (c.z = 5)".
    if (column.field.IsBlank()) break;
    const std::string group = std::string(parts++ == 0 ? "where (" : "\tand (") +
                              CriteriaGroup(model, column, rules, missingTypes);
    where += where.empty() ? group : "\n" + group;
  }
  return parts > 0 ? where : std::string();
}

}  // namespace

std::vector<std::string> OperatorChoices(std::int16_t searchable) {
  std::vector<std::string> choices;
  // By the code, 0 gives no operators, 1 only the patterns, 2 only the comparisons, and any other
  // value, such as 3, both.
  if (searchable == 0) return choices;
  if (searchable != 1) choices = kComparisons;
  if (searchable != 2) choices.insert(choices.end(), kPatterns.begin(), kPatterns.end());
  return choices;
}

const std::vector<std::string>& AggregateFunctions() {
  static const std::vector<std::string> functions{"AVG", "COUNT", "MAX", "MIN", "SUM"};
  return functions;
}

void TidyGrids(TQueryModel& model) {
  MoveBlanksToEnd<TAggregateColumn>(model.aggregates,
                                    [](const TAggregateColumn& c) { return c.IsBlank(); });
  MoveBlanksToEnd<TFieldRef>(model.groupBy, [](const TFieldRef& f) { return f.IsBlank(); });
  MoveBlanksToEnd<TCriteriaColumn>(model.criteria,
                                   [](const TCriteriaColumn& c) { return c.IsBlank(); });
}

TBuiltSQL BuildSQL(TQueryModel& model, const TSqlRules& rules) {
  // Tidying reorders the model's own grids, which is why the model is taken by reference.
  TidyGrids(model);
  std::vector<std::string> selected;
  for (const TFieldRef& field : model.FieldChoices(true)) {
    selected.push_back(FieldReference(model, field, rules));
  }
  std::vector<std::string> aggregates;
  for (const TAggregateColumn& column : model.aggregates) {
    if (column.field.IsBlank() || TrimText(column.function).empty()) continue;
    aggregates.push_back(column.function + "(" + FieldReference(model, column.field, rules) + ")");
  }
  std::vector<std::string> outputs = selected;
  outputs.insert(outputs.end(), aggregates.begin(), aggregates.end());
  std::vector<std::string> grouped;
  // With any aggregate every plain output column is grouped and the group-by grid is ignored;
  // without one, grid rows are used up to the first blank.
  if (!aggregates.empty()) {
    grouped = selected;
  } else {
    for (const TFieldRef& field : model.groupBy) {
      if (field.IsBlank()) break;
      grouped.push_back(FieldReference(model, field, rules));
    }
  }
  std::vector<std::string> sources;
  for (const TBuilderTable& table : model.tables) {
    if (!table.closed) sources.push_back(TableReference(table.name, rules) + " " + Name(table.alias, rules));
  }
  TBuiltSQL built;
  built.lines.push_back("select " + Joined(outputs, ", "));
  built.lines.push_back("from " + Joined(sources, ", "));
  const std::string where = WhereText(model, rules, built.missingTypes);
  if (!where.empty()) built.lines.push_back(where);
  // The group line is always pushed, empty without grouping, so the result has three lines, or
  // four with a where clause.
  built.lines.push_back(grouped.empty() ? std::string() : "Group By " + Joined(grouped, ", "));
  return built;
}
