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
    QTimer::singleShot(400, &settle, &QEventLoop::quit);
    settle.exec();
    const QRect area = window->frameGeometry();
    QImage shot = window->screen()
                      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32);
    const QRegion shape = window->mask();
    for (int y = 0; y < shot.height() && !shape.isEmpty(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!shape.contains(QPoint(x, y)))
                shot.setPixel(x, y, 0);
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
