// What the MorvelCtrl list adds to the shared list: the store's fonts and colour table, its
// two set-ups, error lines, sorting and the drawn hover row.
#include "CMorvelListCtrl.h"

#include "SkinTools.h"

#include "CMorvelHeaderCtrl.h"
#include "ListRowCall.h"

#include <optional>

namespace MORVEL_NS {

namespace {
constexpr COLORREF kSelectionText = 0x8C8C8C;
constexpr COLORREF kSelectionBack = 0xF5F5F5;
constexpr COLORREF kInactiveSelectionBack = 0xF0F0F0;
constexpr COLORREF kHoverBack = 0xE6FAE6;
constexpr int kHeaderHeight = 35;
}  // namespace

void CMorvelListCtrl::InitBuild()
{
    // Puts entry 5 of the store's table, the list frame colour, back to its default.
    Skin().ResetListFrameColor();
    m_noItemText = QStringLiteral("Morvel Broker: no items to show.");
}

int CMorvelListCtrl::JobListCtrlSetting()
{
    // All three slots are filled before ListCtrlInitialization reads slots 1 and 0. Without a main
    // window, SetFont returns null and leaves a slot as it was, which may be empty.
    Skin().SetFont(0, QStringLiteral("Arial"), 8, 0);
    Skin().SetFont(1, QStringLiteral("Arial"), 9, 0);
    Skin().SetFont(2, QStringLiteral("Arial"), 11, 1);
    SetImageList({Skin().GetIconAt(skin::IconJob0, 16, DrawingScale()), Skin().GetIconAt(skin::IconJob1, 16, DrawingScale())});
    ListCtrlInitialization({QStringLiteral("No"), QStringLiteral("Status"), QStringLiteral("Job Type"),
                            QStringLiteral("Job Name"), QStringLiteral("Last RunTime")});
    ResizeListColumn({5, 10, 10, 43, 25, 0});
    return 0;
}

void CMorvelListCtrl::ListCtrlInitialization(const QStringList& titles)
{
    m_jobList = true;
    for (int i = 0; i < titles.size(); ++i)
        InsertColumn(i, titles[i], LVCFMT_LEFT);
    SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    SetRowHeight(20);
    SetTextFont(Skin().GetFont(1));
    SetColorUnderLine(0xF0F0F0);
    m_header->SetHeight(kHeaderHeight);
    // The cast relies on m_header being the CMorvelHeaderCtrl that CreateListHeader makes; that
    // header only keeps this font and draws its titles in slot 1.
    static_cast<CMorvelHeaderCtrl*>(m_header)->SetTextFont(Skin().GetFont(0));
}

int CMorvelListCtrl::ErrorListCtrlSetting()
{
    m_jobList = false;
    Skin().SetFont(2, QStringLiteral("Arial"), 11, 1);
    InsertColumn(0, QString(), LVCFMT_LEFT);
    SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    // A height of 0 hides the header, leaving one untitled column for the error lines.
    m_header->SetHeight(0);
    SetRowHeight(20);
    SetTextFont(Skin().GetFont(2));
    SetColorUnderLine(0xF0F0F0);
    ResizeListColumn({96, 1, 0});
    return 0;
}

void CMorvelListCtrl::ErrLog(const QString& text)
{
    AppendLine(text, 0x0000FF);
}

void CMorvelListCtrl::EnableFocusRect(bool on)
{
    m_focusRect = on;
    viewport()->update();
}

void CMorvelListCtrl::SetTextFont(const QFont* font)
{
    m_textFont = font;
    viewport()->update();
}

void CMorvelListCtrl::Sort(int column, bool ascending)
{
    RowCall(false, [&](ListModel& rows) {
        const int count = rows.RowCount();
        if (count == 0 || column < 0 || column >= rows.ColumnCount())
            return false;
        // The keys live in a table of their own; the rows' item data is never touched.
        std::vector<std::optional<QString>> keys(static_cast<size_t>(count));
        // Pointers into keys stay valid because keys is sized once and never resized; rows without
        // records keep a null pointer.
        std::vector<const QString*> keyOf(keys.size(), nullptr);
        for (int row = 0; row < count; ++row) {
            if (!rows.HasRecords(row))
                continue;
            // The key is the column text followed by the column 0 text, so ties break on the first
            // column. Comparison is textual, so keys "Run10" and "Run2" sort "Run10" first.
            keys[static_cast<size_t>(row)] = rows.Text(row, column) + rows.Text(row, 0);
            keyOf[static_cast<size_t>(row)] = &*keys[static_cast<size_t>(row)];
        }
        rows.SortRows(keyOf, ascending, &CMorvelListCtrl::CompareFunc);
        return true;
    });
}

int CMorvelListCtrl::CompareFunc(const QString* first, const QString* second, bool ascending)
{
    // A null key sorts after any real key in either direction: null against a key gives 0 + 1 = 1,
    // a key against null gives -1, and two nulls give 0.
    if (!first || !second)
        return (first ? -1 : 0) + (second ? 1 : 0);
    // Case-sensitive by UTF-16 value, so "B" (66) sorts before "a" (97) in ascending order.
    const int order = QString::compare(*first, *second, Qt::CaseSensitive);
    return ascending ? order : -order;
}

void CMorvelListCtrl::GetDrawColors(int row, int, COLORREF& text, COLORREF& background) const
{
    // Selection colours apply only to a selected row when the focus rect is on and full-row select
    // is set. An unfocused list recolours the row only under LVS_SHOWSELALWAYS.
    if (IsSelectedRow(row) && m_focusRect && (m_listStyle & LVS_EX_FULLROWSELECT)) {
        if (hasFocus()) {
            text = kSelectionText;
            background = kSelectionBack;
        } else if (m_style & LVS_SHOWSELALWAYS) {
            text = FromQColor(palette().color(QPalette::Text));
            background = kInactiveSelectionBack;
        }
    }
    // Checked last, so the hovered row's background wins even over a selection, while its
    // selection text colour stays.
    if (m_hotRow >= 0 && row == m_hotRow)
        background = kHoverBack;
}

}  // namespace MORVEL_NS
