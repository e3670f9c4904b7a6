/*
 * An MDI area that paints the model's joins on its viewport beneath the table windows and reports
 * presses and double clicks on its own surface.
 */
#include "JoinCanvas.h"

#include <QMouseEvent>
#include <QPainter>

TJoinCanvas::TJoinCanvas(QWidget* parent) : QMdiArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setBackground(palette().window());
}

void TJoinCanvas::ShowJoins(const std::vector<TRelation>* relations) {
  relations_ = relations;
  viewport()->update();
}

void TJoinCanvas::DrawJoin(QPainter& painter, QPoint start, QPoint end, bool selected) {
  // A 5 by 5 square centred on each end, reaching two pixels to either side of it.
  for (QPoint at : {start, end}) painter.fillRect(QRect(at - QPoint(2, 2), QSize(5, 5)), Qt::black);
  painter.setPen(QPen(Qt::black, selected ? 2 : 1));
  painter.drawLine(start, end);
}

void TJoinCanvas::paintEvent(QPaintEvent* event) {
  // The base paints the background first; the joins are then drawn over it on the viewport.
  QMdiArea::paintEvent(event);
  if (!relations_) return;
  QPainter painter(viewport());
  for (const TRelation& relation : *relations_) {
    if (!relation.deleted) DrawJoin(painter, relation.startPoint, relation.endPoint, relation.selected);
  }
}

void TJoinCanvas::mousePressEvent(QMouseEvent* event) {
  emit Pressed(event->position().toPoint());
  QMdiArea::mousePressEvent(event);
}

void TJoinCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // As a press first, so the join under the mouse is selected before it is deleted.
  emit Pressed(event->position().toPoint());
  emit DoubleClicked();
  QMdiArea::mouseDoubleClickEvent(event);
}
