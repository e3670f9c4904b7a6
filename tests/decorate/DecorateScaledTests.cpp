// The controls on a screen at scale factor 2: every piece is drawn from art of that resolution,
// never blown up from a scale-1 picture, and text stays antialiased.
#include "ControlsTestSupport.h"
#include "MorvelDecorate.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace MorvelDecorate;
using namespace controlstest;

namespace {

// Before the application exists: this whole program runs at scale factor 2.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

class ScaledDialog : public CMorvelDialog {
public:
    ScaledDialog() : CMorvelDialog(128, nullptr) {}
    using CMorvelDialog::RenderFrame;
    using CMorvelDialog::Skin;
};

class ScaledButton : public CMorvelButton {
public:
    using CMorvelButton::Skin;
};

class ScaledList : public CMorvelListCtrl {
public:
    using CMorvelListCtrl::Skin;
};

// The widget in device pixels.
QImage DevicePixels(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The art as a scale-1 picture would show it, blown up to twice its size.
QImage BlownUp(const QImage& scaleOne)
{
    return scaleOne.scaled(scaleOne.size() * 2).convertToFormat(QImage::Format_RGB32);
}

// Whether the opaque pixels of the art appear at the place (device pixels).
bool ShowsArt(const QImage& shot, QPoint at, const QImage& art)
{
    const QImage argb = art.convertToFormat(QImage::Format_ARGB32);
    int compared = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) != 255)
                continue;
            ++compared;
            if (shot.pixel(at.x() + x, at.y() + y) != (pixel | 0xFF000000u))
                return false;
        }
    }
    return compared > 0;
}

TEST(ScaleFactorTwo, RunsAtTwo)
{
    ASSERT_TRUE(kScaled);
    QWidget probe;
    probe.show();
    EXPECT_DOUBLE_EQ(probe.devicePixelRatioF(), 2.0);
}

TEST(ScaleFactorTwo, DialogFrameIconAndCloseButtonFromTheirOwnArt)
{
    ScaledDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Morvel Broker"));
    dialog.resize(400, 300);
    dialog.show();
    const QImage shot = DevicePixels(&dialog);
    ASSERT_EQ(shot.size(), QSize(800, 600));

    const QImage close = dialog.Skin().GetBitmapAt(10000, 2.0);
    ASSERT_EQ(close.size(), QSize(52, 36));
    ASSERT_NE(close.convertToFormat(QImage::Format_RGB32), BlownUp(dialog.Skin().GetBitmap(10000)));
    EXPECT_TRUE(SameBlock(shot, QPoint(2 * (400 - 26 - 10), 0), close));
    // The bottom-right corner keeps its sizing grip's device pixels.
    EXPECT_TRUE(SameBlock(shot, QPoint(800 - 32, 600 - 34), dialog.Skin().GetBitmapAt(10011, 2.0)));

    const QPixmap icon = dialog.Skin().GetIconAt(20006, 32, 2.0);
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_TRUE(ShowsArt(shot, QPoint(20, 4), icon.toImage()));
}

// Device pixels of the frame (the dialog outside its client area) that differ from the frame's art.
int FramePixelsCovered(ScaledDialog& dialog)
{
    const QImage shot = DevicePixels(&dialog);
    const QImage frame = dialog.RenderFrame().convertToFormat(QImage::Format_RGB32);
    const QRect client = dialog.ClientRect().ToQRect();
    return controlstest::FramePixelsCovered(shot, frame, QRect(client.topLeft() * 2, client.size() * 2));
}

TEST(ScaleFactorTwo, ChildrenPastTheClientAreaLeaveTheFrameWhole)
{
    ScaledDialog dialog;
    ScaledList log;
    log.setParent(&dialog);
    dialog.resize(400, 300);
    dialog.show();
    log.ListCtrlHeaderSetting(2);
    log.InsertLog(QStringLiteral("a line"), 3);
    ASSERT_TRUE(dialog.PlaceControl(&log, 0, 0, 400, 300));  // reaches over the right and bottom edges
    EXPECT_EQ(FramePixelsCovered(dialog), 0);
    dialog.resize(300, 200);  // now past the new edges as well
    EXPECT_EQ(FramePixelsCovered(dialog), 0);
    // Inside the client area the child is shown whole again.
    const QRect client = dialog.ClientRect().ToQRect();
    ASSERT_TRUE(dialog.PlaceControl(&log, 0, 0, client.width(), client.height()));
    EXPECT_TRUE(log.mask().isEmpty());
    EXPECT_EQ(FramePixelsCovered(dialog), 0);
}

TEST(ScaleFactorTwo, CaptionTextIsAntialiased)
{
    ScaledDialog dialog;
    dialog.setWindowTitle(QStringLiteral("MMMM WWWW"));
    dialog.resize(400, 300);
    dialog.show();
    ASSERT_TRUE(Activate(&dialog));
    const QImage shot = DevicePixels(&dialog);
    // Left of the text each row has its gradient colour; an antialiased glyph edge mixes it
    // with black into colours a one-bit glyph never makes.
    int mixed = 0;
    for (int y = 2 * 10; y < 2 * 30; ++y) {
        const QRgb row = shot.pixel(2 * 46, y);
        for (int x = 2 * 50; x < 2 * 150; ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (pixel != row && qGray(pixel) > 30 && qGray(pixel) < qGray(row) - 30)
                ++mixed;
        }
    }
    EXPECT_GT(mixed, 20);
}

TEST(ScaleFactorTwo, ListImagesAndHeaderFromTheirOwnArt)
{
    ScaledList list;
    list.resize(600, 200);
    list.show();
    list.ListCtrlHeaderSetting(1);
    const int row = list.InsertItem(0, QStringLiteral("1"));
    list.SetItemText(row, 2, QStringLiteral("Hour"));
    list.SetItemImage(row, 2, 1, kFalse);
    QApplication::processEvents();

    const QImage cells = DevicePixels(list.viewport());
    GdiRect cell;
    ASSERT_TRUE(list.GetSubItemRect(row, 2, LVIR_BOUNDS, cell));
    const QImage art = list.Skin().GetIconAt(20005, 16, 2.0).toImage();
    ASSERT_EQ(art.size(), QSize(32, 32));
    const int top = cell.top + (cell.Height() - 16) / 2;
    EXPECT_TRUE(ShowsArt(cells, QPoint(2 * (cell.left + 6), 2 * top), art));

    const QImage header = DevicePixels(list.GetHeaderCtrl()->viewport());
    CMorvelGlobal skin;
    skin.LoadBitmaps();
    const QImage strip = skin.GetBitmapAt(10014, 2.0);
    ASSERT_EQ(strip.height(), 20);
    const int h = header.height();
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(header.pixel(31, h - 20 + y), strip.pixel(0, y)) << y;
}

TEST(ScaleFactorTwo, ButtonBackgroundAndIconFromTheirOwnArt)
{
    ScaledButton button;
    button.setText(QStringLiteral("Yes"));
    button.resize(130, 35);
    button.ButtonYesSetting();
    button.show();
    const QImage shot = DevicePixels(&button);
    const QImage back = button.Skin().GetBitmapAt(10003, 2.0);
    ASSERT_EQ(back.size(), QSize(180, 54));
    const int backTop = 2 * ((35 - 27) / 2);
    // Between the icon and the caption: the gradient has a step for every device row.
    const QImage block = back.copy(46, 4, 14, 44).convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(block, BlownUp(button.Skin().GetBitmap(10003)).copy(46, 4, 14, 44));
    EXPECT_TRUE(SameBlock(shot, QPoint(46, backTop + 4), block));
    const QImage icon = button.Skin().GetIconAt(20004, 16, 2.0).toImage();
    EXPECT_TRUE(ShowsArt(shot, QPoint(2 * 5, 2 * ((35 - 16) / 2)), icon));
}

}  // namespace
