#pragma once
// TChoiceGrid: one of the query builder's grids. Column 0 holds fixed captions; cells are edited
// either in place or through a drop-down list laid over the current cell; a click on such a cell
// opens the list. Keys on the closed list only search it: the cell takes the list's choice on a
// pick, on Return, on Tab (which steps on to the next cell) and when the list is left otherwise. Scrolling hides the list, so
// it never floats over the wrong cell.
#include <QPersistentModelIndex>
#include <QTableWidget>

class QComboBox;
class TCellList;

class TChoiceGrid final : public QTableWidget {
  Q_OBJECT

 public:
  explicit TChoiceGrid(QWidget* parent = nullptr);

  // Sizes the grid, with `captions` down column 0 and the data columns `dataWidth` pixels wide.
  void Layout(int columns, int rows, const QStringList& captions, int dataWidth);
  void AddRow(const QString& caption);
  QString Text(int column, int row) const;
  // Sets a data cell's text without telling anyone (`cellChanged` is for the user's edits).
  void SetText(int column, int row, const QString& text);
  // Lays the list over the current cell with `choices`, the entry equal to the cell's text (any
  // case) chosen, none when there is no such entry.
  void ShowChoices(const QStringList& choices);
  void HideChoices();
  QComboBox* Choices() const;

 signals:
  // The current cell takes entry `index` of the list.
  void Chosen(int index);
  // The list lost the focus to something other than its own pop-up, after its choice was taken.
  void ChoicesLeft();
  // The current cell was clicked again while its list was hidden (the current cell did not
  // change, so no currentCellChanged tells of it).
  void CurrentCellClicked(int row, int column);

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void TakeChoice();

  TCellList* choices_;
  QPersistentModelIndex choicesCell_;  // the cell the list was laid over
  QPersistentModelIndex pressed_;  // the cell the mouse went down on
};
