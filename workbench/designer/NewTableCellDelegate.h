#pragma once
// The editors of the new-table designer's grid: a drop-down list of the driver's type names in
// the type column, " ", "null" or "not null" in the null column, and digits only in Size,
// Precision and Scale. Typing into a closed list only searches it; the cell takes the list's
// text when the list is left, and ListLeft says when that was a step on (Tab, Return, a pick).
#include <QStringList>
#include <QStyledItemDelegate>

class TCellList;

class TNewTableCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TNewTableCellDelegate(QStringList typeNames, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 signals:
  // The list of `cell` was left with its text taken, to go on to the next cell.
  void ListLeft(const QModelIndex& cell);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  QWidget* ListEditor(QWidget* parent, const QStringList& items, const QModelIndex& index) const;
  void LeaveList(TCellList* list);

  QStringList typeNames_;
};
