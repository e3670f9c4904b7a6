#pragma once
// TJoinCanvas: the query builder's scrolling canvas. Table windows live on it as MDI children;
// the joins are painted on its own surface behind them, each line with a small square at both
// ends, a selected join thicker.
#include "QueryModel.h"

#include <QMdiArea>

#include <vector>

class TJoinCanvas final : public QMdiArea {
  Q_OBJECT

 public:
  explicit TJoinCanvas(QWidget* parent = nullptr);

  // The joins to paint (not owned); deleted ones are skipped.
  void ShowJoins(const std::vector<TRelation>* relations);
  static void DrawJoin(QPainter& painter, QPoint start, QPoint end, bool selected);

 signals:
  // A click on the canvas itself (not on a table window), in canvas coordinates.
  void Pressed(QPoint at);
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const std::vector<TRelation>* relations_ = nullptr;
};
