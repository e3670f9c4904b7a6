/*
 * Drives Qt widgets with synthetic mouse and tooltip events, captures what they paint as RGB32
 * images, and compares regions of those images with colours or reference art. Snapshot handles
 * pending events before it grabs, so a check made right after a state change sees the new paint.
 * The comparison helpers read the RGB32 images Snapshot returns. Watchdog runs a timer thread that
 * ends the process with exit code 3 unless its destructor runs first. main picks the offscreen
 * platform when none is set and builds the QApplication before Google Test starts, so every test
 * can create widgets.
 */
#include "ControlsTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace controlstest {

void SendMouse(QWidget* widget, int type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The type arrives as an int and is cast to QEvent::Type, so callers pass values such as
    // QEvent::MouseMove; the global position comes from mapToGlobal.
    QMouseEvent event(static_cast<QEvent::Type>(type), QPointF(pos), QPointF(widget->mapToGlobal(pos)), button,
                      buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget's reaction can be checked on the next line.
    QApplication::sendEvent(widget, &event);
}

QImage Snapshot(QWidget* widget)
{
    QApplication::processEvents();
    // With RGB32, pixel() always carries alpha 0xFF, which AllColor and SameBlock need when they
    // compare against QColor::rgb().
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool HasColor(const QImage& image, const QRect& area, const QColor& color, int tolerance)
{
    // An area wholly outside the image clips to empty and yields false.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The tolerance applies per channel: with 40 and target (255, 0, 0), a pixel (220, 30,
            // 10) matches.
            if (std::abs(pixel.red() - color.red()) <= tolerance && std::abs(pixel.green() - color.green()) <= tolerance
                && std::abs(pixel.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

bool AllColor(const QImage& image, const QRect& area, const QColor& color)
{
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (image.pixel(x, y) != color.rgb())
                return false;
    // An empty clipped area gives false, so an area off the image never counts as one colour.
    return !clipped.isEmpty();
}

bool SameBlock(const QImage& image, QPoint at, const QImage& block)
{
    // Converting the block matches the RGB32 format of snapshots, so pixel values compare
    // directly.
    const QImage expected = block.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (image.pixel(at.x() + x, at.y() + y) != expected.pixel(x, y))
                return false;
    return true;
}

int FramePixelsCovered(const QImage& shot, const QImage& frame, const QRect& client)
{
    int covered = 0;
    // The loops span the shot, and the frame is read at the same coordinates, so it must be at
    // least as large.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!client.contains(x, y) && shot.pixel(x, y) != frame.pixel(x, y))
                ++covered;
    return covered;
}

QString ToolTipAt(QWidget* widget, QPoint pos)
{
    QToolTip::hideText();
    // A tip that stays would be read as this widget's.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000))
        return QStringLiteral("(an earlier tip is still shown)");
    // The position is passed both local and mapped to global, as Qt's own tooltip requests carry
    // it.
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

bool Activate(QWidget* widget)
{
    widget->show();
    widget->activateWindow();
    QApplication::setActiveWindow(widget->window());
    return QTest::qWaitForWindowActive(widget->window());
}

Watchdog::Watchdog(int seconds, const char* what)
    : m_thread([this, seconds, what] {
          std::unique_lock lock(m_lock);
          // With the predicate, wait_for returns false only when the full time passes with m_left
          // still false; spurious wakeups are absorbed.
          if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_left; })) {
              std::fprintf(stderr, "watchdog: %s did not finish within %d s\n", what, seconds);
              std::fflush(stderr);
              // _Exit skips destructors and atexit handlers, so a hung test cannot block the exit.
              std::_Exit(3);
          }
      })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(m_lock);
        // Setting the flag under the lock ensures the thread cannot check it and then sleep past
        // the notification.
        m_left = true;
    }
    m_done.notify_all();
    m_thread.join();
}

}  // namespace controlstest

int main(int argc, char** argv)
{
    // Discovery runs without the test environment, so the platform is chosen here too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes argc and argv first and removes the Qt options it recognises before
    // Google Test parses the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
