/*
 * Paints the program icon with QPainter on a 32-unit grid and renders it at every size in kSizes.
 * ProgramIconImage scales the painter by size/32 before PaintIcon draws. ProgramIcon collects one
 * pixmap per size. InstallProgramIcon writes each size as a PNG under hicolor/<n>x<n>/apps in the
 * user's data folder.
 */
#include "ProgramIcon.h"

#include "Glob.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <array>

namespace {

constexpr std::array kSizes{16, 22, 24, 32, 48, 64, 128, 256};

// Every part is laid out on a 32-unit grid and scaled to the size asked for.
void PaintIcon(QPainter& p) {
  QLinearGradient tile(0, 0, 0, 32);
  tile.setColorAt(0, QColor(52, 120, 198));
  tile.setColorAt(1, QColor(24, 66, 132));
  p.setPen(QPen(QColor(16, 44, 96), 0.8));
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);

  // The drum: a body with two bands and a lit top.
  const QColor body(236, 240, 246), shade(176, 190, 210), edge(60, 80, 110);
  p.setPen(QPen(edge, 0.9));
  QPainterPath drum;
  drum.moveTo(6, 9);
  drum.lineTo(6, 23);
  // arcTo takes degrees: from 180 it sweeps the lower half of the ellipse, from (6,23) to (22,23),
  // which forms the drum's rounded bottom.
  drum.arcTo(QRectF(6, 20, 16, 6), 180, 180);
  drum.lineTo(22, 9);
  drum.closeSubpath();
  QLinearGradient side(6, 0, 22, 0);
  side.setColorAt(0, shade);
  side.setColorAt(0.4, body);
  side.setColorAt(1, shade);
  p.setBrush(side);
  p.drawPath(drum);
  p.setBrush(Qt::NoBrush);
  // drawArc takes sixteenths of a degree, hence the * 16. Each band is the lower half of an
  // ellipse drawn over the body.
  p.drawArc(QRectF(6, 12.5, 16, 6), 180 * 16, 180 * 16);
  p.drawArc(QRectF(6, 16.5, 16, 6), 180 * 16, 180 * 16);
  p.setBrush(body);
  // The top is drawn last, so it covers the body's upper edge.
  p.drawEllipse(QRectF(6, 6, 16, 6));

  // The run arrow in front of the drum.
  QPainterPath arrow;
  arrow.moveTo(18, 15);
  arrow.lineTo(29, 21.5);
  arrow.lineTo(18, 28);
  arrow.closeSubpath();
  p.setPen(QPen(QColor(20, 90, 30), 0.9));
  p.setBrush(QColor(72, 190, 72));
  p.drawPath(arrow);
}

QString iconThemeDir() { return QString::fromStdString(UserDataHome()) + "/icons/hicolor"; }

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

bool WriteIfDifferent(const QString& path, const QByteArray& bytes) {
  QFile current(path);
  // When the file already holds these exact bytes, nothing is written and the size counts as done.
  if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return true;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the old icon in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

}  // namespace

QImage ProgramIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // The image starts fully transparent, so the corners outside the rounded tile stay clear.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);
  PaintIcon(painter);
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : kSizes) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
  return icon;
}

bool InstallProgramIcon() {
  bool ok = true;
  for (int size : kSizes) {
    // %2 appears twice and both are filled with the size, giving for example "48x48".
    const QString path = QString("%1/%2x%2/apps/%3.png").arg(iconThemeDir()).arg(size).arg(kDesktopIconName);
    // &= goes on after a failure, so every size is tried, and the result is false if any one
    // failed.
    ok &= WriteIfDifferent(path, PngBytes(ProgramIconImage(size)));
  }
  return ok;
}
