/*
 * A QTableWidget with fixed captions in column 0 and a TCellList that ShowChoices lays over the
 * current cell. The list is a child of the viewport, where visualRect gives its place; a pick
 * reaches Chosen only while the covered cell is still current, and scrolling hides the list. The
 * press and release handlers tell a click on the already current cell apart from one that moves
 * it.
 */
#include "ChoiceGrid.h"

#include "CellList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kRowHeight = 18;
constexpr int kCaptionWidth = 85;

}  // namespace

// Left is passed on only while the list is shown, so a hidden list losing the focus emits nothing.
TChoiceGrid::TChoiceGrid(QWidget* parent) : QTableWidget(parent), choices_(new TCellList(viewport())) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setSelectionMode(QAbstractItemView::SingleSelection);
  choices_->hide();
  connect(choices_, &TCellList::Taken, this, &TChoiceGrid::TakeChoice);
  connect(choices_, &TCellList::Left, this, [this] {
    if (choices_->isVisible()) emit ChoicesLeft();
  });
}

void TChoiceGrid::Layout(int columns, int rows, const QStringList& captions, int dataWidth) {
  setColumnCount(columns);
  // Rows are cleared first, so a second Layout replaces them; rows past the end of the captions
  // get an empty caption.
  setRowCount(0);
  for (int row = 0; row < rows; ++row) AddRow(row < captions.size() ? captions[row] : QString());
  // Wide enough for its longest caption ("Function Name"), never narrower than the usual width.
  resizeColumnToContents(0);
  setColumnWidth(0, std::max(kCaptionWidth, columnWidth(0)));
  for (int column = 1; column < columns; ++column) setColumnWidth(column, dataWidth);
}

void TChoiceGrid::AddRow(const QString& caption) {
  // No cellChanged goes out for the new row; the caption cell is enabled but can be neither
  // selected nor edited.
  const QSignalBlocker quiet(this);
  const int row = rowCount();
  insertRow(row);
  auto* captionItem = new QTableWidgetItem(caption);
  captionItem->setFlags(Qt::ItemIsEnabled);
  captionItem->setBackground(palette().button());
  setItem(row, 0, captionItem);
}

QString TChoiceGrid::Text(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

void TChoiceGrid::SetText(int column, int row, const QString& text) {
  const QSignalBlocker quiet(this);
  QTableWidgetItem* cell = item(row, column);
  // A missing cell gets an item only for non-empty text, since Text already reads a missing cell
  // as empty.
  if (cell) {
    cell->setText(text);
  } else if (!text.isEmpty()) {
    setItem(row, column, new QTableWidgetItem(text));
  }
}

void TChoiceGrid::ShowChoices(const QStringList& choices) {
  choicesCell_ = model()->index(currentRow(), currentColumn());
  const QRect cell = visualRect(choicesCell_);
  choices_->clear();
  choices_->addItems(choices);
  const QString text = Text(currentColumn(), currentRow());
  int match = -1;
  // The first entry equal without regard to case wins: "sum" against AVG, SUM selects index 1; no
  // match leaves -1, which gives the list no current entry.
  for (int i = 0; i < choices.size() && match < 0; ++i) {
    if (choices[i].compare(text, Qt::CaseInsensitive) == 0) match = i;
  }
  choices_->setCurrentIndex(match);
  choices_->setGeometry(cell.left() + 2, cell.top(), cell.width(), choices_->sizeHint().height());
  choices_->show();
  choices_->raise();
  choices_->setFocus();
}

void TChoiceGrid::HideChoices() { choices_->hide(); }

QComboBox* TChoiceGrid::Choices() const { return choices_; }

void TChoiceGrid::TakeChoice() {
  // A choice moved to for another cell than the current one is not that cell's to take.
  if (choicesCell_ == currentIndex()) emit Chosen(choices_->currentIndex());
}

void TChoiceGrid::scrollContentsBy(int dx, int dy) {
  HideChoices();
  QTableWidget::scrollContentsBy(dx, dy);
}

void TChoiceGrid::mousePressEvent(QMouseEvent* event) {
  // Read before the base handler can move the current cell, so only a click on the cell that was
  // already current, with the list hidden, is reported.
  const QModelIndex before = currentIndex();
  QTableWidget::mousePressEvent(event);
  const QModelIndex clicked = indexAt(event->position().toPoint());
  pressed_ = clicked;
  if (clicked.isValid() && clicked == before && clicked == currentIndex() && !choices_->isVisible())
    emit CurrentCellClicked(clicked.row(), clicked.column());
}

void TChoiceGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  const QModelIndex released = indexAt(event->position().toPoint());
  // The release must land on the cell the press went down on, and that cell must be current;
  // pressed_ is cleared either way.
  const bool click = released.isValid() && released == pressed_ && released == currentIndex();
  pressed_ = QPersistentModelIndex();
  // Opened once the click is over: opened on the press, the list would lie under the pointer and
  // a slow click's release would choose the entry there.
  if (click && event->button() == Qt::LeftButton && choices_->isVisible()) choices_->showPopup();
}
