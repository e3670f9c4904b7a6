/*
 * Runs the modeless grid search window. Execute binds the window to a grid and lists that grid's
 * data columns as checkable entries. Each Find, from the button or Enter in the search box, turns
 * the controls into a TGridSearch, walks the grid from its current cell and moves the grid's
 * current cell to the match. Grid coordinates include the heading row and the numbering column,
 * while the view's model indexes do not, so CurrentGridCell and ShowMatch convert in opposite
 * directions. The global pointer is set by the constructor and cleared by the destructor only if
 * it still points here.
 */
#include "GridSrch.h"

#include "Glob.h"
#include "StringGrid.h"
#include "SearchCombo.h"
#include "ui_GridSrch.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

TfrmGridSearch* frmGridSearch = nullptr;

namespace {

// Data columns begin after the numbering column.
constexpr int kFixedCols = 1;
// The list is never narrower than at the start; beyond the widest it scrolls rather than widen
// the window further.
constexpr int kMinListWidth = 200;
constexpr int kMaxListWidth = 480;

// One entry a column: its heading, then its number, the numbers one under the other in a
// fixed-pitch font.
QStringList ColumnEntries(const QStringList& headings, int firstNumber) {
  qsizetype headingWidth = 0;
  for (const QString& heading : headings) headingWidth = std::max(headingWidth, heading.size());
  // Width of the largest number: with 12 headings starting at 1 the last is 12, so every number is
  // right-justified to 2 characters.
  const qsizetype numberWidth = QString::number(firstNumber + headings.size() - 1).size();
  QStringList entries;
  for (int i = 0; i < headings.size(); ++i)
    entries << headings[i].leftJustified(headingWidth) + "  " +
                   QString::number(firstNumber + i).rightJustified(numberWidth);
  return entries;
}

}  // namespace

TfrmGridSearch::TfrmGridSearch(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TfrmGridSearch>()) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  QFont fixedPitch("Courier New");
  fixedPitch.setStyleHint(QFont::Monospace);
  ui->lstMain->setFont(fixedPitch);
  connect(ui->btnFind, &QPushButton::clicked, this, &TfrmGridSearch::FindInGrid);
  connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::hide);
  // While all columns are searched the column list is disabled, and the search then ignores its
  // checks anyway.
  connect(ui->chkSearchAllCols, &QCheckBox::toggled, ui->lstMain, &QWidget::setDisabled);
  // Enter also passes the combo to RememberSearchText before searching; the Find button searches
  // without it.
  connect(ui->cmbSearch->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    RememberSearchText(*ui->cmbSearch);
    FindInGrid();
  });
  frmGridSearch = this;
}

TfrmGridSearch::~TfrmGridSearch() {
  if (frmGridSearch == this) frmGridSearch = nullptr;
}

void TfrmGridSearch::Execute(TStringGrid* target) {
  grid = target;
  ui->lstMain->clear();
  const TStringGridModel& cells = target->Grid();
  QStringList headings;
  for (int col = kFixedCols; col < cells.ColCount(); ++col)
    headings << (cells.RowCount() > 0 ? cells.CellText(col, 0) : "Col " + QString::number(col));
  // Numbers start at kFixedCols, so the first data column is listed as 1, matching its grid column
  // index.
  for (const QString& entry : ColumnEntries(headings, kFixedCols)) {
    auto* item = new QListWidgetItem(entry, ui->lstMain);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // The list is as wide as its entries, within reason, so that every number shows.
  const int frame = 2 * ui->lstMain->frameWidth() + ui->lstMain->verticalScrollBar()->sizeHint().width();
  ui->lstMain->setMinimumWidth(std::clamp(ui->lstMain->sizeHintForColumn(0) + frame, kMinListWidth, kMaxListWidth));
  ui->lstMain->setEnabled(!ui->chkSearchAllCols->isChecked());
  show();
  raise();
  activateWindow();
  ui->cmbSearch->setFocus();
}

TGridSearch TfrmGridSearch::Settings() const {
  TGridSearch search;
  search.Text = ui->cmbSearch->currentText();
  search.CaseSensitive = ui->chkCaseSensitive->isChecked();
  search.ExactMatch = ui->chkExactMatch->isChecked();
  search.Up = ui->rdbUp->isChecked();
  search.AllColumns = ui->chkSearchAllCols->isChecked();
  // One entry per listed data column in order, so Columns[i] stands for grid column i +
  // kFixedCols, as FindInGrid reads it.
  for (int i = 0; i < ui->lstMain->count(); ++i)
    search.Columns.push_back(ui->lstMain->item(i)->checkState() == Qt::Checked);
  return search;
}

TGridCell TfrmGridSearch::CurrentGridCell() const {
  const QModelIndex current = grid->currentIndex();
  // View row r is grid row r + 1 below the heading row. With no current cell the heading row
  // stands in, so a downward search starts at grid row 1.
  return current.isValid() ? TGridCell{current.column() + kFixedCols, current.row() + 1} : TGridCell{kFixedCols, 0};
}

void TfrmGridSearch::FindInGrid() {
  // grid is a QPointer, so it is null before any Execute and after the grid is destroyed.
  if (!grid) return;
  const TStringGridModel& cells = grid->Grid();
  const TGridCell found = ::FindInGrid(Settings(), cells.ColCount(), cells.RowCount(), kFixedCols,
                                       CurrentGridCell(),
                                       [&](int col, int row) { return cells.CellText(col, row); });
  if (!found.Found()) {
    ShowInfoMsg("No more occurences found");
    return;
  }
  ShowMatch(found);
}

void TfrmGridSearch::ShowMatch(const TGridCell& cell) {
  // The view's rows and columns are the grid's less the heading row and numbering column.
  if (cell.Row == 0) {
    // A heading has no view cell, so the current index is cleared and the whole column is selected
    // instead. The next search then treats this as no current cell.
    grid->setCurrentIndex(QModelIndex());
    grid->selectionModel()->select(grid->model()->index(0, cell.Col - kFixedCols),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    grid->scrollTo(grid->model()->index(0, cell.Col - kFixedCols));
    return;
  }
  // Grid row 5, column 3 becomes view row 4, column 2.
  const QModelIndex index = grid->model()->index(cell.Row - 1, cell.Col - kFixedCols);
  grid->setCurrentIndex(index);
  grid->scrollTo(index);
}
