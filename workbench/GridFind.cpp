#include "GridFind.h"

namespace {

bool Matches(const QString& cell, const TGridSearch& search) {
  const Qt::CaseSensitivity letterCase = search.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return search.ExactMatch ? cell.compare(search.Text, letterCase) == 0 : cell.contains(search.Text, letterCase);
}

bool Searched(const TGridSearch& search, int dataColumn) {
  return search.AllColumns ||
         (dataColumn < int(search.Columns.size()) && search.Columns[std::size_t(dataColumn)]);
}

}  // namespace

TGridCell FindInGrid(const TGridSearch& search, int colCount, int rowCount, int fixedCols,
                     int currentRow, const std::function<QString(int col, int row)>& cell) {
  const int step = search.Up ? -1 : 1;
  for (int row = currentRow + step; row >= 0 && row < rowCount; row += step)
    for (int col = fixedCols; col < colCount; ++col)
      if (Searched(search, col - fixedCols) && Matches(cell(col, row), search)) return {col, row};
  return {};
}
