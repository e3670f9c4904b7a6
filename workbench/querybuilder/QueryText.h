#pragma once
// The SELECT statement the query builder writes from its model, and the choice lists of its
// grids. Names that are not plain identifiers for the driver are quoted with its identifier
// quote; values are written as literals of their column's type (SqlLiteral.h).
#include "QueryModel.h"

#include <cstdint>
#include <string>
#include <vector>

// What the statement needs to know about the driver's names and literals.
struct TSqlRules {
  std::string quote;              // the identifier quote; empty or blank: none
  std::uint16_t identifierCase = 0;  // SQL_IC_*: how unquoted names fold
  std::string keywords = {};      // the driver's reserved words, comma-separated
  bool backslashEscapes = false;  // the server reads a backslash in a literal as an escape
};

// The operators offered for a column of that SEARCHABLE value: none for 0, the LIKE forms for 1,
// the comparisons for 2, all eight otherwise.
std::vector<std::string> OperatorChoices(std::int16_t searchable);
// "AVG", "COUNT", "MAX", "MIN", "SUM".
const std::vector<std::string>& AggregateFunctions();

// The criteria and aggregate columns without their blank ones (the rest moving left, blanks
// added at the end), the group-by rows without their blank ones (the rest moving up).
void TidyGrids(TQueryModel& model);

// The statement's lines: the select line, the from line, the where text (only with joins or
// criteria; it holds line feeds of its own), the group-by line (possibly empty). The grids are
// tidied first. `missingTypes` counts value delimiters left out because a criteria column has no
// type record.
struct TBuiltSQL {
  std::vector<std::string> lines;
  int missingTypes = 0;
};
TBuiltSQL BuildSQL(TQueryModel& model, const TSqlRules& rules);
