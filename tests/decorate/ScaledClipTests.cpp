// Children past the client area at scale factor 2, in the build this program is linked with: a
// mask a child sets itself is cut to the client area as well, and kept whole inside it.
#include "ControlsTestSupport.h"
#include CONTROLS_HEADER

#include <QApplication>

#include <gtest/gtest.h>

using namespace MORVEL_NS;

namespace {

// Before the application exists: this whole program runs at scale factor 2.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

class ClipDialog : public CMorvelDialog {
public:
    ClipDialog() : CMorvelDialog(128, nullptr) {}
    using CMorvelDialog::RenderFrame;

    int FramePixelsCovered()
    {
        QApplication::processEvents();
        const QImage shot = grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect client = ClientRect().ToQRect();
        return controlstest::FramePixelsCovered(shot, RenderFrame().convertToFormat(QImage::Format_RGB32),
                                                QRect(client.topLeft() * 2, client.size() * 2));
    }
};

TEST(ChildMasks, AChildsOwnMaskIsCutToTheClientAreaAndKeptInsideIt)
{
    ASSERT_TRUE(kScaled);
    ClipDialog dialog;
    dialog.resize(400, 300);
    QWidget child(&dialog);
    child.setAutoFillBackground(true);
    QPalette red = child.palette();
    red.setColor(QPalette::Window, Qt::red);
    child.setPalette(red);
    dialog.show();
    // Over the top-left corner of the frame, then round.
    ASSERT_TRUE(dialog.PlaceControl(&child, -40, -40, 200, 160));
    const QRegion round(child.rect(), QRegion::Ellipse);
    child.setMask(round);
    EXPECT_EQ(dialog.FramePixelsCovered(), 0);
    const QRect client = dialog.ClientRect().ToQRect();
    const QRegion inside(client.intersected(child.geometry()).translated(-child.geometry().topLeft()));
    EXPECT_EQ(child.mask(), round.intersected(inside));
    // Moved and resized past the edges, it stays cut; inside the client area it is round again.
    dialog.resize(300, 200);
    EXPECT_EQ(dialog.FramePixelsCovered(), 0);
    dialog.resize(400, 300);
    ASSERT_TRUE(dialog.PlaceControl(&child, 0, 0, 200, 160));
    ASSERT_TRUE(dialog.ClientRect().ToQRect().contains(child.geometry()));
    EXPECT_EQ(child.mask(), round);
    ASSERT_TRUE(dialog.PlaceControl(&child, 250, 150, 200, 160));
    EXPECT_EQ(dialog.FramePixelsCovered(), 0);
    // With its own mask cleared the child is cut to the client area whole, and inside it unmasked.
    child.clearMask();
    EXPECT_EQ(dialog.FramePixelsCovered(), 0);
    ASSERT_TRUE(dialog.PlaceControl(&child, 0, 0, 100, 80));
    EXPECT_TRUE(child.mask().isEmpty());
}

}  // namespace
