/*
 * Stores each cell a grid target receives as a string in cells[row][column], and drops column
 * widths; SetCell throws std::out_of_range outside the size set so far.
 */
#pragma once
// The grid of a synchronous browse (TDereviDB::QueryToGrid), as plain cells.
#include "Todbc.h"

#include <string>
#include <vector>

class CellGrid : public TStringGridTarget {
 public:
  void Clear() override { cells.clear(); }
  void SetSize(int columns, int rows) override { cells.assign(std::size_t(rows), std::vector<std::string>(std::size_t(columns))); }
  // A row added to an empty grid has no columns; otherwise it copies the first row's width.
  void AddRow() override { cells.emplace_back(cells.empty() ? 0 : cells[0].size()); }
  void SetCell(int column, int row, const std::string& text) override {
    cells.at(std::size_t(row)).at(std::size_t(column)) = text;
  }
  void SetColumnPixels(int, int) override {}
  std::vector<std::vector<std::string>> cells;
};
