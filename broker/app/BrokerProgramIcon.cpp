/*
 * Paints the icon with QPainter at four sizes, collected into one QIcon.
 */
#include "BrokerProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Two rows passing between two stacks: what the broker does, at any size.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Everything sits on a 16-unit grid; at size 32 a unit is 2 pixels, so the left stack spans x 2
  // to 10.
  const qreal unit = size / 16.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1F, 0x4E, 0x9A));
  painter.drawRoundedRect(QRectF(unit, 2 * unit, 4 * unit, 12 * unit), unit, unit);
  painter.drawRoundedRect(QRectF(11 * unit, 2 * unit, 4 * unit, 12 * unit), unit, unit);
  painter.setBrush(QColor(0xF2, 0x8C, 0x28));
  painter.drawRect(QRectF(6 * unit, 5 * unit, 4 * unit, 2 * unit));
  painter.drawRect(QRectF(6 * unit, 9 * unit, 4 * unit, 2 * unit));
  return pixmap;
}

}  // namespace

QIcon BrokerProgramIcon() {
  QIcon icon;
  // QIcon serves whichever pixmap best fits a requested size.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
  return icon;
}
