// The skin store's slots, helpers and module check, and the off-screen painter.
// The ODBC headers come first on purpose: the controls' header must live beside their macros.
#include <sql.h>

#include "ControlsTestSupport.h"
#include "MorvelDecorate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <dlfcn.h>

#include <type_traits>

using namespace MorvelDecorate;

namespace {

// The expected size of one bitmap id, where a zero width and height mean the slot is expected to
// hold no picture at all.
struct BitmapSlot {
    UINT id;
    int width;
    int height;
};

// Ids 10000 to 10014 in order; 10012 is the only slot given 0 x 0, so it alone must load as a null
// bitmap, while 9999 and 10015 lie outside the table.
const BitmapSlot kBitmapSlots[] = {
    {10000, 26, 18}, {10001, 26, 18}, {10002, 26, 18}, {10003, 90, 27}, {10004, 1, 40},
    {10005, 10, 40}, {10006, 10, 40}, {10007, 1, 17},  {10008, 10, 1},  {10009, 16, 17},
    {10010, 10, 1},  {10011, 16, 17}, {10012, 0, 0},   {10013, 1, 20},  {10014, 1, 10},
};

// Every test gets a fresh store with both bitmaps and icons loaded in SetUp.
class SkinStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.LoadBitmaps();
        store.LoadIcons();
    }
    CMorvelGlobal store;
};

TEST_F(SkinStore, EveryBitmapSlotHasItsSize)
{
    for (const BitmapSlot& slot : kBitmapSlots) {
        SCOPED_TRACE(slot.id);
        EXPECT_EQ(store.GetBitmapSize(slot.id), QSize(slot.width, slot.height));
        // A bitmap is null exactly when its expected width is zero, so every slot but 10012 must
        // have a picture.
        EXPECT_EQ(store.GetBitmap(slot.id).isNull(), slot.width == 0);
    }
}

TEST_F(SkinStore, IdsOutsideTheSlotsGiveNothing)
{
    EXPECT_TRUE(store.GetBitmap(10012).isNull());
    EXPECT_TRUE(store.GetBitmap(10015).isNull());
    EXPECT_TRUE(store.GetBitmap(9999).isNull());
    EXPECT_EQ(store.GetBitmapSize(9999), QSize(0, 0));
    // Icon index 3 is past the three sizes, and groups 19999 and 20008 sit just outside 20000 to
    // 20007.
    EXPECT_TRUE(store.GetIcon(20004, 3).isNull());
    EXPECT_TRUE(store.GetIcon(19999, 0).isNull());
    EXPECT_TRUE(store.GetIcon(20008, 0).isNull());
}

TEST_F(SkinStore, EveryIconGroupAtSixteenThirtyTwoAndNinetySix)
{
    const int sizes[] = {16, 32, 96};
    for (UINT group = 20000; group <= 20007; ++group) {
        // Index 0, 1 and 2 map to 16, 32 and 96 pixels through the sizes table.
        for (UINT index = 0; index < 3; ++index) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(group).arg(sizes[index]).toStdString());
            EXPECT_EQ(store.GetIcon(group, index).size(), QSize(sizes[index], sizes[index]));
        }
    }
}

TEST_F(SkinStore, CarriedPicturesAndEmptyListText)
{
    // Pictures are looked up apart from bitmaps: GetBitmap(10015) is null while GetPicture(10015)
    // is 700 x 600.
    EXPECT_EQ(store.GetPicture(10015).size(), QSize(700, 600));
    EXPECT_EQ(store.GetPicture(10016).size(), QSize(700, 600));
    EXPECT_FALSE(store.GetString(CMorvelGlobal::kEmptyListText).isEmpty());
}

// After loading, deleting both sets must leave the slots as empty as before loading.
TEST_F(SkinStore, DeleteEmptiesTheSlots)
{
    store.DeleteBitmaps();
    store.DeleteIcons();
    EXPECT_TRUE(store.GetBitmap(10000).isNull());
    EXPECT_TRUE(store.GetIcon(20000, 0).isNull());
}

TEST(SkinStoreOwnership, CannotBeCopied)
{
    // A copy would release the same images twice.
    EXPECT_FALSE(std::is_copy_constructible_v<CMorvelGlobal>);
    EXPECT_FALSE(std::is_copy_assignable_v<CMorvelGlobal>);
}

TEST(SkinStoreModule, FindsItsLibraryAndTheProgramFolder)
{
    CMorvelGlobal store;
    // GetModuleFile gives the library's own file, while GetModulePath gives the program's folder,
    // so the two are expected to differ in folder as well as in name.
    EXPECT_TRUE(store.GetModuleFile().endsWith(QStringLiteral("/libMorvelDecorate.so")));
    EXPECT_EQ(CMorvelGlobal::GetModulePath(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(CMorvelGlobal::GetModulePath().endsWith(QLatin1Char('/')));
}

// The library loaded a second time under another file name, as when it was renamed on disk.
void* LoadRenamedLibrary(const QTemporaryDir& folder)
{
    // A copy already made in this folder is reused; if the copy fails nothing is loaded.
    // RTLD_LOCAL keeps the copy's symbols apart from the library the test links, so calls through
    // dlsym reach the renamed code only.
    const QString renamed = folder.filePath(QStringLiteral("libMorvelRenamed.so"));
    if (!QFile::exists(renamed) && !QFile::copy(QStringLiteral(MORVEL_DECORATE_FILE), renamed))
        return nullptr;
    return dlopen(renamed.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
}

TEST(SkinStoreModule, UnderAnotherFileNameEverySlotStaysEmpty)
{
    QTemporaryDir folder;
    void* library = LoadRenamedLibrary(folder);
    ASSERT_NE(library, nullptr) << dlerror();

    using Constructor = void (*)(void*);
    using Loader = void (*)(void*);
    using SizeOf = QSize (*)(const void*, UINT);
    // The mangled names are the complete-object constructor and destructor and two members of
    // CMorvelGlobal. Each is called through a plain function pointer with the object address as
    // its first argument, which matches how the Itanium C++ ABI passes this.
    auto construct = reinterpret_cast<Constructor>(dlsym(library, "_ZN14MorvelDecorate13CMorvelGlobalC1Ev"));
    auto destruct = reinterpret_cast<Constructor>(dlsym(library, "_ZN14MorvelDecorate13CMorvelGlobalD1Ev"));
    auto loadBitmaps = reinterpret_cast<Loader>(dlsym(library, "_ZN14MorvelDecorate13CMorvelGlobal11LoadBitmapsEv"));
    auto sizeOf = reinterpret_cast<SizeOf>(dlsym(library, "_ZNK14MorvelDecorate13CMorvelGlobal13GetBitmapSizeEj"));
    ASSERT_TRUE(construct && destruct && loadBitmaps && sizeOf);

    // Raw storage sized and aligned as the test's own CMorvelGlobal; both copies come from the
    // same file, so the layout agrees.
    alignas(CMorvelGlobal) unsigned char storage[sizeof(CMorvelGlobal)];
    construct(storage);
    loadBitmaps(storage);
    // Loaded under another file name, even the slots that normally have a size report 0 x 0.
    EXPECT_EQ(sizeOf(storage, 10000), QSize(0, 0));
    EXPECT_EQ(sizeOf(storage, 10003), QSize(0, 0));
    destruct(storage);

    // The test's linked copy still loads 10003 at 90 x 27, so the empty result above comes from
    // the renaming and not from loading as such.
    CMorvelGlobal own;
    own.LoadBitmaps();
    EXPECT_EQ(own.GetBitmapSize(10003), QSize(90, 27));
}

// A label for the trace paired with one way of asking the dialog to close.
struct CloseWay {
    const char* what;
    std::function<void(QDialog&)> close;
};

TEST(DialogWithoutItsSkin, HasTheSystemFrameAndTheWindowManagerClosesIt)
{
    QTemporaryDir folder;
    void* library = LoadRenamedLibrary(folder);
    ASSERT_NE(library, nullptr) << dlerror();
    using Constructor = void (*)(void*, UINT, QWidget*);
    auto construct = reinterpret_cast<Constructor>(dlsym(library, "_ZN14MorvelDecorate13CMorvelDialogC1EjP7QWidget"));
    ASSERT_NE(construct, nullptr);

    const CloseWay ways[] = {
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Alt+F4", [](QDialog& d) {
             // The window manager's shortcut reaches the window as its close request.
             QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
             QCloseEvent request;
             QApplication::sendEvent(d.windowHandle(), &request);
         }},
        {"the window manager's close", [](QDialog& d) {
             QCloseEvent request;
             QApplication::sendEvent(d.windowHandle(), &request);
         }},
    };
    for (const CloseWay& way : ways) {
        SCOPED_TRACE(way.what);
        // The memory comes from operator new and is built by the renamed copy's constructor; the
        // delete below runs the virtual destructor and frees it with the matching operator delete.
        void* memory = ::operator new(sizeof(CMorvelDialog));
        construct(memory, 128, nullptr);
        QDialog* dialog = static_cast<CMorvelDialog*>(memory);
        // Without its skin the dialog has no frameless hint, no mask and contents filling the
        // whole rect, that is, the system draws the frame.
        EXPECT_FALSE(static_cast<CMorvelDialog*>(memory)->HasSkin());
        EXPECT_FALSE(dialog->windowFlags() & Qt::FramelessWindowHint);
        dialog->resize(300, 200);
        dialog->show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog->mask().isEmpty());
        EXPECT_EQ(dialog->contentsRect(), dialog->rect());
        way.close(*dialog);
        QApplication::processEvents();
        // Each of the three ways must hide the dialog.
        EXPECT_FALSE(dialog->isVisible());
        delete dialog;
    }

    // Under its own name the skin is there and the dialog draws its own frame.
    CMorvelDialog skinned(128, nullptr);
    EXPECT_TRUE(skinned.HasSkin());
    EXPECT_TRUE(skinned.windowFlags() & Qt::FramelessWindowHint);
}

struct ShadeCase {
    COLORREF color;
    float factor;
    bool lighter;
    COLORREF expected;
};

TEST(SkinShading, DarkerAndLighterClampFactorsAndChannels)
{
    // Darker scales each channel down, and 255 x 0.5 = 127.5 truncates to 127. Factors above 1
    // leave Darker unchanged, and factors below 1 leave Lighter unchanged; zero, negative or NaN
    // factors make Darker give black. With Lighter at infinity a zero channel stays 0 while 1 and
    // 200 both clamp to 255.
    const ShadeCase cases[] = {
        {MakeColorRef(64, 128, 255), 0.5f, false, MakeColorRef(32, 64, 127)},
        {MakeColorRef(64, 128, 255), 2.0f, false, MakeColorRef(64, 128, 255)},
        {MakeColorRef(64, 128, 255), 0.0f, false, MakeColorRef(0, 0, 0)},
        {MakeColorRef(64, 128, 255), -3.0f, false, MakeColorRef(0, 0, 0)},
        {MakeColorRef(128, 128, 128), 3.0f, true, MakeColorRef(255, 255, 255)},
        {MakeColorRef(100, 50, 10), 0.5f, true, MakeColorRef(100, 50, 10)},
        {MakeColorRef(100, 50, 10), 1.5f, true, MakeColorRef(150, 75, 15)},
        // Factors far beyond a channel's range must not wrap through the conversion to int.
        {MakeColorRef(128, 128, 128), 1e10f, true, MakeColorRef(255, 255, 255)},
        {MakeColorRef(1, 0, 200), std::numeric_limits<float>::infinity(), true, MakeColorRef(255, 0, 255)},
        {MakeColorRef(100, 50, 10), std::numeric_limits<float>::quiet_NaN(), true, MakeColorRef(100, 50, 10)},
        {MakeColorRef(100, 50, 10), std::numeric_limits<float>::quiet_NaN(), false, MakeColorRef(0, 0, 0)},
        {MakeColorRef(100, 50, 10), -std::numeric_limits<float>::infinity(), false, MakeColorRef(0, 0, 0)},
    };
    for (const ShadeCase& c : cases) {
        SCOPED_TRACE(c.factor);
        // Lighter and Darker are static and need no loaded store.
        const COLORREF got = c.lighter ? CMorvelGlobal::Lighter(c.color, c.factor) : CMorvelGlobal::Darker(c.color, c.factor);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(SkinText, FormatTextEndsALongTextInAnEllipsis)
{
    QImage canvas(200, 50, QImage::Format_RGB32);
    QPainter dc(&canvas);
    QString longText = QStringLiteral("Nightly transfer of the customer table to the archive");
    // FormatText shortens the string in place to fit the width and returns its drawn extent. A
    // long text must end in U+2026 and be no wider than 80.
    const QSize extent = CMorvelGlobal::FormatText(longText, &dc, 80);
    EXPECT_TRUE(longText.endsWith(QChar(0x2026)));
    EXPECT_LE(extent.width(), 80);
    EXPECT_GT(extent.height(), 0);

    QString shortText = QStringLiteral("Job");
    // A text that already fits is returned unchanged.
    CMorvelGlobal::FormatText(shortText, &dc, 80);
    EXPECT_EQ(shortText, QStringLiteral("Job"));
}

TEST(ColorAndRectHelpers, ConvertBothWays)
{
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red; 0xE6FAE6 reads the same
    // either way.
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0xE6FAE6), QColor(0xE6, 0xFA, 0xE6));
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), MakeColorRef(1, 2, 3));
    // GdiRect is left, top, right, bottom with right and bottom exclusive: {10, 20, 30, 25} is 20
    // wide and 5 high, and x = 30 lies outside.
    const GdiRect rect{10, 20, 30, 25};
    EXPECT_EQ(rect.ToQRect(), QRect(10, 20, 20, 5));
    EXPECT_EQ(GdiRect::FromQRect(QRect(10, 20, 20, 5)).right, 30);
    EXPECT_TRUE(rect.Contains(29, 24));
    EXPECT_FALSE(rect.Contains(30, 24));
}

TEST(MemoryPainter, CopiesTheClipBoxToTheTargetWhenItEnds)
{
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setClipRect(QRect(10, 10, 20, 20));
    {
        // The off-screen painter draws into a buffer and copies only the clip box to the target
        // when it is destroyed.
        CMorvelMemDC dc(&painter);
        EXPECT_TRUE(dc.IsOffScreen());
        EXPECT_EQ(dc.ClipBox(), QRect(10, 10, 20, 20));
        dc->fillRect(QRect(12, 12, 4, 4), Qt::red);  // target coordinates
        // Until the scope ends the target is still white, so nothing has reached it yet.
        EXPECT_EQ(target.pixelColor(13, 13), QColor(Qt::white));
    }
    // The outer painter is ended before its pixels are read.
    painter.end();
    EXPECT_EQ(target.pixelColor(13, 13), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));  // outside the clip box: untouched
}

TEST(MemoryPainter, WithoutATargetDrawingGoesNowhere)
{
    // With no target, drawing through the arrow is still allowed but has no effect, and the clip
    // box is empty.
    CMorvelMemDC dc(nullptr);
    EXPECT_FALSE(dc.HasTarget());
    dc->fillRect(QRect(0, 0, 10, 10), Qt::red);
    dc->drawText(QPoint(2, 8), QStringLiteral("nothing"));
    EXPECT_TRUE(dc.ClipBox().isEmpty());
}

TEST(MemoryPainter, PaintsAtTheTargetsPixelRatio)
{
    QImage target(80, 80, QImage::Format_RGB32);
    // At pixel ratio 2 the 80-pixel image is 40 logical units wide, so the 20 x 20 logical clip
    // covers 40 x 40 device pixels.
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setClipRect(QRect(0, 0, 20, 20));
    {
        CMorvelMemDC dc(&painter);
        dc->fillRect(QRect(0, 0, 20, 20), Qt::white);
        dc->setPen(QPen(Qt::red, 0));  // one device pixel wide
        // A pen of width 0 is cosmetic, one device pixel wide; 19.5 logical is device pixel 39, so
        // the line runs along the whole diagonal of the clip.
        dc->drawLine(QPointF(0, 0), QPointF(19.5, 19.5));
    }
    painter.end();
    // A diagonal one device pixel wide: drawn at scale 1 and blown up it would be two wide.
    for (int i = 1; i < 38; ++i) {
        EXPECT_EQ(target.pixelColor(i, i), QColor(Qt::red)) << i;
        EXPECT_EQ(target.pixelColor(i + 1, i), QColor(Qt::white)) << i;
        EXPECT_EQ(target.pixelColor(i, i + 1), QColor(Qt::white)) << i;
    }
}

}  // namespace
