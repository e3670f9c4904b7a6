// The older build: its shared store, colour table and fonts, header properties, sorting,
// hover and selection colours, the dialogs' differences and the ready dialogs.
#include "ControlsTestSupport.h"
#include "MorvelCtrl.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

using namespace MorvelCtrl;
using namespace controlstest;

namespace {

// Tests rely on the store keeping values between calls, e.g. SetRGB followed by GetRGB.
CMorvelCtrlGlobal& Store()
{
    return TheMorvelCtrlGlobal();
}

// The store is loaded by the first dialog, as a program of this build always has one. It lives
// while the tests run and goes before the application does.
class FirstDialog : public ::testing::Environment {
public:
    // The dialog id 128 is the one OlderDialog uses; building a dialog also rewrites the colour
    // defaults, as ColourTableEntriesAndDefaults shows.
    void SetUp() override { m_dialog = std::make_unique<CMorvelDialog>(128, nullptr); }
    void TearDown() override { m_dialog.reset(); }

private:
    std::unique_ptr<CMorvelDialog> m_dialog;
};
// The call runs during static initialisation, and Google Test takes ownership of the environment;
// the variable exists only to make that call.
[[maybe_unused]] ::testing::Environment* const firstDialog = ::testing::AddGlobalTestEnvironment(new FirstDialog);

class OlderBuild : public ::testing::Test {
protected:
    // The tests' main windows are local widgets, so clearing the pointer keeps it from outliving
    // them.
    void TearDown() override { SetMorvelMainWindow(nullptr); }
};

struct Slot {
    UINT id;
    int width;
    int height;
};

TEST_F(OlderBuild, StoreSlotsSizesAndBounds)
{
    // Each entry is a bitmap id with the width and height the store must report for it.
    const Slot bitmapSlots[] = {{50000, 10, 40}, {50001, 1, 40}, {50002, 10, 40}, {50003, 10, 1}, {50004, 16, 17},
                          {50005, 1, 17},  {50006, 16, 17}, {50007, 10, 1}, {50008, 26, 18}, {50009, 26, 18},
                          {50010, 26, 18}, {50011, 90, 27}, {50012, 1, 10}, {50013, 1, 20}};
    for (const Slot& slot : bitmapSlots)
        EXPECT_EQ(Store().GetBitmapSize(slot.id), QSize(slot.width, slot.height)) << slot.id;
    // The id just past the table has no bitmap.
    EXPECT_TRUE(Store().GetBitmap(50014).isNull());
    // Every group 60000 to 60007 has a 16x16 icon at index 0 and a 32x32 icon at index 1; index 2
    // is empty.
    for (UINT group = 60000; group <= 60007; ++group) {
        EXPECT_EQ(Store().GetIcon(group, 0).size(), QSize(16, 16)) << group;
        EXPECT_EQ(Store().GetIcon(group, 1).size(), QSize(32, 32)) << group;
    }
    EXPECT_TRUE(Store().GetIcon(60003, 2).isNull());
    EXPECT_EQ(Store().GetPicture(16034).size(), QSize(700, 600));
    EXPECT_TRUE(Store().GetModuleFile().endsWith(QStringLiteral("/libMorvelCtrl.so")));
    EXPECT_FALSE(std::is_copy_assignable_v<CMorvelCtrlGlobal>);
}

TEST_F(OlderBuild, ColourTableEntriesAndDefaults)
{
    EXPECT_EQ(Store().GetRGB(6), 0u);
    Store().SetRGB(6, 0x123456);
    // Entry 6 lies outside the table: writes are ignored and it reads 0.
    EXPECT_EQ(Store().GetRGB(6), 0u);
    Store().SetRGB(2, 0x010203);
    EXPECT_EQ(Store().GetRGB(2), 0x010203u);
    // Constructing a dialog restores entries 0 to 4, so the 0x010203 written to entry 2 is
    // replaced by 0x333333.
    CMorvelDialog dialog(129, nullptr);  // writes the defaults again
    const COLORREF defaults[] = {0xFF00FF, 0xFFFFFF, 0x333333, 0x000000, 0xB2B2B2};
    for (UINT i = 0; i < 5; ++i)
        EXPECT_EQ(Store().GetRGB(i), defaults[i]) << i;
    Store().SetRGB(5, 0);
    CMorvelListCtrl list;
    // Constructing a list control rewrites entry 5 with 0xCCCCCC.
    EXPECT_EQ(Store().GetRGB(5), 0xCCCCCCu);
}

TEST_F(OlderBuild, FontsNeedAMainWindowAndAnExistingSlot)
{
    SetMorvelMainWindow(nullptr);
    Store().DeleteFonts();
    // Without a main window, no font is created and the slot stays empty.
    EXPECT_EQ(Store().SetFont(0, QStringLiteral("Arial"), 9, 0), nullptr);
    EXPECT_EQ(Store().GetFont(0), nullptr);
    EXPECT_EQ(Store().GetFont(3), nullptr);

    QWidget mainWindow;
    SetMorvelMainWindow(&mainWindow);
    // Slot 3 is refused even with a main window; only slots 0 to 2 take fonts.
    EXPECT_EQ(Store().SetFont(3, QStringLiteral("Arial"), 9, 0), nullptr);
    QFont* bold = Store().SetFont(2, QStringLiteral("Arial"), 11, 1);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(Store().GetFont(2), bold);
    EXPECT_EQ(bold->weight(), QFont::Bold);
    // The point size becomes pixels through the main window's DPI: 11 pt at 96 dpi gives
    // qRound(14.67) = 15.
    EXPECT_EQ(bold->pixelSize(), qRound(11 * mainWindow.logicalDpiY() / 72.0));
    const QString longFace(40, QLatin1Char('F'));
    // Face names are cut to 31 characters, so 40 'F's become 31.
    EXPECT_EQ(Store().SetFont(1, longFace, 9, 0)->family().size(), 31);
    Store().DeleteFonts();
    EXPECT_EQ(Store().GetFont(2), nullptr);
}

TEST_F(OlderBuild, FontsHandedOutStayValidWithTheStore)
{
    QWidget mainWindow;
    SetMorvelMainWindow(&mainWindow);
    CMorvelListCtrl first;
    first.JobListCtrlSetting();
    const QFont* headerFont = static_cast<CMorvelHeaderCtrl*>(first.GetHeaderCtrl())->GetTextFont();
    ASSERT_NE(headerFont, nullptr);
    const QFont before = *headerFont;

    // A second job list asks for the same fonts: the slots keep the fonts already handed out.
    CMorvelListCtrl second;
    second.JobListCtrlSetting();
    // Both lists get the same font object from the slot.
    EXPECT_EQ(static_cast<CMorvelHeaderCtrl*>(second.GetHeaderCtrl())->GetTextFont(), headerFont);
    // Another font in the slot, and emptied slots, leave the one handed out intact.
    QFont* other = Store().SetFont(0, QStringLiteral("Courier New"), 12, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, headerFont);
    // DeleteFonts empties the slots, yet fonts already handed out stay readable, as the next
    // checks dereference them.
    Store().DeleteFonts();
    EXPECT_EQ(Store().GetFont(0), nullptr);
    EXPECT_EQ(*headerFont, before);
    EXPECT_EQ(headerFont->family(), QStringLiteral("Arial"));
    EXPECT_EQ(other->family(), QStringLiteral("Courier New"));
}

TEST_F(OlderBuild, HeaderProperties)
{
    CMorvelHeaderCtrl header;
    // Property 2 packs the right margin in the high 16 bits and the left in the low: (12 << 16) |
    // 3 gives left 3, right 12.
    EXPECT_TRUE(header.ModifyProperty(2, (12 << 16) | 3));
    EXPECT_EQ(header.GetMarginLeft(), 3);
    EXPECT_EQ(header.GetMarginRight(), 12);
    EXPECT_TRUE(header.ModifyProperty(1, 9));
    EXPECT_EQ(header.GetSpacing(), 9);
    EXPECT_TRUE(header.ModifyProperty(4, -7));
    EXPECT_EQ(header.GetProperty(1), -7);
    // There is no property 5, so the change is refused.
    EXPECT_FALSE(header.ModifyProperty(5, 1));
    header.SetSpacing(4);
    EXPECT_EQ(header.GetSpacing(), 4);
}

class OlderJobList : public OlderBuild {
protected:
    // The main window is set before JobListCtrlSetting so its fonts can be created; showing the
    // list and handling events gives it geometry before cell rectangles are read.
    void SetUp() override
    {
        OlderBuild::SetUp();
        SetMorvelMainWindow(&mainWindow);
        list.resize(600, 300);
        list.show();
        EXPECT_EQ(list.JobListCtrlSetting(), 0);
        QApplication::processEvents();
    }
    void Add(const QString& first, const QString& third, DWORD data)
    {
        const int row = list.InsertItem(list.GetItemCount(), first);
        list.SetItemText(row, 2, third);
        list.SetItemData(row, data);
    }
    // Returns the cell's bounds in viewport coordinates; a failed lookup is recorded without
    // ending the test.
    QRect Cell(int row, int column)
    {
        GdiRect rect;
        EXPECT_TRUE(list.GetSubItemRect(row, column, LVIR_BOUNDS, rect));
        return rect.ToQRect();
    }
    QWidget mainWindow;
    CMorvelListCtrl list;
};

TEST_F(OlderJobList, SetUpDifferences)
{
    EXPECT_EQ(list.GetHeaderCtrl()->height(), 35);
    EXPECT_EQ(list.GetColumnWidth(3), 258);
    ASSERT_NE(Store().GetFont(1), nullptr);
    // The header text uses the font in slot 0.
    EXPECT_EQ(static_cast<CMorvelHeaderCtrl*>(list.GetHeaderCtrl())->GetTextFont(), Store().GetFont(0));

    CMorvelListCtrl errors;
    errors.resize(500, 100);
    EXPECT_EQ(errors.ErrorListCtrlSetting(), 0);
    EXPECT_EQ(errors.GetColumns(), 1);
    // 480 is 96 % of the 500-pixel width.
    EXPECT_EQ(errors.GetColumnWidth(0), 480);  // 96 %
    errors.ErrLog(QStringLiteral("HHHH failed"));
    errors.show();
    GdiRect line;
    ASSERT_TRUE(errors.GetSubItemRect(0, 0, LVIR_BOUNDS, line));
    // The error line is drawn in red, within 40 per channel.
    EXPECT_TRUE(HasColor(Snapshot(errors.viewport()), line.ToQRect(), QColor(255, 0, 0), 40));
    EXPECT_EQ(errors.GetLogLineCount(), 1);
    errors.ErrLog(QString());  // an empty line is kept as one
    EXPECT_EQ(errors.GetLogLineCount(), 2);
    EXPECT_EQ(errors.GetItemText(1, 0), QStringLiteral(""));
}

TEST_F(OlderJobList, SortByColumnThenColumnZeroKeepingItemData)
{
    Add("b", "Daily", 1);
    Add("a", "Weekly", 2);
    Add("c", "Daily", 3);
    Add("a", "Daily", 4);
    list.SetCurSel(2);  // the row with item data 3
    // Rows sort by column 2 and then by column 0: the Daily rows a(4), b(1), c(3), then Weekly
    // a(2); item data moves with its row.
    list.Sort(2, true);
    EXPECT_EQ(list.GetItemData(list.GetCurSel()), 3u);  // the selection follows its row
    const std::vector<std::pair<QString, DWORD>> ascending = {{"a", 4}, {"b", 1}, {"c", 3}, {"a", 2}};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), ascending[row].first) << row;
        EXPECT_EQ(list.GetItemData(row), ascending[row].second) << row;
    }
    // Descending reverses the whole order, tie-breaks included: a(2), c(3), b(1), a(4).
    list.Sort(2, false);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), ascending[3 - row].first) << row;
        EXPECT_EQ(list.GetItemData(row), ascending[3 - row].second) << row;
    }
    // The descending order stays, so row 0 still carries data 2.
    list.Sort(9, true);  // no such column: nothing changes
    EXPECT_EQ(list.GetItemData(0), 2u);
}

TEST_F(OlderBuild, SortPutsRowsWithoutRecordsLastInBothDirections)
{
    CMorvelListCtrl list;
    // This row has no records, and the expected order places it last in both directions.
    list.InsertItem(0, QStringLiteral("early"));  // before any column: no records
    list.InsertColumn(0, QStringLiteral("Name"));
    list.InsertItem(1, QStringLiteral("zeta"));
    list.InsertItem(2, QStringLiteral("alpha"));
    for (bool ascending : {true, false}) {
        list.Sort(0, ascending);
        EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("early")) << ascending;
        EXPECT_EQ(list.GetItemText(0, 0), ascending ? QStringLiteral("alpha") : QStringLiteral("zeta"));
    }
}

TEST_F(OlderJobList, SelectionWithoutFocusOnlyWithShowSelectionAlways)
{
    Add("1", "Daily", 0);
    Add("2", "Daily", 0);
    list.SetCurSel(1);
    const QRect cell = Cell(1, 3);
    // The probe sits 3 pixels inside the cell's top-right corner, away from any text.
    const QPoint probe(cell.right() - 3, cell.top() + 3);
    list.clearFocus();
    ASSERT_FALSE(list.hasFocus());
    // Without focus and without LVS_SHOWSELALWAYS the selected row paints white; with the style it
    // is 0xF0F0F0, with the focus rectangle disabled white again, and with focus 0xF5F5F5.
    EXPECT_EQ(Snapshot(list.viewport()).pixelColor(probe), QColor(Qt::white));
    list.ModifyStyle(0, LVS_SHOWSELALWAYS);
    EXPECT_EQ(Snapshot(list.viewport()).pixelColor(probe), QColor(0xF0, 0xF0, 0xF0));
    list.EnableFocusRect(false);
    EXPECT_EQ(Snapshot(list.viewport()).pixelColor(probe), QColor(Qt::white));
    list.EnableFocusRect(true);
    // The window is activated first so that setFocus takes effect.
    ASSERT_TRUE(Activate(&list));
    list.setFocus();
    EXPECT_EQ(Snapshot(list.viewport()).pixelColor(probe), QColor(0xF5, 0xF5, 0xF5));
}

TEST_F(OlderJobList, TooltipShowsTheCutText)
{
    Add(QStringLiteral("1"), QStringLiteral("Interval"), 0);
    // The image takes room in the cell, so "Interval" no longer fits and the tip gives the full
    // text; "Day" fits, so its cell has no tip.
    list.SetItemImage(0, 2, 0, false);
    Add(QStringLiteral("2"), QStringLiteral("Day"), 0);
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(0, 2).center()), QStringLiteral("Interval"));
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(1, 2).center()), QString());
}

// Records each draw request instead of painting, so the test can inspect what the header passed.
class OwnerDrawnHeader : public CMorvelHeaderCtrl {
public:
    std::vector<DRAWITEMSTRUCT> drawn;

protected:
    void DrawItem(const DRAWITEMSTRUCT* item) override { drawn.push_back(*item); }
};

TEST_F(OlderBuild, OwnerDrawnHeaderItemsGoToDrawItem)
{
    QTableView view;
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    OwnerDrawnHeader header;
    view.setModel(&model);
    view.setHorizontalHeader(&header);
    view.resize(400, 200);
    view.show();
    // Only item 1 is marked owner-drawn, after the view is shown.
    ASSERT_TRUE(header.SetItem(1, HeaderItem{HDF_OWNERDRAW, 0, {}}));
    const QImage shot = Snapshot(header.viewport());
    ASSERT_FALSE(header.drawn.empty());
    for (const DRAWITEMSTRUCT& each : header.drawn)
        EXPECT_EQ(each.itemID, 1u);  // only the owner-drawn item, at every paint
    const DRAWITEMSTRUCT& item = header.drawn.back();
    // The expected request has CtlType 100, itemAction 1 and a left edge 6 pixels inside the
    // section.
    EXPECT_EQ(item.CtlType, 100u);
    EXPECT_EQ(item.itemID, 1u);
    EXPECT_EQ(item.itemAction, 1u);
    EXPECT_EQ(item.rcItem.left, header.sectionViewportPosition(1) + 6);
    // Its title is the owner's to draw: nothing dark in the item, titles in the others.
    const QRect second(header.sectionViewportPosition(1) + 6, 0, header.sectionSize(1) - 12, 20);
    EXPECT_FALSE(HasColor(shot, second, Qt::black, 60));
    EXPECT_TRUE(HasColor(shot, QRect(6, 0, header.sectionSize(0) - 12, 20), Qt::black, 60));
}

TEST_F(OlderJobList, HoveredRowOnGreenEvenWhenSelected)
{
    Add("1", "Daily", 0);
    Add("2", "Daily", 0);
    ASSERT_TRUE(Activate(&list));
    list.setFocus();
    list.SetCurSel(1);
    QImage shot = Snapshot(list.viewport());
    const QRect cell = Cell(1, 3);
    EXPECT_EQ(shot.pixelColor(cell.right() - 3, cell.top() + 3), QColor(0xF5, 0xF5, 0xF5));
    // Hover colour 0xE6FAE6 replaces the selection colour 0xF5F5F5 on the same cell.
    SendMouse(list.viewport(), QEvent::MouseMove, cell.center(), Qt::NoButton, Qt::NoButton);
    shot = Snapshot(list.viewport());
    EXPECT_EQ(shot.pixelColor(cell.right() - 3, cell.top() + 3), QColor(0xE6, 0xFA, 0xE6));
    QEvent leave(QEvent::Leave);
    // Leave goes to both the viewport and the list so the hover state is cleared.
    QApplication::sendEvent(list.viewport(), &leave);
    QApplication::sendEvent(&list, &leave);
    shot = Snapshot(list.viewport());
    EXPECT_EQ(shot.pixelColor(cell.right() - 3, cell.top() + 3), QColor(0xF5, 0xF5, 0xF5));
}

class Sink : public QWidget {
public:
    std::vector<UINT> messages;

protected:
    // Collects the message numbers of the library's message events and consumes them; other events
    // go on to QWidget.
    bool event(QEvent* event) override
    {
        if (event->type() == CMorvelMessageEvent::EventType()) {
            messages.push_back(static_cast<CMorvelMessageEvent*>(event)->Message());
            return true;
        }
        return QWidget::event(event);
    }
};

TEST_F(OlderBuild, OnlyDoubleClicksAreReported)
{
    Sink sink;
    SetMorvelMainWindow(&sink);
    CMorvelListCtrl list;
    list.resize(600, 200);
    list.show();
    list.JobListCtrlSetting();
    list.InsertItem(0, QStringLiteral("1"));
    QApplication::processEvents();
    GdiRect cell;
    list.GetSubItemRect(0, 3, LVIR_BOUNDS, cell);
    // A right press yields no message; only the left double click below reports one.
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, cell.ToQRect().center());
    EXPECT_TRUE(sink.messages.empty());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.ToQRect().center());
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back(), 2025u);
}

TEST_F(OlderBuild, WithoutMainWindowCellsFallBackToTheWidgetFont)
{
    SetMorvelMainWindow(nullptr);
    Store().DeleteFonts();
    CMorvelListCtrl list;
    list.resize(600, 200);
    list.show();
    list.JobListCtrlSetting();
    // Slot 1 stays empty without a main window, yet the cell text still shows black, drawn in the
    // widget's own font.
    ASSERT_EQ(Store().GetFont(1), nullptr);
    const int row = list.InsertItem(0, QStringLiteral("1"));
    list.SetItemText(row, 3, QStringLiteral("HHHHHHHH"));
    GdiRect cell;
    list.GetSubItemRect(row, 3, LVIR_BOUNDS, cell);
    EXPECT_TRUE(HasColor(Snapshot(list.viewport()), cell.ToQRect(), QColor(0, 0, 0), 60));
}

class OlderDialog : public CMorvelDialog {
public:
    // Exposes the protected CloseImage so tests can read which close art is current.
    OlderDialog() : CMorvelDialog(128, nullptr) {}
    using CMorvelDialog::CloseImage;
};

TEST_F(OlderBuild, MaximisedCloseButtonIsDrawnAndHitFourPixelsLower)
{
    OlderDialog dialog;
    dialog.resize(400, 300);
    dialog.showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.isMaximized());
    const int w = dialog.width();
    // Maximised, the close art is drawn 4 pixels lower, at (w - 36, 4).
    EXPECT_TRUE(SameBlock(Snapshot(&dialog), QPoint(w - 36, 4), Store().GetBitmap(50008)));
    EXPECT_EQ(dialog.CloseButtonRect().top, 4);

    // Just below where an unmoved button would end: inside the drawn one.
    const QPoint low(w - 23, 20);
    SendMouse(&dialog, QEvent::MouseMove, low, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.CloseImage(), 50010u);
    SendMouse(&dialog, QEvent::MouseMove, QPoint(w - 23, 2), Qt::NoButton, Qt::NoButton);
    // y = 2 lies above the moved button, so the art returns to 50008.
    EXPECT_EQ(dialog.CloseImage(), 50008u);
    SendMouse(&dialog, QEvent::MouseButtonPress, low, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dialog.CloseImage(), 50009u);
    // Releasing inside the button closes the dialog.
    SendMouse(&dialog, QEvent::MouseButtonRelease, low, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());

    dialog.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(dialog.CloseButtonRect().top, 0);
}

TEST_F(OlderBuild, CaptionColoursFromTheTableAndASecondDialogKeepsTheFirstFrame)
{
    OlderDialog first;
    first.setWindowTitle(QStringLiteral("MMMM"));
    first.resize(300, 200);
    ASSERT_TRUE(Activate(&first));
    const QImage before = Snapshot(&first);
    // Active, the caption text is black (entry 3) and the client area white (entry 1).
    EXPECT_TRUE(HasColor(before, QRect(50, 8, 80, 24), QColor(0, 0, 0)));
    EXPECT_EQ(before.pixelColor(150, 100), QColor(Qt::white));  // entry 1
    {
        OlderDialog second;
        second.resize(300, 200);
        ASSERT_TRUE(Activate(&second));
        const QImage inactive = Snapshot(&first);
        // With the second dialog active, the first caption turns to entry 4, 0xB2B2B2, while its
        // corners keep bitmaps 50000 and 50006, the latter 16x17 at the bottom right.
        EXPECT_TRUE(HasColor(inactive, QRect(50, 8, 80, 24), QColor(0xB2, 0xB2, 0xB2)));
        EXPECT_TRUE(SameBlock(inactive, QPoint(0, 0), Store().GetBitmap(50000)));
        EXPECT_TRUE(SameBlock(inactive, QPoint(300 - 16, 200 - 17), Store().GetBitmap(50006)));
    }
    ASSERT_TRUE(Activate(&first));
    // An identical image shows the second dialog left the first one's frame unchanged.
    EXPECT_EQ(Snapshot(&first), before);
}

class TestButton : public CMorvelButton {
public:
    using CMorvelButton::SetColor;
};

TEST_F(OlderBuild, ButtonBackgroundFollowsPressFocusAndRest)
{
    TestButton button;
    button.resize(60, 24);
    // The values read with red in the low byte: at rest kBackOut 0x00FF00 shows green, with focus
    // kBackFocus 0xFF0000 shows blue, and pressed kBackIn 0x0000FF shows red.
    button.SetColor(CMorvelButton::kBackIn, 0x0000FF);
    button.SetColor(CMorvelButton::kBackOut, 0x00FF00);
    button.SetColor(CMorvelButton::kBackFocus, 0xFF0000);
    ASSERT_TRUE(Activate(&button));
    button.clearFocus();
    EXPECT_EQ(Snapshot(&button).pixelColor(2, 2), QColor(0, 255, 0));
    button.setFocus();
    EXPECT_EQ(Snapshot(&button).pixelColor(2, 2), QColor(0, 0, 255));
    button.setDown(true);
    EXPECT_EQ(Snapshot(&button).pixelColor(2, 2), QColor(255, 0, 0));
}

TEST_F(OlderBuild, YesButtonDrawsTheBackgroundThroughTheMagentaMask)
{
    CMorvelButton button;
    button.resize(90, 27);
    button.ButtonYesSetting();
    button.show();
    const QImage shot = Snapshot(&button);
    // The corner is magenta in the art, so the white behind the button shows through, while
    // inside, pixels equal the 90x27 bitmap 50011.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::white));  // magenta corner: see-through
    EXPECT_EQ(shot.pixel(60, 13), Store().GetBitmap(50011).pixel(60, 13));
}

TEST_F(OlderBuild, AboutBoxLayout)
{
    CMorvelAbout about;
    about.m_strTitle = QStringLiteral("Morvel Broker");
    about.m_strVersion = QStringLiteral("Version 1.0");
    about.show();
    QApplication::processEvents();
    // The box has a fixed size, and its title is "About " followed by m_strTitle.
    EXPECT_EQ(about.size(), QSize(340, 440));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Morvel Broker"));
    const GdiRect client = about.ClientRect();
    // Layout offsets are relative to the client area's top-left corner.
    EXPECT_EQ(about.Picture()->geometry(), QRect(client.left + 20, client.top + 20, 260, 123));
    EXPECT_EQ(about.Picture()->pixmap().size(), QSize(260, 123));
    EXPECT_EQ(about.TextLine(0)->text(), QStringLiteral("Morvel Broker"));
    EXPECT_EQ(about.TextLine(1)->geometry(), QRect(client.left + 20, client.top + 200, 200, 17));
    EXPECT_EQ(about.TextLine(3)->palette().color(QPalette::WindowText), QColor(0x0A, 0x8C, 0xEE));
    EXPECT_EQ(about.OkButton()->geometry(), QRect(client.left + 210, client.top + 335, 90, 30));
    QTest::mouseClick(about.OkButton(), Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(OlderBuild, DecisionYesAndNo)
{
    for (bool yes : {true, false}) {
        // A new dialog each round, so each result is read from a fresh dialog.
        CMorvelDecision decision;
        decision.QuestionContent(QStringLiteral("Exit the broker?"));
        decision.show();
        QApplication::processEvents();
        EXPECT_EQ(decision.size(), QSize(400, 150));
        EXPECT_EQ(decision.Question()->text(), QStringLiteral("Exit the broker?"));
        QTest::mouseClick(yes ? decision.YesButton() : decision.NoButton(), Qt::LeftButton);
        EXPECT_EQ(decision.result(), yes ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(OlderBuild, ManualPageAtTheMainWindowEndsOnTab)
{
    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 700, 600);
    mainWindow.show();
    SetMorvelMainWindow(&mainWindow);
    CMorvelManual manual;
    manual.show();
    QApplication::processEvents();
    EXPECT_TRUE(manual.IsReady());
    EXPECT_EQ(manual.size(), QSize(700, 600));
    // The manual takes the main window's 700x600 size and its frame's top-left corner and shows
    // picture 16034; the mask leaves out the top-left corner.
    EXPECT_EQ(manual.pos(), mainWindow.frameGeometry().topLeft());
    EXPECT_EQ(Snapshot(&manual).pixel(350, 100), Store().GetPicture(16034).convertToFormat(QImage::Format_RGB32).pixel(350, 100));
    EXPECT_FALSE(manual.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(manual.mask().contains(QPoint(350, 0)));
    // Pressing Tab keeps the page open; only the release accepts it.
    QTest::keyPress(&manual, Qt::Key_Tab);
    EXPECT_TRUE(manual.isVisible());
    QTest::keyRelease(&manual, Qt::Key_Tab);
    EXPECT_EQ(manual.result(), QDialog::Accepted);
}

TEST_F(OlderBuild, OverlayOpensTheManualAndClosesWithIt)
{
    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 700, 600);
    mainWindow.show();
    SetMorvelMainWindow(&mainWindow);
    CMorvelTransparent overlay;
    // The timer polls every 20 ms and releases Tab on the manual once it is visible, which is
    // expected to close the manual and the overlay with Accepted.
    overlay.SetRunning(true);
    bool manualShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (overlay.Manual()->isVisible()) {
            manualShown = true;
            QTest::keyRelease(overlay.Manual(), Qt::Key_Tab);
        }
    });
    closer.start(20);
    // If the manual never closes, the overlay is rejected after 5 s, so exec returns and the
    // checks fail.
    QTimer::singleShot(5000, &overlay, [&] { overlay.reject(); });  // never hang the suite
    const int result = overlay.exec();
    EXPECT_TRUE(manualShown);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(overlay.GetRunning());
    // The overlay is one pixel larger than the main window each way, at opacity 200/255, about
    // 0.784.
    EXPECT_EQ(overlay.size(), QSize(701, 601));
    EXPECT_NEAR(overlay.windowOpacity(), 200.0 / 255.0, 0.01);
}

}  // namespace
