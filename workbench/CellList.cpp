#include "CellList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

TCellList::TCellList(QWidget* parent, const QModelIndex& cell) : QComboBox(parent), cell_(cell) {
  // The combo says activated for every key that moves its choice too: only a pick counts.
  connect(this, &QComboBox::activated, this, [this] {
    if (!browsing_) emit Picked();
  });
}

bool TCellList::Searching() const {
  return lastLetter_.isValid() && lastLetter_.elapsed() < QApplication::keyboardInputInterval();
}

void TCellList::keyPressEvent(QKeyEvent* event) {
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
