/*
 * Draws a padlock at 16, 32 and 48 pixels and gathers the three pixmaps into one icon. Each shape
 * is laid out on a 32-unit grid and multiplied by unit, so a 16-pixel lock uses half a pixel per
 * unit.
 */
#include "MorvelEncryptionIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap padlock(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal unit = size / 32.0;
  painter.setPen(QPen(QColor(0x50, 0x5a, 0x64), 3.5 * unit));
  painter.setBrush(Qt::NoBrush);
  // The shackle is the upper half of an ellipse centred at y = 12. The two legs continue from its
  // ends down into the body, which starts at 14.
  painter.drawArc(QRectF(9 * unit, 3 * unit, 14 * unit, 18 * unit), 0, 180 * 16);
  painter.drawLine(QPointF(9 * unit, 12 * unit), QPointF(9 * unit, 15 * unit));
  painter.drawLine(QPointF(23 * unit, 12 * unit), QPointF(23 * unit, 15 * unit));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xd8, 0x9c, 0x1e));
  painter.drawRoundedRect(QRectF(5 * unit, 14 * unit, 22 * unit, 16 * unit), 3 * unit, 3 * unit);
  painter.setBrush(QColor(0x3c, 0x32, 0x1e));
  painter.drawEllipse(QPointF(16 * unit, 21 * unit), 2.5 * unit, 2.5 * unit);
  painter.drawRect(QRectF(15 * unit, 22 * unit, 2 * unit, 5 * unit));
  return pixmap;
}

}  // namespace

QIcon MorvelEncryptionIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(padlock(size));
  return icon;
}
