#pragma once
// A drop-down list that edits a grid cell. Keys on the closed list (letters, Up, Down) and the
// wheel only move its choice while the user looks for an entry; a pick in the open list (click or
// Return) is said by Picked, for the cell to take at once. A blank typed within the keyboard
// search interval goes on with the search, so that "not null" or "Less than or equals" can be
// typed. The grid decides when the list is left and takes its text then.
#include <QComboBox>
#include <QElapsedTimer>
#include <QPersistentModelIndex>

class TCellList : public QComboBox {
  Q_OBJECT

 public:
  explicit TCellList(QWidget* parent, const QModelIndex& cell = QModelIndex());

  // The cell the list edits, when it was made for one.
  const QPersistentModelIndex& Cell() const { return cell_; }

 signals:
  void Picked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  bool Searching() const;

  QPersistentModelIndex cell_;
  bool browsing_ = false;     // a key or the wheel is moving the choice
  QElapsedTimer lastLetter_;  // since the last key of a search
};
