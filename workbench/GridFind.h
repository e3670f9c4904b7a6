#pragma once
// The search of the result grid window: the cells after (or before) the current one in its row,
// then the rows after (or before) it, in each row the chosen data columns from left to right
// (right to left going up), a cell matching when it equals the text ("Exact Match")
// or contains it, with or without letter case. Rows and columns are the grid's: row 0 is the
// heading row (searched only going up), column 0 the numbering column.
#include <QString>

#include <functional>
#include <vector>

struct TGridSearch {
  QString Text;
  bool CaseSensitive = false;
  bool ExactMatch = true;
  bool Up = false;
  bool AllColumns = false;
  // Per data column (from the first non-fixed column on): whether it is searched when not all are.
  std::vector<bool> Columns;
};

struct TGridCell {
  int Col = -1;
  int Row = -1;
  bool Found() const { return Row >= 0; }
};

// The first matching cell after `current` in the search direction, or none. A current row of 0
// (the heading row) stands for no current cell: the search starts at the next row.
TGridCell FindInGrid(const TGridSearch& search, int colCount, int rowCount, int fixedCols,
                     TGridCell current, const std::function<QString(int col, int row)>& cell);
