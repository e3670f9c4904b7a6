#pragma once
// The editors of the new-table designer's grid: a drop-down list of the driver's type names in
// the type column, " ", "null" or "not null" in the null column, and digits only in Size,
// Precision and Scale. A choice in a list is taken at once, as the user picks it.
#include <QStringList>
#include <QStyledItemDelegate>

class TNewTableCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TNewTableCellDelegate(QStringList typeNames, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 private:
  QWidget* ListEditor(QWidget* parent, const QStringList& items) const;

  QStringList typeNames_;
};
