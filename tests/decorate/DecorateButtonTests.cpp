// The skinned button: yes/no layout by pixels, drawing through the mask, setters, double-click.
#include "ControlsTestSupport.h"
#include "MorvelDecorate.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace MorvelDecorate;
using namespace controlstest;

namespace {

// Reaches the protected setters, as a program's own button class would.
class TestButton : public CMorvelButton {
public:
    using CMorvelButton::CMorvelButton;
    using CMorvelButton::GetColor;
    using CMorvelButton::SetAlign;
    using CMorvelButton::SetBitmaps;
    using CMorvelButton::SetColor;
    using CMorvelButton::SetIcon;
    using CMorvelButton::SetPressedStyle;
    using CMorvelButton::Skin;
};

// Bounding box of the dark (caption) pixels right of x.
QRect DarkPixels(const QImage& image, int fromX)
{
    // The box starts empty, and uniting an empty QRect with another gives the other, so the first
    // dark pixel sets the box and each later one widens it. With no pixel below gray 90 the result
    // stays empty, which callers check with isEmpty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 90)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The yes layout expects bitmap 10003 centred vertically, icon 20004 five pixels from the left
// edge, and the caption centred in the space right of the icon. A default button must report 0
// from ButtonYesSetting.
TEST(SkinnedButton, YesLayoutBitmapLeftIconFivePixelsInCaptionRightOfIt)
{
    TestButton button;
    button.setText(QStringLiteral("Yes"));
    button.resize(130, 35);
    ASSERT_EQ(button.ButtonYesSetting(), 0);
    button.show();
    const QImage shot = Snapshot(&button);

    const QImage back = button.Skin().GetBitmap(10003);
    // For a 27-pixel-tall bitmap in a 35-pixel button the top is (35 - 27) / 2 = 4, so bitmap row
    // 13 lands on screen row 17.
    const int backTop = (35 - 27) / 2;
    EXPECT_EQ(shot.pixel(87, backTop + 13), back.pixel(87, 13));
    EXPECT_EQ(shot.pixel(30, backTop + 2), back.pixel(30, 2));
    EXPECT_EQ(shot.pixelColor(100, 17), QColor(Qt::white));  // right of the bitmap: the white background

    const QImage icon = button.Skin().GetIcon(20004, 0).toImage();
    // The sampled icon pixel must be fully opaque, so its screen value is not blended with the
    // background.
    ASSERT_EQ(qAlpha(icon.pixel(8, 8)), 255);
    const int iconTop = (35 - 16) / 2;
    // The icon top is (35 - 16) / 2 = 9, so the icon's centre pixel (8, 8) sits at (13, 17).
    // Converting to RGB32 gives the icon pixel the same opaque alpha byte as the screen pixel.
    EXPECT_EQ(shot.pixel(5 + 8, iconTop + 8), icon.convertToFormat(QImage::Format_RGB32).pixel(8, 8));

    // Searching from x = 22 (5 + 16 + 1) keeps the icon's own dark pixels out of the caption box.
    const QRect caption = DarkPixels(shot, 5 + 16 + 1);
    ASSERT_FALSE(caption.isEmpty());
    // The caption space runs from the icon's right edge at 21 to the button's edge at 130, so its
    // centre is (21 + 130) / 2 = 75.
    const int spaceCentre = (5 + 16 + 130) / 2;
    EXPECT_NEAR(caption.center().x(), spaceCentre, 2);
    EXPECT_NEAR(caption.center().y(), 35 / 2, 2);
}

TEST(SkinnedButton, NoSettingUsesTheNoIcon)
{
    TestButton button;
    button.resize(90, 30);
    button.ButtonNoSetting();
    button.show();
    const QImage shot = Snapshot(&button);
    // With no caption the icon origin is ((90 - 16) / 2, (30 - 16) / 2) = (37, 7). The 4×4 block
    // at icon offset (6, 6) is therefore compared with the screen at (43, 13).
    const QImage icon = button.Skin().GetIcon(20000, 0).toImage().convertToFormat(QImage::Format_RGB32);
    // Without a caption the icon is centred.
    EXPECT_TRUE(SameBlock(shot, QPoint((90 - 16) / 2 + 6, (30 - 16) / 2 + 6), icon.copy(6, 6, 4, 4)));
}

TEST(SkinnedButton, TransparentColourShowsTheBackgroundAndLeavesTheBitmapAlone)
{
    // Magenta everywhere except a dark-blue block covering x 5..14 and y 3..6.
    QImage bitmap(20, 10, QImage::Format_RGB32);
    bitmap.fill(QColor(255, 0, 255));
    for (int y = 3; y < 7; ++y)
        for (int x = 5; x < 15; ++x)
            bitmap.setPixelColor(x, y, QColor(0, 0, 200));

    TestButton button;
    button.resize(20, 10);
    // Magenta is passed as the transparent colour with no second image; 0 is the expected success
    // result.
    ASSERT_EQ(button.SetBitmaps(bitmap, MakeColorRef(255, 0, 255), QImage(), 0), 0u);
    button.show();
    const QImage shot = Snapshot(&button);
    // Magenta pixels are drawn through the mask, so the white background shows there while the
    // blue block is drawn as it is.
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(10, 5), QColor(0, 0, 200));
    // After drawing, the caller's image still holds magenta, so the masking must not write into
    // the bitmap that was passed in.
    EXPECT_EQ(bitmap.pixelColor(1, 1), QColor(255, 0, 255));
}

// The setters' result codes are fixed values: 0 on success, and the specific nonzero codes shown
// for the rejected arguments.
TEST(SkinnedButton, SetterResultCodes)
{
    TestButton button;
    COLORREF color = 0;
    EXPECT_EQ(button.SetAlign(3), 0u);
    EXPECT_EQ(button.SetAlign(4), 4u);
    EXPECT_EQ(button.SetColor(5, 0x123456), 0u);
    // The successful GetColor writes the stored COLORREF back through the pointer.
    EXPECT_EQ(button.GetColor(5, &color), 0u);
    EXPECT_EQ(color, 0x123456u);
    EXPECT_EQ(button.SetColor(6, 0), 3u);
    EXPECT_EQ(button.GetColor(6, &color), 3u);
    EXPECT_EQ(button.SetPressedStyle(1), 0u);
    EXPECT_EQ(button.SetPressedStyle(2), 6u);
}

// After a press and release, the double-click event is handled as a second press, so its release
// emits clicked again and the count reaches 2.
TEST(SkinnedButton, DoubleClickActsAsTwoPresses)
{
    TestButton button;
    button.resize(90, 30);
    button.show();
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    const QPoint centre(45, 15);
    SendMouse(&button, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&button, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    SendMouse(&button, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&button, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(SkinnedButton, PressedCaptionMovesOnePixel)
{
    TestButton button;
    button.setText(QStringLiteral("Exit"));
    button.resize(90, 30);
    button.show();
    const QRect rest = DarkPixels(Snapshot(&button), 0);
    button.setDown(true);
    const QRect pressed = DarkPixels(Snapshot(&button), 0);
    // Holding the button down draws the caption shifted one pixel right and one pixel down.
    EXPECT_EQ(pressed.topLeft(), rest.topLeft() + QPoint(1, 1));
}

}  // namespace
