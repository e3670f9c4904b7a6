#pragma once
// The parameterised INSERT that the transfer and the test-data engine prepare: kept apart from
// the transfer engine so that a program running test data alone does not load what a transfer
// needs (its templates, their password cipher).
#include <string>
#include <vector>

// "insert into " table " (" columns ") values(" markers ")" with every name quoted by `quote`.
std::string BuildInsertStatement(const std::string& quote, const std::string& owner,
                                 const std::string& table, const std::vector<std::string>& columns);
