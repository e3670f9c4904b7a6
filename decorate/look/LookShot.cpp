/*
 * Saves a window as it appears on the screen. It first runs a local event loop for a fixed time so
 * that pending paints happen, then grabs the window's frame area from its screen. Pixels outside
 * the window's mask are made transparent.
 */
#include "LookShot.h"

#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

bool SaveWindowPicture(QWidget* window, const QString& path)
{
    QEventLoop settle;
    // Events keep being handled during the wait, so the window can paint itself before the grab.
    QTimer::singleShot(400, &settle, &QEventLoop::quit);
    settle.exec();
    const QRect area = window->frameGeometry();
    QImage shot = window->screen()
                      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32);
    // The region is in logical pixels; the picture has the screen's device pixels.
    const QRegion shape = window->mask();
    const qreal scale = shot.devicePixelRatio();
    // With no mask the loop does not run and the whole grab is kept.
    for (int y = 0; y < shot.height() && !shape.isEmpty(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!shape.contains(QPoint(static_cast<int>(x / scale), static_cast<int>(y / scale))))
                shot.setPixel(x, y, 0);
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // On success the saved path is printed to stdout.
    std::printf("%s\n", qPrintable(path));
    return true;
}
