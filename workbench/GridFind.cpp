/*
 * Finds the next grid cell whose text matches a search, walking in one direction from the current
 * cell. It checks the rest of the current row first, then each following row from its first column
 * (or its last, going up). Column filtering and text matching are separate helpers, and cell text
 * comes through a callback, so the walk needs no grid type.
 */
#include "GridFind.h"

namespace {

bool Matches(const QString& cell, const TGridSearch& search) {
  const Qt::CaseSensitivity letterCase = search.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return search.ExactMatch ? cell.compare(search.Text, letterCase) == 0 : cell.contains(search.Text, letterCase);
}

// Columns beyond the end of the Columns vector count as unchecked, so a short or empty vector
// searches nothing unless AllColumns is set.
bool Searched(const TGridSearch& search, int dataColumn) {
  return search.AllColumns ||
         (dataColumn < int(search.Columns.size()) && search.Columns[std::size_t(dataColumn)]);
}

}  // namespace

TGridCell FindInGrid(const TGridSearch& search, int colCount, int rowCount, int fixedCols,
                     TGridCell current, const std::function<QString(int col, int row)>& cell) {
  const int step = search.Up ? -1 : 1;
  // The cells of a row from `col` on in the search direction.
  const auto findInRow = [&](int row, int col) -> TGridCell {
    for (; col >= fixedCols && col < colCount; col += step)
      if (Searched(search, col - fixedCols) && Matches(cell(col, row), search)) return {col, row};
    return {};
  };
  // The rest of the current data row first, then the rows after it.
  if (current.Row > 0 && current.Row < rowCount)
    if (const TGridCell found = findInRow(current.Row, current.Col + step); found.Found()) return found;
  const int firstCol = search.Up ? colCount - 1 : fixedCols;
  for (int row = current.Row + step; row >= 0 && row < rowCount; row += step)
    if (const TGridCell found = findInRow(row, firstCol); found.Found()) return found;
  return {};
}
