#pragma once
// TfrmTable: one table of the query builder, a small window on the canvas listing the table's
// columns with tick boxes. A column dragged with the mouse and released over another table
// window's column asks the builder for a join. Closing only hides the window: the builder keeps
// it, so its alias goes on counting.
#include "JoinGeometry.h"

#include <QMdiSubWindow>

#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;

class TfrmTable final : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TfrmTable(QWidget* parent = nullptr);

  void SetColumns(const std::vector<std::string>& columns);
  // The width at least `width` at which the title bar shows the whole title (the alias last).
  int WidthForTitle(int width) const;
  QListWidget* List() const { return lstMain; }
  // The first item showing `field` (any case), in the list's coordinates.
  std::optional<TItemSpan> ItemSpanOf(const std::string& field) const;
  std::optional<TItemSpan> ItemSpan(int row) const;
  // The row under a point of the screen, or -1 when the point is not over one of its items.
  int ItemAt(QPoint globalPos) const;
  // From the window's top to its list's items.
  int ListOffset() const;
  bool IsOverList(QPoint globalPos) const;

  bool closed = false;

 signals:
  void Moved();
  void ColumnTicked(int row, bool ticked);
  void ColumnDropped(int row, QPoint globalPos);
  void Closed();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void lstMainClickCheck(QListWidgetItem* item);
  bool DragEvent(QEvent* event);

  QListWidget* lstMain;
  int pressedRow_ = -1;
  QPoint pressedAt_;
  bool dragging_ = false;
};
