#include "NewTableCellDelegate.h"

#include "NewTableScript.h"

#include <QComboBox>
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
    case kColType: return ListEditor(parent, typeNames_);
    case kColNull: return ListEditor(parent, {" ", "null", "not null"});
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

QWidget* TNewTableCellDelegate::ListEditor(QWidget* parent, const QStringList& items) const {
  auto* list = new QComboBox(parent);
  list->addItems(items);
  connect(list, &QComboBox::activated, this, [this, list] {
    auto* self = const_cast<TNewTableCellDelegate*>(this);
    emit self->commitData(list);
    emit self->closeEditor(list);
  });
  return list;
}
