// The skinned dialog frame: pieces, caption with activation, close button, region, keys.
#include "ControlsTestSupport.h"
#include "MorvelDecorate.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QWindow>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace MorvelDecorate;
using namespace controlstest;

namespace {

class TestDialog : public CMorvelDialog {
public:
    // The dialog is built with 128 and no parent.
    TestDialog() : CMorvelDialog(128, nullptr) {}
    using CMorvelDialog::IsSystemMoving;
    using CMorvelDialog::CloseImage;
    using CMorvelDialog::IsTranslucent;
    using CMorvelDialog::RenderFrame;
    using CMorvelDialog::Skin;
    using CMorvelDialog::WindowRegion;
};

class SkinnedDialog : public ::testing::Test {
protected:
    // Showing the dialog and processing events first lets the window appear and lay out before a
    // test takes snapshots or sends mouse events.
    void SetUp() override
    {
        dialog.setWindowTitle(QStringLiteral("T"));
        dialog.resize(400, 300);
        dialog.show();
        QApplication::processEvents();
    }
    QImage Bitmap(UINT id) { return dialog.Skin().GetBitmap(id); }
    // The close button's centre is its left plus half its width and its top plus half its height.
    QPoint CloseCentre() const
    {
        const GdiRect close = dialog.CloseButtonRect();
        return QPoint(close.left + close.Width() / 2, close.top + close.Height() / 2);
    }
    TestDialog dialog;
};

// Each sample pairs a screen point with a point inside a skin piece. The client rect puts the
// right edge 10 wide from x = 390 and the bottom 17 tall from y = 283. So screen x 397 reads piece
// column 7, and screen y 292 reads piece row 9. Top pieces start at y 0, so screen row 38 is piece
// row 38.
TEST_F(SkinnedDialog, NinePiecesAtTheirPlaces)
{
    const QImage shot = Snapshot(&dialog);
    const int w = 400, h = 300;
    struct Sample {
        QPoint at;
        UINT id;
        QPoint in;
    } samples[] = {
        {{3, 38}, 10005, {3, 38}},          {{200, 38}, 10004, {0, 38}},        {{w - 3, 38}, 10006, {7, 38}},
        {{3, 150}, 10008, {3, 0}},          {{w - 3, 150}, 10010, {7, 0}},      {{200, h - 8}, 10007, {0, 9}},
        {{8, h - 8}, 10009, {8, 9}},        {{w - 8, h - 8}, 10011, {8, 9}},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(shot.pixel(s.at), Bitmap(s.id).pixel(s.in));
    }
    // The normal close image 10000 sits flush with the top, starting at x = 400 - 26 - 10 = 364.
    EXPECT_TRUE(SameBlock(shot, QPoint(w - 26 - 10, 0), Bitmap(10000)));
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(Qt::white));  // the client area
    // The client area leaves 10 pixels at each side, 40 at the top and 17 at the bottom: (10, 40,
    // 380, 243) for a 400×300 dialog.
    EXPECT_EQ(dialog.ClientRect().ToQRect(), QRect(10, 40, w - 20, h - 40 - 17));
    QWidget child(&dialog);
    // PlaceControl takes client coordinates, so (10, 35) shifted by the client origin (10, 40)
    // gives (20, 75).
    EXPECT_TRUE(dialog.PlaceControl(&child, 10, 35, 100, 20));
    EXPECT_EQ(child.geometry(), QRect(20, 75, 100, 20));
    EXPECT_FALSE(dialog.PlaceControl(nullptr, 10, 35, 100, 20));
}

// An active dialog draws its caption in black with icon 20006. Once another window is activated,
// the caption turns gray 0x7F with icon 20007. Both icons are sampled at (26, 18), their (16, 16)
// pixel on top of the icon origin (10, 2).
TEST_F(SkinnedDialog, CaptionColourAndIconFollowActivation)
{
    dialog.setWindowTitle(QStringLiteral("MMMM Broker"));
    ASSERT_TRUE(Activate(&dialog));
    const QRect caption(50, 8, 120, 24);
    QImage shot = Snapshot(&dialog);
    EXPECT_TRUE(HasColor(shot, caption, QColor(0, 0, 0)));
    EXPECT_FALSE(HasColor(shot, caption, QColor(0x7F, 0x7F, 0x7F)));
    const QImage active = dialog.Skin().GetIcon(20006, 1).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(10 + 16, 2 + 16), active.pixel(16, 16));

    // Activating an unrelated top-level widget takes activation away from the dialog.
    QWidget other;
    ASSERT_TRUE(Activate(&other));
    shot = Snapshot(&dialog);
    EXPECT_TRUE(HasColor(shot, caption, QColor(0x7F, 0x7F, 0x7F)));
    EXPECT_FALSE(HasColor(shot, caption, QColor(0, 0, 0)));
    const QImage inactive = dialog.Skin().GetIcon(20007, 1).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(10 + 16, 2 + 16), inactive.pixel(16, 16));
}

// The close images are 10002 while hovered, 10001 while pressed and 10000 at rest. Moving out with
// the button held keeps the pressed image. Releasing outside restores the rest image and must not
// close the dialog.
TEST_F(SkinnedDialog, CloseButtonPressMoveOutReleaseKeepsTheDialog)
{
    const QPoint inside = CloseCentre();
    const QPoint outside(200, 20);
    SendMouse(&dialog, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.CloseImage(), 10002u);
    EXPECT_TRUE(SameBlock(Snapshot(&dialog), QPoint(400 - 36, 0), Bitmap(10002)));

    SendMouse(&dialog, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dialog.CloseImage(), 10001u);
    EXPECT_TRUE(SameBlock(Snapshot(&dialog), QPoint(400 - 36, 0), Bitmap(10001)));

    SendMouse(&dialog, QEvent::MouseMove, outside, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.CloseImage(), 10001u);  // held: stays pressed
    SendMouse(&dialog, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dialog.CloseImage(), 10000u);
    EXPECT_TRUE(SameBlock(Snapshot(&dialog), QPoint(400 - 36, 0), Bitmap(10000)));
    // Pending events run first, so a close that had been posted would already have hidden the
    // dialog.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SkinnedDialog, CloseButtonPressAndReleaseInsideCloses)
{
    const QPoint inside = CloseCentre();
    SendMouse(&dialog, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(dialog.isVisible());  // the close is posted, as a message would be
    // Only once the posted close is processed does the dialog hide, and the close image is back at
    // rest.
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.CloseImage(), 10000u);
}

// A Leave event clears the hover state, so the image returns from 10002 to 10000.
TEST_F(SkinnedDialog, LeavingTheFrameShowsTheNormalImage)
{
    SendMouse(&dialog, QEvent::MouseMove, CloseCentre(), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(dialog.CloseImage(), 10002u);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&dialog, &leave);
    EXPECT_EQ(dialog.CloseImage(), 10000u);
}

// A press on the caption (200, 20) starts a move and makes the window translucent at opacity 176 /
// 255 ≈ 0.69. The release restores full opacity and leaves the dialog moved by the drag offset
// (30, 15).
TEST_F(SkinnedDialog, DraggingTheCaptionMovesTranslucently)
{
    const QPoint start(200, 20);
    const QPoint before = dialog.pos();
    SendMouse(&dialog, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.IsTranslucent());
    EXPECT_NEAR(dialog.windowOpacity(), 176.0 / 255.0, 0.01);
    SendMouse(&dialog, QEvent::MouseMove, start + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    SendMouse(&dialog, QEvent::MouseButtonRelease, start + QPoint(30, 15), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(dialog.IsTranslucent());
    EXPECT_DOUBLE_EQ(dialog.windowOpacity(), 1.0);
    EXPECT_EQ(dialog.pos(), before + QPoint(30, 15));
}

// A dialog on a window system that moves and sizes windows itself.
class SystemMovedDialog : public TestDialog {
public:
    // The value StartSystemMoveResize returns; false makes the dialog move itself.
    bool offered = true;
    // The edges of each window-system request, in order; an empty edge set asks for a move.
    std::vector<Qt::Edges> asked;

protected:
    // Records the request instead of passing it to the window system and reports the configured
    // answer.
    bool StartSystemMoveResize(Qt::Edges edges) override
    {
        asked.push_back(edges);
        return offered;
    }
};

// One press point and setup, with the requests it should produce and whether the dialog should
// follow the mouse itself.
struct MoveCase {
    const char* what;
    QPoint press;
    bool fixedSize;
    bool offered;
    std::vector<Qt::Edges> asked;
    bool followsTheMouseItself;
};

TEST(SkinnedDialogMove, TheWindowSystemMovesAndSizesWhereItCan)
{
    // A default Qt::Edges has no edge set, the value for a plain move.
    const Qt::Edges none;
    // Near the left edge (x 3) a resize is asked for on that edge, and at the bottom-right corner
    // on both edges. A fixed-size dialog only asks for a move. When the request is refused, the
    // dialog moves itself.
    const MoveCase cases[] = {
        {"caption", {200, 15}, false, true, {none}, false},
        {"left edge", {3, 150}, false, true, {Qt::LeftEdge}, false},
        {"bottom-right corner", {397, 297}, false, true, {Qt::RightEdge | Qt::BottomEdge}, false},
        {"left edge of a fixed-size dialog", {3, 150}, true, true, {none}, false},
        {"caption without a window system move", {200, 15}, false, false, {none}, true},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        SystemMovedDialog dialog;
        dialog.offered = c.offered;
        dialog.resize(400, 300);
        if (c.fixedSize)
            dialog.setFixedSize(400, 300);
        dialog.show();
        QApplication::processEvents();
        const QPoint before = dialog.pos();
        SendMouse(&dialog, QEvent::MouseButtonPress, c.press, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(dialog.asked, c.asked);
        EXPECT_TRUE(dialog.IsTranslucent());  // translucent whoever moves it
        EXPECT_LT(dialog.windowOpacity(), 1.0);
        SendMouse(&dialog, QEvent::MouseMove, c.press + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
        // When the window system took the move, the dialog does not follow the synthetic mouse
        // move itself. Otherwise it moves by exactly the mouse offset.
        EXPECT_EQ(dialog.pos(), c.followsTheMouseItself ? before + QPoint(30, 15) : before);
        if (!c.followsTheMouseItself) {
            // The window system keeps the release; the next plain mouse move ends the move.
            SendMouse(&dialog, QEvent::MouseMove, c.press, Qt::NoButton, Qt::NoButton);
            EXPECT_FALSE(dialog.IsSystemMoving());
        } else {
            SendMouse(&dialog, QEvent::MouseButtonRelease, c.press, Qt::LeftButton, Qt::NoButton);
        }
        // In both paths the end of the move restores full opacity.
        EXPECT_FALSE(dialog.IsTranslucent());
        EXPECT_DOUBLE_EQ(dialog.windowOpacity(), 1.0);
    }
}

// Escape, Return and Enter in a child edit, Alt+F4, and a window-manager close all leave the
// dialog shown with result 0. The final key confirms that only these keys are swallowed.
TEST_F(SkinnedDialog, EscapeEnterAndAltF4DoNotEndIt)
{
    QLineEdit edit(&dialog);
    edit.show();
    edit.setFocus();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QTest::keyClick(&dialog, Qt::Key_F4, Qt::AltModifier);
    QCloseEvent windowManagerClose;
    // The close event goes to the QWindow handle, the way a window manager's close request
    // arrives.
    QApplication::sendEvent(dialog.windowHandle(), &windowManagerClose);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    QTest::keyClick(&edit, Qt::Key_A);  // other keys still arrive
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

// At normal size the corner pixels (0, 0) and (399, 299) are cut away. (7, 0) on the top edge and
// both side edges at mid-height stay inside.
TEST_F(SkinnedDialog, NormalRegionRoundsTheWindowCorners)
{
    const QRegion region = dialog.mask();
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(399, 299)));
    EXPECT_TRUE(region.contains(QPoint(7, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 150)));
    EXPECT_TRUE(region.contains(QPoint(399, 150)));
}

// When maximised, the region starts 4 pixels in on every side: x 3 is out, 4 is in, w - 5 is in
// and w - 4 is out.
TEST_F(SkinnedDialog, MaximisedRegionStartsFourPixelsInWithRoundCorners)
{
    dialog.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.isMaximized());
    const int w = dialog.width(), h = dialog.height();
    const QRegion region = dialog.mask();
    EXPECT_FALSE(region.contains(QPoint(3, h / 2)));
    EXPECT_TRUE(region.contains(QPoint(4, h / 2)));
    EXPECT_TRUE(region.contains(QPoint(w - 5, h / 2)));
    EXPECT_FALSE(region.contains(QPoint(w - 4, h / 2)));
    EXPECT_FALSE(region.contains(QPoint(w / 2, 3)));
    EXPECT_TRUE(region.contains(QPoint(w / 2, 4)));
    // The four corners are cut alike, measured from the outline's own edges.
    // (7, 4) and (4, 7) lie outside the quarter ellipse but beyond a cut measured from (0, 0).
    for (const QPoint corner : {QPoint(5, 5), QPoint(7, 4), QPoint(4, 7), QPoint(w - 6, 5), QPoint(w - 8, 4),
                                QPoint(w - 5, 7), QPoint(5, h - 6), QPoint(7, h - 5), QPoint(4, h - 8),
                                QPoint(w - 6, h - 6), QPoint(w - 8, h - 5), QPoint(w - 5, h - 8)})
        EXPECT_FALSE(region.contains(corner)) << corner.x() << "," << corner.y();
    // Points on the inset top and bottom edges just past the corner cuts stay in the region.
    for (const QPoint kept : {QPoint(11, 4), QPoint(w - 12, 4), QPoint(11, h - 5), QPoint(w - 12, h - 5)})
        EXPECT_TRUE(region.contains(kept)) << kept.x() << "," << kept.y();
}

// A minimised title longer than four characters shows its first four plus "...", while "Jobs" fits
// and is shown whole. The expected image is the frame rendered with no title, with the text drawn
// unantialiased in black at x 30. Its baseline sits at (height - font height) / 2 + ascent.
TEST_F(SkinnedDialog, MinimisedCaptionShowsFourCharactersAndDots)
{
    struct Case {
        QString title;
        QString shown;
    } cases[] = {{QStringLiteral("Broker Window"), QStringLiteral("Brok...")}, {QStringLiteral("Jobs"), QStringLiteral("Jobs")}};
    dialog.setWindowState(Qt::WindowMinimized);
    for (const Case& c : cases) {
        // Clearing the title first gives a base frame with no caption text to draw on.
        dialog.setWindowTitle(QString());
        QImage expected = dialog.RenderFrame();
        {
            QPainter dc(&expected);
            QFont font = dialog.font();
            font.setStyleStrategy(QFont::NoAntialias);
            dc.setFont(font);
            dc.setPen(Qt::black);
            const QFontMetrics metrics(font);
            dc.drawText(QPoint(30, (dialog.height() - metrics.height()) / 2 + metrics.ascent()), c.shown);
        }
        dialog.setWindowTitle(c.title);
        EXPECT_EQ(dialog.RenderFrame(), expected) << c.title.toStdString();
    }
}

// With the caption style off, nothing of the frame is drawn at (3, 3) and the mask is empty. The
// close button ignores hovering, and Escape still does not close the dialog.
TEST_F(SkinnedDialog, WithoutCaptionStyleNoFrameRegionOrCloseHandling)
{
    dialog.SetCaptionStyle(false);
    const QImage shot = Snapshot(&dialog);
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::white));
    EXPECT_TRUE(dialog.mask().isEmpty());
    SendMouse(&dialog, QEvent::MouseMove, CloseCentre(), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.CloseImage(), 10000u);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

// SetCtlColor takes a COLORREF, so 0x00FF00 is green: QColor(0, 255, 0).
TEST(SkinnedDialogBrush, SetCtlColorReplacesTheBrush)
{
    CMorvelDialog dialog(128, nullptr);
    dialog.SetCtlColor(0x00FF00);
    EXPECT_EQ(dialog.BackgroundBrush().color(), QColor(0, 255, 0));
}

}  // namespace
