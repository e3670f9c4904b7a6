// The skinned list and header: pinned results, drawing by pixels, set-ups, messages, log mode.
#include "ControlsTestSupport.h"
#include "MorvelDecorate.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace MorvelDecorate;
using namespace controlstest;

namespace {

// The test sets this around direct list calls, so the sink can tell whether a message arrived
// before the call returned.
bool g_insideListCall = false;

// The program's main window: records what the list sends it and whether it arrived while the
// list's operation was still running.
class MessageSink : public QWidget {
public:
    // One received message: its message code, both parameters, and whether g_insideListCall was
    // set at delivery.
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool duringCall;
    };
    std::vector<Received> received;

protected:
    // The list's messages arrive as CMorvelMessageEvent under its registered event type. Each is
    // recorded and accepted; every other event goes to QWidget as usual.
    bool event(QEvent* event) override
    {
        if (event->type() == CMorvelMessageEvent::EventType()) {
            auto* message = static_cast<CMorvelMessageEvent*>(event);
            received.push_back({message->Message(), message->WParam(), message->LParam(), g_insideListCall});
            return true;
        }
        return QWidget::event(event);
    }
};

class TestList : public CMorvelListCtrl {
public:
    using CMorvelListCtrl::CMorvelListCtrl;
    using CMorvelListCtrl::Skin;
};

class JobList : public ::testing::Test {
protected:
    // The sink is registered as the main window before any list call. Header setting 1 builds the
    // job-list columns. Four rows get column 0 "1".."4" and column 3 "Job 1".."Job 4". Processing
    // events lets the view catch up before pixel checks.
    void SetUp() override
    {
        SetMorvelMainWindow(&mainWindow);
        list.resize(600, 300);
        list.show();
        list.ListCtrlHeaderSetting(1);
        for (int i = 0; i < 4; ++i) {
            const int row = list.InsertItem(i, QString::number(i + 1));
            list.SetItemText(row, 3, QStringLiteral("Job %1").arg(i + 1));
        }
        QApplication::processEvents();
    }
    // Unregistering keeps later tests from sending to this fixture's destroyed sink.
    void TearDown() override { SetMorvelMainWindow(nullptr); }

    // EXPECT rather than ASSERT, so a failed lookup still returns a rect and the test goes on.
    QRect Cell(int row, int column)
    {
        GdiRect rect;
        EXPECT_TRUE(list.GetSubItemRect(row, column, LVIR_BOUNDS, rect));
        return rect.ToQRect();
    }
    QImage Shot() { return Snapshot(list.viewport()); }

    MessageSink mainWindow;
    TestList list;
};

TEST_F(JobList, SetUpColumnsFromTheWindowWidth)
{
    ASSERT_EQ(list.GetColumns(), 5);
    const QString titles[] = {"No", "Status", "Job Type", "Job Name", "Last RunTime"};
    // At a width of 600: 5 % = 30, 10 % = 60, 43 % = 258 and 25 % = 150.
    const int widths[] = {30, 60, 60, 258, 150};  // 5, 10, 10, 43, 25 % of 600
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(list.model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(list.GetColumnWidth(c), widths[c]) << c;
    }
    // The extended style value set by header setting 1.
    EXPECT_EQ(list.GetExtendedStyle(), 0x123u);
    EXPECT_EQ(list.rowHeight(0), 20);
    EXPECT_EQ(list.GetHeaderCtrl()->height(), 33);
    EXPECT_TRUE(list.IsJobList());

    // After widening to 800, ResizeListColumn recomputes by percentage: 43 % of 800 = 344.
    list.resize(800, 300);
    list.ResizeListColumn({5, 10, 10, 43, 25, 0});
    EXPECT_EQ(list.GetColumnWidth(3), 344);
}

TEST_F(JobList, PinnedReturnValues)
{
    // An index past the end appends, so with four rows the new row is 4; a negative index is
    // refused with -1.
    EXPECT_EQ(list.InsertItem(100, QStringLiteral("late")), 4);
    EXPECT_EQ(list.InsertItem(-1, QStringLiteral("never")), -1);
    EXPECT_EQ(list.GetItemCount(), 5);

    // SetItemText reports false when the text is already the same, since nothing changed.
    EXPECT_FALSE(list.SetItemText(0, 3, QStringLiteral("Job 1")));  // unchanged
    EXPECT_TRUE(list.SetItemText(0, 3, QStringLiteral("Job one")));
    // Row 9 and column 5 are both out of range, as the list has rows up to 3 and columns 0..4.
    EXPECT_FALSE(list.SetItemText(9, 0, QStringLiteral("x")));
    EXPECT_FALSE(list.SetItemText(0, 5, QStringLiteral("x")));
    // Passing an empty text with colours changes only the colours and leaves the text alone. The
    // same colours a second time change nothing and return false.
    EXPECT_TRUE(list.SetItemText(0, 4, QString(), 0x0000FF, kNoColor));  // colours only
    EXPECT_FALSE(list.SetItemText(0, 4, QString(), 0x0000FF, kNoColor));
    EXPECT_EQ(list.GetItemText(0, 4), QString());

    EXPECT_TRUE(list.SetItemTextColor(1, 2, 0x112233, 0x445566));
    EXPECT_FALSE(list.SetItemTextColor(1, 2, 0x112233, 0x445566));
    EXPECT_FALSE(list.SetItemTextColor(-1, 2, 0, 0));

    // Unlike the text and colour setters, SetItemImage returns true even when the image is
    // unchanged.
    EXPECT_TRUE(list.SetItemImage(1, 2, 1, kFalse));
    EXPECT_TRUE(list.SetItemImage(1, 2, 1, kFalse));
    EXPECT_EQ(list.GetItemImage(1, 2), 1);
    // An out-of-range column reads as image -1, an out-of-range row's data as 0, and its enabled
    // state as false.
    EXPECT_EQ(list.GetItemImage(1, 7), -1);
    EXPECT_FALSE(list.SetItemImage(7, 1, 0, kFalse));

    EXPECT_TRUE(list.SetItemData(2, 77));
    EXPECT_EQ(list.GetItemData(2), 77u);
    EXPECT_EQ(list.GetItemData(20), 0u);
    EXPECT_TRUE(list.SetBold(2, 1, kTrue));
    EXPECT_TRUE(list.GetBold(2, 1));
    EXPECT_TRUE(list.GetEnabled(2));
    EXPECT_FALSE(list.GetEnabled(20));

    // Nothing is selected at first. SetCurSel(-1) fails rather than clearing the selection.
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_TRUE(list.SetCurSel(2));
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_FALSE(list.SetCurSel(-1));

    // SetExtendedStyleX returns the previous value: 0 at first, then 5.
    EXPECT_EQ(list.SetExtendedStyleX(5), 0u);
    EXPECT_EQ(list.SetExtendedStyleX(9), 5u);
    EXPECT_EQ(list.GetExtendedStyleX(), 9u);

    EXPECT_FALSE(list.DeleteItem(99));
    // Deleting row 0 moves the others up, so the old second row "2" becomes row 0.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("2"));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(JobList, UnchangedColoursDoNotRepaint)
{
    // The colours are set and pending paints processed before counting, so only paints caused by
    // later calls are counted.
    list.SetItemTextColor(1, 1, 0x000000, 0xFFFFFF);
    QApplication::processEvents();
    int paints = 0;
    // Counts paint events on the viewport and returns false, so painting still happens.
    struct Counter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    list.viewport()->installEventFilter(&counter);
    EXPECT_FALSE(list.SetItemTextColor(1, 1, 0x000000, 0xFFFFFF));
    QApplication::processEvents();
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(list.SetItemTextColor(1, 1, 0x000000, 0x00FFFF));
    QApplication::processEvents();
    EXPECT_GT(paints, 0);
    list.viewport()->removeEventFilter(&counter);
}

TEST_F(JobList, CellColoursByPixels)
{
    // COLORREF stores 0x00BBGGRR, so 0x0000FF is red and 0x00FFFF is yellow.
    list.SetItemText(1, 3, QStringLiteral("HHHH"), 0x0000FF, 0x00FFFF);  // red on yellow
    const QImage shot = Shot();
    const QRect cell = Cell(1, 3);
    // Sampling 3 pixels inside the cell's top-right corner reads background, clear of the
    // left-drawn text.
    EXPECT_EQ(shot.pixelColor(cell.right() - 3, cell.top() + 3), QColor(255, 255, 0));
    // A tolerance of 40 accepts antialiased red pixels of the text.
    EXPECT_TRUE(HasColor(shot, cell, QColor(255, 0, 0), 40));
    // Default cells: white with the window-text colour.
    const QRect other = Cell(2, 3);
    EXPECT_EQ(shot.pixelColor(other.right() - 3, other.top() + 3), QColor(Qt::white));
}

// An image with text is drawn 6 pixels from the cell's left and centred vertically. The text
// starts at 22 = 6 + 16. The 8×8 block at icon offset (4, 4) is compared.
TEST_F(JobList, ImageSixPixelsInThenTextOrCentredAlone)
{
    list.SetItemText(2, 2, QStringLiteral("Interval"));
    ASSERT_TRUE(list.SetItemImage(2, 2, 1, kFalse));
    QImage shot = Shot();
    QRect cell = Cell(2, 2);
    const QImage icon = list.Skin().GetIcon(20005, 0).toImage().convertToFormat(QImage::Format_RGB32);
    const int iconTop = cell.top() + (cell.height() - 16) / 2;
    EXPECT_TRUE(SameBlock(shot, QPoint(cell.left() + 6 + 4, iconTop + 4), icon.copy(4, 4, 8, 8)));
    // The text starts after the image (6 + 16), never under it.
    EXPECT_TRUE(HasColor(shot, QRect(cell.left() + 22, cell.top(), cell.width() - 22, cell.height()), QColor(0, 0, 0), 60));

    // With centring on, the image sits in the middle of the cell at left + (width - 16) / 2. The
    // strip to its left must be pure white, with the cell's last row left out of the check.
    ASSERT_TRUE(list.SetItemImage(2, 2, 0, kTrue));
    shot = Shot();
    const QImage clock = list.Skin().GetIcon(20003, 0).toImage().convertToFormat(QImage::Format_RGB32);
    const int left = cell.left() + (cell.width() - 16) / 2;
    EXPECT_TRUE(SameBlock(shot, QPoint(left + 4, iconTop + 4), clock.copy(4, 4, 8, 8)));
    EXPECT_TRUE(AllColor(shot, QRect(cell.left(), cell.top(), left - cell.left(), cell.height() - 1), Qt::white));
}

// A selected row gets background 0xE6FAE6 only while the list has focus; without focus the same
// cell is white.
TEST_F(JobList, SelectedRowColourOnlyWithFocus)
{
    ASSERT_TRUE(Activate(&list));
    list.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(list.hasFocus());
    list.SetCurSel(1);
    QImage shot = Shot();
    QRect cell = Cell(1, 3);
    EXPECT_EQ(shot.pixelColor(cell.right() - 3, cell.top() + 3), QColor(0xE6, 0xFA, 0xE6));

    list.clearFocus();
    QApplication::processEvents();
    shot = Shot();
    EXPECT_EQ(shot.pixelColor(cell.right() - 3, cell.top() + 3), QColor(Qt::white));
}

// OnNMDblclk(row, column) sends message 2025 and OnNMRclk sends 2026, with the row as wParam and
// the column as lParam. duringCall shows that both arrive synchronously, before the call returns.
// A real double-click ends with a 2025, and a right press on column 0 sends exactly one 2026.
TEST_F(JobList, DoubleAndRightClickReachTheMainWindowBeforeTheCallReturns)
{
    g_insideListCall = true;
    list.OnNMDblclk(2, 3);
    list.OnNMRclk(1, 4);
    g_insideListCall = false;
    ASSERT_EQ(mainWindow.received.size(), 2u);
    EXPECT_EQ(mainWindow.received[0].message, 2025u);
    EXPECT_EQ(mainWindow.received[0].wParam, 2u);
    EXPECT_EQ(mainWindow.received[0].lParam, 3);
    EXPECT_TRUE(mainWindow.received[0].duringCall);
    EXPECT_EQ(mainWindow.received[1].message, 2026u);
    EXPECT_EQ(mainWindow.received[1].wParam, 1u);
    EXPECT_EQ(mainWindow.received[1].lParam, 4);

    mainWindow.received.clear();
    const QPoint onRow2Col3 = Cell(2, 3).center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onRow2Col3);
    ASSERT_FALSE(mainWindow.received.empty());
    EXPECT_EQ(mainWindow.received.back().message, 2025u);
    EXPECT_EQ(mainWindow.received.back().wParam, 2u);
    EXPECT_EQ(mainWindow.received.back().lParam, 3);

    mainWindow.received.clear();
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, Cell(1, 0).center());
    ASSERT_EQ(mainWindow.received.size(), 1u);
    EXPECT_EQ(mainWindow.received[0].message, 2026u);
    EXPECT_EQ(mainWindow.received[0].wParam, 1u);
    EXPECT_EQ(mainWindow.received[0].lParam, 0);
}

// Clicking a disabled row leaves the selection at -1, while an enabled row is selected normally.
TEST_F(JobList, ClicksOnDisabledRowsAreDropped)
{
    ASSERT_TRUE(list.SetEnabled(3, kFalse));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, Cell(3, 3).center());
    EXPECT_EQ(list.GetCurSel(), -1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, Cell(1, 3).center());
    EXPECT_EQ(list.GetCurSel(), 1);
}

// One keyboard case: the rows to disable, the starting selection, the key pressed and the row
// expected after it.
struct KeyCase {
    const char* what;
    std::vector<int> disabled;
    int from;
    Qt::Key key;
    int expected;
};

// Four more rows give eight in all. Each move skips disabled rows, stopping on the nearest enabled
// one in the key's direction. Down with 5..7 disabled stays at 4. End with 7 disabled lands on 6,
// Home with 0 and 1 disabled on 2, and PageDown with 6 and 7 disabled on 5.
TEST_F(JobList, TheKeyboardPassesOverDisabledRows)
{
    for (int i = 4; i < 8; ++i)
        list.InsertItem(i, QString::number(i + 1));
    const KeyCase cases[] = {
        {"down over two", {1, 2}, 0, Qt::Key_Down, 3},
        {"up over two", {1, 2}, 3, Qt::Key_Up, 0},
        {"down with nothing below", {5, 6, 7}, 4, Qt::Key_Down, 4},
        {"end on a disabled last row", {7}, 2, Qt::Key_End, 6},
        {"home on a disabled first row", {0, 1}, 5, Qt::Key_Home, 2},
        {"page down past the end", {6, 7}, 0, Qt::Key_PageDown, 5},
    };
    ASSERT_TRUE(Activate(&list));
    list.setFocus();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row is re-enabled before each case, so rows disabled by an earlier case do not
        // carry over.
        for (int row = 0; row < 8; ++row)
            list.SetEnabled(row, kTrue);
        list.SetCurSel(c.from);
        for (int row : c.disabled)
            list.SetEnabled(row, kFalse);
        QTest::keyClick(&list, c.key);
        EXPECT_EQ(list.GetCurSel(), c.expected);
        // The stored selection and the view's current index must agree.
        EXPECT_EQ(list.currentIndex().row(), c.expected);
    }
}

// Typing "3" would match row 2, which is disabled, so the selection stays on row 0. Waiting past
// the keyboard input interval makes "4" start a new search rather than "34", and it selects row 3.
TEST_F(JobList, TypingARowsTextDoesNotSelectItWhenDisabled)
{
    list.SetCurSel(0);
    list.SetEnabled(2, kFalse);
    ASSERT_TRUE(Activate(&list));
    list.setFocus();
    QTest::keyClicks(&list, QStringLiteral("3"));
    EXPECT_EQ(list.GetCurSel(), 0);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(&list, QStringLiteral("4"));
    EXPECT_EQ(list.GetCurSel(), 3);
}

// A labelled call on the list that returns an int; SetItem results are mapped to 1 or -1.
struct NullCase {
    const char* what;
    std::function<int(CMorvelListCtrl&)> call;
};

TEST_F(JobList, NullItemsFailWithTheFailureValue)
{
    // Only the text flag, row 1 and column 3 are set on this item.
    LVITEM nullText;
    nullText.mask = LVIF_TEXT;
    nullText.iItem = 1;
    nullText.iSubItem = 3;
    const NullCase cases[] = {
        {"InsertItem without an item", [](CMorvelListCtrl& l) { return l.InsertItem(nullptr); }},
        {"SetItem without an item", [](CMorvelListCtrl& l) { return l.SetItem(nullptr) ? 1 : -1; }},
        {"SetItem with an item whose text is null", [&](CMorvelListCtrl& l) { return l.SetItem(&nullText) ? 1 : -1; }},
    };
    // Each failing call must leave the row count at 4 and row 1's column 3 text unchanged.
    for (const NullCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(list), -1);
        EXPECT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(list.GetItemText(1, 3), QStringLiteral("Job 2"));
    }
}

TEST_F(JobList, ANullTextMakesARowWithAnEmptyLabel)
{
    // A NULL value shown in a list keeps its row, so the rows below stay where they belong.
    LVITEM nullText;
    nullText.mask = LVIF_TEXT;
    nullText.iItem = 2;
    LVITEM imageOnly;
    imageOnly.mask = LVIF_IMAGE;
    imageOnly.iItem = 3;
    imageOnly.iImage = 1;
    // The five inserts go to indexes 0..4 in order, and each must return its own index with an
    // empty label.
    const NullCase cases[] = {
        {"InsertItem with a null text", [](CMorvelListCtrl& l) { return l.InsertItem(0, QString()); }},
        {"InsertItem with colours and a null text",
         [](CMorvelListCtrl& l) { return l.InsertItem(1, QString(), 0, 0xFFFFFF); }},
        {"InsertItem with an item whose text is null", [&](CMorvelListCtrl& l) { return l.InsertItem(&nullText); }},
        {"InsertItem with an item without the text flag", [&](CMorvelListCtrl& l) { return l.InsertItem(&imageOnly); }},
        {"InsertItem with the empty text", [](CMorvelListCtrl& l) { return l.InsertItem(4, QStringLiteral("")); }},
    };
    // The count starts at the fixture's four rows and grows by one per case, from 5 to 9.
    int count = 4;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].what);
        const int row = cases[i].call(list);
        EXPECT_EQ(row, i);
        EXPECT_EQ(list.GetItemCount(), ++count);
        EXPECT_EQ(list.GetItemText(row, 0), QStringLiteral(""));
    }
    // The image-only item keeps image 1 in row 3.
    EXPECT_EQ(list.GetItemImage(3, 0), 1);
    // Five inserts at or above the old first row push it from 0 down to 5.
    EXPECT_EQ(list.GetItemText(5, 0), QStringLiteral("1"));  // the first row, moved down
}

TEST_F(JobList, TooltipsShowTheWholeTextOfACutCell)
{
    list.SetItemText(2, 2, QStringLiteral("Interval"));
    list.SetItemImage(2, 2, 0, kFalse);  // the image leaves too little room: "Interva"
    list.SetItemText(1, 4, QStringLiteral("2026-12-14 18:20:05 and a great deal more than fits"));
    list.SetItemText(0, 2, QStringLiteral("Interval"));
    list.SetItemImage(0, 2, 0, kTrue);  // a centred image leaves no room at all
    // The whole text is the tooltip only where the cell cuts it off; a cell whose text fits, an
    // empty cell and the space below the rows give no tooltip.
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(2, 2).center()), QStringLiteral("Interval"));
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(1, 4).center()),
              QStringLiteral("2026-12-14 18:20:05 and a great deal more than fits"));
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(0, 2).center()), QStringLiteral("Interval"));
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(1, 3).center()), QString());  // "Job 2" fits
    EXPECT_EQ(ToolTipAt(list.viewport(), Cell(3, 1).center()), QString());  // empty cell
    EXPECT_EQ(ToolTipAt(list.viewport(), QPoint(5, 295)), QString());      // below the rows
}

TEST_F(JobList, HeaderItemsShowTheirImageAndBitmap)
{
    // Image index 1 is the red 12×12 pixmap. Item 3 gets both the image and an 8×8 blue bitmap,
    // while item 9 does not exist and fails.
    CMorvelHeader* header = list.GetHeaderCtrl();
    QPixmap red(12, 12);
    red.fill(Qt::red);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    header->SetImageList({QPixmap(12, 12), red});
    EXPECT_TRUE(header->SetItem(3, HeaderItem{HDF_IMAGE | HDF_BITMAP, 1, blue}));
    EXPECT_FALSE(header->SetItem(9, HeaderItem{HDF_IMAGE, 1, {}}));
    const QImage shot = Snapshot(header->viewport());
    const int left = header->sectionViewportPosition(3) + 6;  // inside the spacing
    const int h = shot.height();
    // The image at the item's left, the bitmap after it above the strip, the title still there.
    EXPECT_TRUE(AllColor(shot, QRect(left, (h - 10 - 12) / 2, 12, 12), Qt::red));
    EXPECT_TRUE(AllColor(shot, QRect(left + 12 + 6, h - 8 - 10, 8, 8), Qt::blue));
    EXPECT_TRUE(HasColor(shot, QRect(left + 26, 4, header->sectionSize(3) - 40, 16), Qt::black, 60));
    // Other items draw neither.
    EXPECT_FALSE(HasColor(shot, QRect(header->sectionViewportPosition(2), 0, header->sectionSize(2), h), Qt::red));
}

// A column inserted after the rows exists only in the text. The old rows have no colour, image or
// bold record for it, so those setters fail while text works. A row inserted afterwards has a
// record for it.
TEST_F(JobList, RecordsAreCheckedAgainstTheRowNotTheColumnCount)
{
    // A column added after the rows: the old rows have no record for it.
    list.InsertColumn(5, QStringLiteral("Extra"));
    EXPECT_FALSE(list.SetItemTextColor(0, 5, 0x0000FF, 0xFFFFFF));
    EXPECT_FALSE(list.SetItemImage(0, 5, 1, kFalse));
    EXPECT_EQ(list.GetItemImage(0, 5), -1);
    EXPECT_FALSE(list.SetBold(0, 5, kTrue));
    EXPECT_TRUE(list.SetItemText(0, 5, QStringLiteral("text only")));
    EXPECT_EQ(list.GetItemText(0, 5), QStringLiteral("text only"));
    list.resize(900, 300);
    EXPECT_FALSE(Shot().isNull());  // draws without touching a missing record
    const int row = list.InsertItem(4, QStringLiteral("new"));
    EXPECT_TRUE(list.SetItemTextColor(row, 5, 0x0000FF, 0xFFFFFF));
}

// The bottom 10 rows of the header repeat strip 10014. This holds both at x 15 and at x 595, past
// the last column's end at 558. Separator 10013 fills 20 rows from h - 30 at the first column's
// border, and the area above is 0xF5F5F5.
TEST_F(JobList, HeaderStripAndSeparatorsFromTheSkin)
{
    CMorvelHeader* header = list.GetHeaderCtrl();
    const QImage shot = Snapshot(header->viewport());
    const int h = shot.height();
    ASSERT_EQ(h, 33);
    // A separately loaded skin supplies the reference bitmaps the header is expected to draw.
    CMorvelGlobal skin;
    skin.LoadBitmaps();
    const QImage strip = skin.GetBitmap(10014);
    const QImage separator = skin.GetBitmap(10013);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(shot.pixel(15, h - 10 + y), strip.pixel(0, y)) << y;
        EXPECT_EQ(shot.pixel(595, h - 10 + y), strip.pixel(0, y)) << y;  // after the last column
    }
    const int border = header->sectionSize(0);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(shot.pixel(border, h - 30 + y), separator.pixel(0, y)) << y;
    EXPECT_EQ(shot.pixelColor(border + 20, 1), QColor(0xF5, 0xF5, 0xF5));
    // The titles sit near the top, in black.
    EXPECT_TRUE(HasColor(shot, QRect(border + header->sectionSize(1) + 2, 4, header->sectionSize(2), 16), Qt::black, 60));
}

TEST_F(JobList, WorkerChangesTakeEffectAtOnceAndReachTheViewOnTheGuiThread)
{
    // The GUI thread is recorded so the thread that emits rowsInserted can be compared with it.
    QThread* gui = QThread::currentThread();
    QThread* insertedOn = nullptr;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] { insertedOn = QThread::currentThread(); });
    WinBool textSet = kFalse;
    WinBool colourSet = kFalse;
    int inserted = -1;
    QString readBack;
    int count = 0;
    list.SetItemText(1, 1, QStringLiteral("Run"));
    {
        Watchdog watchdog(20, "a worker's list calls while the GUI thread joins it");
        // The GUI thread serves no events until the worker is done: nothing may wait for it.
        std::thread worker([&] {
            textSet = list.SetItemText(0, 4, QStringLiteral("2026-12-14 19:30:00"));
            colourSet = list.SetItemTextColor(0, 1, 0x0000FF, kNoColor);
            list.UpdateDate(1, 1, 0xFF0000, kNoColor);
            inserted = list.InsertItem(list.GetItemCount(), QStringLiteral("5"));
            readBack = list.GetItemText(0, 4);
            count = list.GetItemCount();
        });
        worker.join();
    }
    EXPECT_TRUE(textSet);
    EXPECT_TRUE(colourSet);
    // The worker's UpdateDate already stored 0xFF0000 in (1, 1), so the same colour now returns
    // false.
    EXPECT_FALSE(list.SetItemTextColor(1, 1, 0xFF0000, kNoColor));  // the worker's colour is in place
    EXPECT_EQ(inserted, 4);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(readBack, QStringLiteral("2026-12-14 19:30:00"));

    // Waiting lets the worker's queued changes reach the model on the GUI thread, where the row
    // insertion is then seen.
    QTest::qWait(50);
    EXPECT_EQ(insertedOn, gui);
    EXPECT_EQ(list.model()->rowCount(), 5);
    const QImage shot = Shot();
    EXPECT_TRUE(HasColor(shot, Cell(0, 4), Qt::black, 60));       // the worker's text
    // 0xFF0000 as a COLORREF is blue, QColor(0, 0, 255).
    EXPECT_TRUE(HasColor(shot, Cell(1, 1), QColor(0, 0, 255), 60));  // the worker's blue
    EXPECT_TRUE(HasColor(shot, Cell(4, 0), Qt::black, 60));       // the worker's row
}

// How a GUI thread may wait for a worker that is still logging; none of them may hang.
enum class GuiWait { JoinAtOnce, JoinAfterItsEventLoopEnded, WaitOnACondition };

class WorkerLogging : public ::testing::TestWithParam<GuiWait> {};

// A worker logs 3000 lines and reads each back at once, while the GUI thread waits in one of three
// ways. Either it joins at once, or it runs a short event loop first, or it blocks on a condition
// variable. None of them serves events while the worker runs.
TEST_P(WorkerLogging, TheGuiThreadMayWaitForTheWorker)
{
    CMorvelListCtrl list;
    list.resize(500, 200);
    list.show();
    list.ListCtrlHeaderSetting(2);
    constexpr int kLines = 3000;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::atomic<int> failures{0};
    {
        Watchdog watchdog(30, "a GUI thread waiting for a logging worker");
        std::thread worker([&] {
            for (int i = 0; i < kLines; ++i) {
                list.InsertLog(QStringLiteral("line %1").arg(i), 3);
                if (list.GetItemText(i, 0) != QStringLiteral("line %1").arg(i))
                    ++failures;
            }
            std::lock_guard guard(lock);
            done = true;
            finished.notify_all();
        });
        switch (GetParam()) {
        case GuiWait::JoinAtOnce:
            break;
        // A nested event loop runs for 20 ms and then quits, after which the GUI thread blocks in
        // join.
        case GuiWait::JoinAfterItsEventLoopEnded: {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            break;
        }
        // Blocks on the condition variable until the worker sets done, serving no events
        // meanwhile.
        case GuiWait::WaitOnACondition: {
            std::unique_lock guard(lock);
            finished.wait(guard, [&] { return done; });
            break;
        }
        }
        worker.join();
    }
    // Every line read back matched, and both counts are right before the view has caught up.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(list.GetItemCount(), kLines);
    EXPECT_EQ(list.GetLogLineCount(), kLines);
    // Once the GUI thread serves events again the view shows the last line.
    QTest::qWait(50);
    // Once events are served, the view has all rows and is scrolled so the last row lies wholly
    // inside the viewport.
    EXPECT_EQ(list.model()->rowCount(), kLines);
    EXPECT_GE(list.rowViewportPosition(kLines - 1), 0);
    EXPECT_LE(list.rowViewportPosition(kLines - 1) + list.rowHeight(kLines - 1), list.viewport()->height());
}

INSTANTIATE_TEST_SUITE_P(Waits, WorkerLogging,
                         ::testing::Values(GuiWait::JoinAtOnce, GuiWait::JoinAfterItsEventLoopEnded,
                                           GuiWait::WaitOnACondition));

// The worker keeps logging through the list pointer after the dialog that owns the list is
// deleted. Calls started after that must report failure: -1 from InsertItem, false from the
// setters and from DeleteAllItems, a count of 0, a null text and no selection.
TEST(WorkerOnADestroyedList, CallsFailAndNothingCrashes)
{
    auto* dialog = new CMorvelDialog(128, nullptr);
    auto* logs = new CMorvelListCtrl(dialog);
    dialog->PlaceControl(logs, 10, 10, 400, 150);
    logs->ListCtrlHeaderSetting(2);
    dialog->show();
    std::atomic<bool> destroyed{false};
    std::atomic<bool> stop{false};
    std::atomic<int> callsAfter{0};
    std::atomic<int> wrongAfter{0};
    {
        Watchdog watchdog(30, "a worker logging into a list that is destroyed");
        std::thread worker([&] {
            CMorvelListCtrl* list = logs;  // the worker keeps its pointer, as a job does
            for (int i = 0; !stop; ++i) {
                // `gone` is read before the calls, so only calls that began after the deletion are
                // checked.
                const bool gone = destroyed;
                list->InsertLog(QStringLiteral("line %1").arg(i), 2);
                const int row = list->InsertItem(0, QStringLiteral("row"));
                const WinBool set = list->SetItemText(0, 0, QStringLiteral("changed %1").arg(i));
                const int count = list->GetItemCount();
                const QString text = list->GetItemText(0, 0);
                // Every 500th pass (i % 500 == 499) also clears the list.
                const WinBool cleared = i % 500 == 499 ? list->DeleteAllItems() : kFalse;
                if (gone) {
                    ++callsAfter;
                    if (row != -1 || set || count != 0 || !text.isNull() || cleared || list->GetCurSel() != -1)
                        ++wrongAfter;
                }
            }
        });
        QTest::qWait(100);
        delete dialog;
        destroyed = true;
        // At least 200 calls after the deletion must be checked before the worker is stopped.
        while (callsAfter < 200)
            std::this_thread::yield();
        stop = true;
        worker.join();
    }
    EXPECT_EQ(wrongAfter, 0);
    QTest::qWait(50);  // whatever the worker had posted is gone with the list
}

TEST_F(JobList, ColumnBordersDragOnlyWhileResizeIsEnabled)
{
    CMorvelHeader* header = list.GetHeaderCtrl();
    // Hovers over column 3's right border (its last pixel), then presses, moves by dx and releases
    // on the header.
    auto drag = [&](int dx) {
        const int border = header->sectionViewportPosition(3) + header->sectionSize(3) - 1;
        const QPoint from(border, header->height() / 2);
        SendMouse(header->viewport(), QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        SendMouse(header->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(header->viewport(), QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(header->viewport(), QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    };
    const int before = list.GetColumnWidth(3);
    // With resizing enabled, the width follows the drag: 40 pixels narrower.
    drag(-40);
    EXPECT_EQ(list.GetColumnWidth(3), before - 40);
    list.EnableResize(kFalse);
    drag(-40);
    EXPECT_EQ(list.GetColumnWidth(3), before - 40);
    // While resizing is disabled this drag must change nothing. With it enabled again, the width
    // stays at least 1.
    drag(-10000);  // never to nothing, even when enabled
    list.EnableResize(kTrue);
    drag(-10000);
    EXPECT_GE(list.GetColumnWidth(3), 1);
}

// In an empty list the notice leaves the top 10 rows white. Its dark pixels start at row 10 or
// below and are centred within 3 pixels.
TEST(EmptyList, NoticeTenPixelsBelowTheHeader)
{
    CMorvelListCtrl list;
    list.resize(400, 200);
    list.show();
    list.ListCtrlHeaderSetting(1);
    list.SetNoItemMsg(QStringLiteral("No jobs are configured"));
    const QImage shot = Snapshot(list.viewport());
    EXPECT_TRUE(AllColor(shot, QRect(0, 0, shot.width(), 10), Qt::white));
    EXPECT_TRUE(HasColor(shot, QRect(0, 10, shot.width(), 30), Qt::black, 80));
    QRect text;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                text |= QRect(x, y, 1, 1);
    EXPECT_NEAR(text.center().x(), shot.width() / 2, 3);
    EXPECT_GE(text.top(), 10);
}

TEST(LogList, SetUpScrollingColoursAndClearing)
{
    MessageSink mainWindow;
    SetMorvelMainWindow(&mainWindow);
    CMorvelListCtrl list;
    list.resize(500, 120);
    list.show();
    // Header setting 2 builds the log layout: one column at 95 % of 500 = 475, and no header.
    list.ListCtrlHeaderSetting(2);
    EXPECT_EQ(list.GetColumns(), 1);
    EXPECT_EQ(list.GetColumnWidth(0), 475);  // 95 % of 500
    EXPECT_FALSE(list.GetHeaderCtrl()->isVisible());
    EXPECT_FALSE(list.IsJobList());

    // Odd lines get code 3 and even lines code 2, so row 28 shows red and row 29 black.
    for (int i = 0; i < 30; ++i)
        list.InsertLog(QStringLiteral("HHHH line %1").arg(i), i % 2 ? 3 : 2);
    QApplication::processEvents();
    EXPECT_EQ(list.GetLogLineCount(), 30);
    EXPECT_EQ(list.GetItemText(29, 0), QStringLiteral("HHHH line 29"));
    // Logging scrolls down so the last line lies wholly inside the viewport.
    EXPECT_GT(list.verticalScrollBar()->value(), 0);
    EXPECT_LE(list.rowViewportPosition(29) + list.rowHeight(29), list.viewport()->height());
    EXPECT_GE(list.rowViewportPosition(29), 0);

    const QImage shot = Snapshot(list.viewport());
    GdiRect red, black;
    list.GetSubItemRect(28, 0, LVIR_BOUNDS, red);
    list.GetSubItemRect(29, 0, LVIR_BOUNDS, black);
    EXPECT_TRUE(HasColor(shot, red.ToQRect(), QColor(255, 0, 0), 40));
    EXPECT_TRUE(HasColor(shot, black.ToQRect(), QColor(0, 0, 0), 40));
    EXPECT_FALSE(HasColor(shot, black.ToQRect(), QColor(255, 0, 0), 40));
    // Without grid lines the underline shows along each cell's last pixel row.
    EXPECT_EQ(shot.pixelColor(black.right - 5, black.bottom), QColor(0xF0, 0xF0, 0xF0));

    // Log rows never take the selection colour; clicks report nothing.
    ASSERT_TRUE(Activate(&list));
    list.setFocus();
    // Even selected and focused, a log row shows no selection colour, and double or right clicks
    // send nothing to the main window.
    list.SetCurSel(29);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, black.ToQRect().center());
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, black.ToQRect().center());
    EXPECT_TRUE(mainWindow.received.empty());
    EXPECT_FALSE(HasColor(Snapshot(list.viewport()), black.ToQRect(), QColor(0xE6, 0xFA, 0xE6)));

    // An empty line is a line too.
    list.InsertLog(QString(), 3);
    // A null text still adds a line, shown as an empty label.
    EXPECT_EQ(list.GetLogLineCount(), 31);
    EXPECT_EQ(list.GetItemText(30, 0), QStringLiteral(""));

    // After clearing, a new line is row 0 and the scroll position is back at the top.
    list.DeleteAllItems();
    list.InsertLog(QStringLiteral("after clearing"), 3);
    QApplication::processEvents();
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("after clearing"));
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    EXPECT_EQ(list.rowViewportPosition(0), 0);
    // Unregisters the sink before it goes out of scope.
    SetMorvelMainWindow(nullptr);
}

TEST(LogList, TooltipShowsALineTooLongForTheList)
{
    CMorvelListCtrl list;
    list.resize(200, 120);
    list.show();
    list.ListCtrlHeaderSetting(2);
    // This line is too long for a 200-pixel list, so it is cut off and its tooltip shows it whole,
    // while "short" fits and gets none.
    const QString line = QStringLiteral("[18:20:03] Destination query failed: duplicate key, row rolled back");
    list.InsertLog(line, 2);
    list.InsertLog(QStringLiteral("short"), 3);
    QApplication::processEvents();
    GdiRect first, second;
    ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_BOUNDS, first));
    ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_BOUNDS, second));
    EXPECT_EQ(ToolTipAt(list.viewport(), first.ToQRect().center()), line);
    EXPECT_EQ(ToolTipAt(list.viewport(), second.ToQRect().center()), QString());
}

TEST(ListWithoutMainWindow, ClicksSendNothingAndDoNotFail)
{
    // With no main window set, the click handlers still return 0 and have nowhere to send a
    // message.
    SetMorvelMainWindow(nullptr);
    CMorvelListCtrl list;
    list.ListCtrlHeaderSetting(1);
    list.InsertItem(0, QStringLiteral("1"));
    EXPECT_EQ(list.OnNMDblclk(0, 0), 0);
    EXPECT_EQ(list.OnNMRclk(0, 0), 0);
}

}  // namespace
