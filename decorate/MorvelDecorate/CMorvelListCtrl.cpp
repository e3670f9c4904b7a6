// What the MorvelDecorate list adds to the shared list: its own font and skin icons, the
// job-list and log set-ups, log lines, right-click reports and the focus-bound selection colour.
#include "CMorvelListCtrl.h"

#include "SkinTools.h"

#include "MorvelMessage.h"

namespace MORVEL_NS {

namespace {
constexpr COLORREF kSelectionBack = 0xE6FAE6;
constexpr int kHeaderHeight = 33;
}  // namespace

CMorvelHeader* CreateListHeader(QWidget* parent)
{
    return new CMorvelHeader(parent);
}

void CMorvelListCtrl::InitBuild()
{
    // Icons are loaded first because mode 1 of ListCtrlHeaderSetting takes the two job icons from
    // this store.
    m_skin.LoadIcons();
    // A cell height of 15 pixels in a thin Arial.
    QFont cells(QStringLiteral("Arial"));
    cells.setPixelSize(13);
    cells.setWeight(QFont::Thin);
    m_font = cells;
    // Shown when the list has no rows. It comes out empty when the skin's module file was not
    // found, because GetString returns nothing then.
    m_noItemText = Skin().GetString(CMorvelGlobal::kEmptyListText);
}

void CMorvelListCtrl::ListCtrlHeaderSetting(int mode)
{
    // Mode 1 builds the five-column job list with two state icons, and mode 2 builds the
    // single-column log without a header. Any other value leaves the list as it is.
    if (mode == 1) {
        const QPixmap first = Skin().GetIconAt(skin::IconJob0, 16, DrawingScale());
        const QPixmap second = Skin().GetIconAt(skin::IconJob1, 16, DrawingScale());
        SetImageList({first, second});
        ListCtrlInitialization({QStringLiteral("No"), QStringLiteral("Status"), QStringLiteral("Job Type"),
                                QStringLiteral("Job Name"), QStringLiteral("Last RunTime")});
        ResizeListColumn({5, 10, 10, 43, 25, 0});
    } else if (mode == 2) {
        ListCtrlNoHeaderInitialization();
    }
}

void CMorvelListCtrl::ListCtrlInitialization(const QStringList& titles)
{
    // Marks the list as a job list, which is what lets a right click reach the main window.
    m_jobList = true;
    for (int i = 0; i < titles.size(); ++i)
        InsertColumn(i, titles[i], LVCFMT_LEFT);
    SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    SetRowHeight(20);
    SetColorUnderLine(0xF0F0F0);
    m_header->SetHeight(kHeaderHeight);
    m_header->SetFont(CellFont());
}

void CMorvelListCtrl::ListCtrlNoHeaderInitialization()
{
    // A log list sends no right-click reports and hides its header by giving it a height of 0.
    m_jobList = false;
    InsertColumn(0, QString(), LVCFMT_LEFT);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    m_logView = true;
    m_header->SetHeight(0);
    SetRowHeight(20);
    SetColorUnderLine(0xF0F0F0);
    ResizeListColumn({95, -1, 0});
}

void CMorvelListCtrl::InsertLog(const QString& text, const int& level)
{
    // Level 3 lines are drawn in one colour and every other level in the second.
    AppendLine(text, level == 3 ? 0x000000 : 0x0000FF);
}

int CMorvelListCtrl::OnNMRclk(int item, int subItem)
{
    // Only a job list reports the row and column that was right-clicked; the result is 0 either
    // way.
    if (m_jobList)
        SendToMorvelMainWindow(WM_LIST_RCLICK, static_cast<WPARAM>(item), static_cast<LPARAM>(subItem));
    return 0;
}

void CMorvelListCtrl::GetDrawColors(int row, int, COLORREF&, COLORREF& background) const
{
    // Only a selected row's background changes, and only when rows select as a whole and the list
    // has focus; otherwise the colours handed in stay as they were.
    if (IsSelectedRow(row) && (m_listStyle & LVS_EX_FULLROWSELECT) && hasFocus())
        background = kSelectionBack;
}

}  // namespace MORVEL_NS
