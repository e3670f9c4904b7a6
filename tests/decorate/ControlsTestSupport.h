#pragma once
// Small helpers for driving and reading skinned widgets on the offscreen platform.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;

namespace controlstest {

// Sends a mouse event straight to the widget (position in widget coordinates).
void SendMouse(QWidget* widget, int type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);

// The widget as drawn now.
QImage Snapshot(QWidget* widget);

// Whether some pixel of the area has exactly (or within tolerance per channel) the colour.
bool HasColor(const QImage& image, const QRect& area, const QColor& color, int tolerance = 0);

// Whether every pixel of the area has the colour.
bool AllColor(const QImage& image, const QRect& area, const QColor& color);

// Whether the image's area equals the other image placed at the area's top-left.
bool SameBlock(const QImage& image, QPoint at, const QImage& block);

// Makes the widget's window the active one and waits until Qt agrees.
bool Activate(QWidget* widget);

}  // namespace controlstest
