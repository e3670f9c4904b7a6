#pragma once
// Small helpers for driving and reading skinned widgets on the offscreen platform.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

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

// Pixels of the shot outside the client area that differ from the frame's art (all three in
// device pixels): what children painted over the frame.
int FramePixelsCovered(const QImage& shot, const QImage& frame, const QRect& client);

// Asks the widget for its tooltip at the position; the text shown, empty when none is.
QString ToolTipAt(QWidget* widget, QPoint pos);

// Makes the widget's window the active one and waits until Qt agrees.
bool Activate(QWidget* widget);

// Ends the test program with a failure when the scope is not left in time, so a hang fails
// the run instead of stalling it.
class Watchdog {
public:
    Watchdog(int seconds, const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_left = false;
    std::thread m_thread;
};

}  // namespace controlstest
