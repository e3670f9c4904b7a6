/*
 * Implements the table window as a sub-window wrapping a single-selection list of tickable column
 * names. Ticking an item emits ColumnTicked with its row. Moving, resizing or scrolling emits
 * Moved so that joins can be redrawn. An event filter on the list's viewport turns a left-button
 * press, move and release on an item into ColumnDropped with the release's screen position. The
 * item-position queries give the join code places in list or screen coordinates. Closing only
 * hides the window, and emits Closed once.
 */
#include "TableWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

TfrmTable::TfrmTable(QWidget* parent) : QMdiSubWindow(parent), lstMain(new QListWidget(this)) {
  setWidget(lstMain);
  setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Qt does not delete the window on close, and closeEvent refuses the close as well, so the
  // window object outlives every close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  lstMain->setSelectionMode(QAbstractItemView::SingleSelection);
  // Mouse events land on the viewport, not on the list itself, so the drag filter has to sit
  // there.
  lstMain->viewport()->installEventFilter(this);
  connect(lstMain, &QListWidget::itemChanged, this, &TfrmTable::lstMainClickCheck);
  // Scrolling moves the items inside a window that stays still, so joins drawn to item rows need
  // the same redraw as a move.
  connect(lstMain->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmTable::Moved);
}

void TfrmTable::SetColumns(const std::vector<std::string>& columns) {
  // Blocks itemChanged while the list is refilled, so setting the initial check states emits no
  // ColumnTicked.
  const QSignalBlocker quiet(lstMain);
  lstMain->clear();
  for (const std::string& column : columns) {
    auto* item = new QListWidgetItem(QString::fromStdString(column), lstMain);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

std::optional<TItemSpan> TfrmTable::ItemSpan(int row) const {
  const QListWidgetItem* item = lstMain->item(row);
  if (!item) return std::nullopt;
  const QRect rect = lstMain->visualItemRect(item);
  // The end is one past the item's last pixel row, e.g. top 20 and height 16 give 20 to 36.
  return TItemSpan{rect.top(), rect.top() + rect.height()};
}

std::optional<TItemSpan> TfrmTable::ItemSpanOf(const std::string& field) const {
  const QString name = QString::fromStdString(field);
  // The first match wins; with no match the result is empty.
  for (int row = 0; row < lstMain->count(); ++row) {
    if (lstMain->item(row)->text().compare(name, Qt::CaseInsensitive) == 0) return ItemSpan(row);
  }
  return std::nullopt;
}

bool TfrmTable::IsOverList(QPoint globalPos) const {
  // A hidden window never counts as under the point, even when the coordinates fall inside its
  // list.
  return isVisible() && lstMain->viewport()->rect().contains(lstMain->viewport()->mapFromGlobal(globalPos));
}

int TfrmTable::ItemAt(QPoint globalPos) const {
  if (!IsOverList(globalPos)) return -1;
  const QListWidgetItem* item = lstMain->itemAt(lstMain->viewport()->mapFromGlobal(globalPos));
  return item ? lstMain->row(item) : -1;
}

// The y of the viewport's top-left corner in the window's coordinates, i.e. the title bar plus the
// frame above the list.
int TfrmTable::ListOffset() const { return lstMain->viewport()->mapTo(this, QPoint(0, 0)).y(); }

void TfrmTable::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  emit Moved();
}

void TfrmTable::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  emit Moved();
}

void TfrmTable::closeEvent(QCloseEvent* event) {
  // Every close is refused; the closed flag makes only the first one hide the window and emit
  // Closed.
  event->ignore();
  if (closed) return;
  closed = true;
  hide();
  emit Closed();
}

void TfrmTable::lstMainClickCheck(QListWidgetItem* item) {
  emit ColumnTicked(lstMain->row(item), item->checkState() == Qt::Checked);
}

bool TfrmTable::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the event, which keeps the list from selecting or scrolling during a
  // drag.
  if (watched == lstMain->viewport() && DragEvent(event)) return true;
  return QMdiSubWindow::eventFilter(watched, event);
}

// A column is dragged by holding the left button down over it and moving past the drag
// distance; the list neither selects nor scrolls meanwhile.
bool TfrmTable::DragEvent(QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();
  if (type == QEvent::MouseButtonPress) {
    const QListWidgetItem* item = lstMain->itemAt(at);
    // A press with another button or over empty space stores -1, so the moves that follow are
    // ignored; the press itself still reaches the list.
    pressedRow_ = mouse->button() == Qt::LeftButton && item ? lstMain->row(item) : -1;
    pressedAt_ = at;
    dragging_ = false;
    return false;
  }
  if (type == QEvent::MouseMove) {
    if (pressedRow_ < 0 || !(mouse->buttons() & Qt::LeftButton)) return false;
    // With a drag distance of 10, a move from (5,5) to (12,8) gives 7+3 = 10 and starts the drag.
    if (!dragging_ && (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
      dragging_ = true;
      lstMain->viewport()->setCursor(Qt::DragLinkCursor);
    }
    return dragging_;
  }
  // Any release ends the gesture; only a release after the drag had started emits ColumnDropped
  // and is swallowed.
  const bool dropped = dragging_;
  dragging_ = false;
  lstMain->viewport()->unsetCursor();
  if (dropped) emit ColumnDropped(pressedRow_, mouse->globalPosition().toPoint());
  pressedRow_ = -1;
  return dropped;
}

int TfrmTable::WidthForTitle(int width) const {
  QStyleOptionTitleBar bar;
  bar.initFrom(this);
  bar.text = windowTitle();
  bar.titleBarFlags = windowFlags();
  bar.subControls = QStyle::SC_All;
  // A title bar at the candidate width, so the style reports how wide its label area would be.
  bar.rect = QRect(0, 0, width, style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, this));
  const QRect label = style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, this);
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  // A few pixels beyond the text, for the margins some styles keep inside the label.
  const int missing = metrics.horizontalAdvance(windowTitle()) + 8 - label.width();
  // Title advance 150, plus 8, gives 158; with a label of 120, 38 is missing and a width of 155
  // becomes 193.
  return missing > 0 ? width + missing : width;
}
