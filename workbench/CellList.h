#pragma once
// A drop-down list that edits a cell or a setting. Keys on the closed list (letters, Up, Down)
// and the wheel only move its choice while the user looks for an entry; a blank typed within the
// keyboard search interval goes on with the search, so that "not null" or "Less than or equals"
// can be typed. A pick in the open list (click or Return) is said by Picked; Taken says, besides,
// when Return on the closed list takes the choice and when Tab or a focus change leaves the list
// with a choice the keys moved to.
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
  void Taken();
  // The focus went to something other than the list's own pop-up, after any Taken.
  void Left();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool Searching() const;
  void Take();

  QPersistentModelIndex cell_;
  bool browsing_ = false;     // a key or the wheel is moving the choice
  bool moved_ = false;        // the choice was moved since it was last taken
  QElapsedTimer lastLetter_;  // since the last key of a search
};
