#pragma once
// The search of the result grid window: rows after (or before) the current one, in each row the
// chosen data columns from left to right, a cell matching when it equals the text ("Exact Match")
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

// The first matching cell after `currentRow` in the search direction, or none.
TGridCell FindInGrid(const TGridSearch& search, int colCount, int rowCount, int fixedCols,
                     int currentRow, const std::function<QString(int col, int row)>& cell);
