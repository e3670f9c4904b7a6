#include "CellList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

TCellList::TCellList(QWidget* parent, const QModelIndex& cell) : QComboBox(parent), cell_(cell) {
  // The combo says activated for every key that moves its choice too: only a pick counts.
  connect(this, &QComboBox::activated, this, [this] {
    if (browsing_) {
      moved_ = true;
      return;
    }
    emit Picked();
    Take();
  });
}

void TCellList::Take() {
  moved_ = false;
  emit Taken();
}

bool TCellList::event(QEvent* event) {
  // Tab moves the focus before any key handler sees it.
  if (event->type() == QEvent::KeyPress && moved_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) Take();
  }
  return QComboBox::event(event);
}

bool TCellList::Searching() const {
  return lastLetter_.isValid() && lastLetter_.elapsed() < QApplication::keyboardInputInterval();
}

void TCellList::keyPressEvent(QKeyEvent* event) {
  // Return on the closed list takes its choice and goes no further (to a dialog's buttons).
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Take();
    return;
  }
  const QScopedValueRollback browsing(browsing_, true);
  const bool letter = !event->text().isEmpty() && event->text().front().isPrint();
  if (event->key() == Qt::Key_Space && Searching()) {
    // The combo opens its list on a blank; as a key without a name it searches with it instead.
    QKeyEvent blank(QEvent::KeyPress, Qt::Key_unknown, event->modifiers(), event->text());
    QComboBox::keyPressEvent(&blank);
    event->setAccepted(blank.isAccepted());
  } else {
    QComboBox::keyPressEvent(event);
  }
  if (letter)
    lastLetter_.start();
  else
    lastLetter_.invalidate();
}

void TCellList::wheelEvent(QWheelEvent* event) {
  const QScopedValueRollback browsing(browsing_, true);
  QComboBox::wheelEvent(event);
}

void TCellList::inputMethodEvent(QInputMethodEvent* event) {
  const QScopedValueRollback browsing(browsing_, true);
  QComboBox::inputMethodEvent(event);
}

void TCellList::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Opening the pop-up takes the focus twice: first for the pop-up itself, then for its entries.
  if (event->reason() == Qt::PopupFocusReason || QApplication::focusWidget() == view()) return;
  if (moved_) Take();
  emit Left();
}
