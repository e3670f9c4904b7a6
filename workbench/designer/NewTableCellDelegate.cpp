/*
 * Creates the cell editors for the designer's grid and turns leaving a list editor into a single
 * step. Type and Null cells get a TCellList, and Size, Precision and Scale get a digit-only line
 * edit. A pick, Tab or Return writes the list's text to the cell, closes the list and emits
 * ListLeft with the cell's index.
 */
#include "NewTableCellDelegate.h"

#include "CellList.h"
#include "NewTableScript.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TNewTableCellDelegate::TNewTableCellDelegate(QStringList typeNames, QObject* parent)
    : QStyledItemDelegate(parent), typeNames_(std::move(typeNames)) {
  // A driver may list one name under several SQL types.
  typeNames_.removeDuplicates();
  typeNames_.sort();
}

QWidget* TNewTableCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
  switch (index.column()) {
    case kColType: return ListEditor(parent, typeNames_, index);
    // The " " entry lets the null cell be cleared back to nothing.
    case kColNull: return ListEditor(parent, {" ", "null", "not null"}, index);
    case kColSize:
    case kColPrecision:
    case kColScale: {
      auto* digits = new QLineEdit(parent);
      digits->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), digits));
      return digits;
    }
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

QWidget* TNewTableCellDelegate::ListEditor(QWidget* parent, const QStringList& items,
                                           const QModelIndex& index) const {
  auto* list = new TCellList(parent, index);
  list->addItems(items);
  connect(list, &TCellList::Picked, this, [this, list] {
    // createEditor is const, while leaving a list emits signals.
    const_cast<TNewTableCellDelegate*>(this)->LeaveList(list);
  });
  return list;
}

bool TNewTableCellDelegate::eventFilter(QObject* object, QEvent* event) {
  // Tab and Return step on from a list to where the designer goes next, not to the next cell.
  auto* list = qobject_cast<TCellList*>(object);
  if (list && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
      LeaveList(list);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TNewTableCellDelegate::LeaveList(TCellList* list) {
  // The index is taken before closeEditor, since the list goes away with it.
  const QPersistentModelIndex cell = list->Cell();
  emit commitData(list);
  emit closeEditor(list);
  if (cell.isValid()) emit ListLeft(cell);
}
