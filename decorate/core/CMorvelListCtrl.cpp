/*
 * Shows a list control as a table view whose rows live in a ListModel that other threads may
 * change through row calls, with a gate lock shared with the model. Changes pile up in the model,
 * and the GUI thread publishes them no more often than once a frame: AskToPublish posts
 * SchedulePublish, which either runs PublishChanges at once or starts a timer for the rest of the
 * frame. PublishChanges applies the queued inserts, removals, resets, reorders, selections and
 * scrolls to the view, then repaints the cells that changed. Each cell is painted by
 * ListCellDelegate through DrawCell, which copies the cell under the lock and draws the
 * background, image, text and underline without it. Disabled rows are skipped by mouse and
 * keyboard, and the view's selection is copied back into the model.
 */
#include "CMorvelListCtrl.h"

#include "ListRowCall.h"
#include "MorvelMessage.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace MORVEL_NS {

namespace {
// Workers' changes reach the screen at most once a frame.
constexpr qint64 kFrameMilliseconds = 16;
// Left-aligned text is indented by 4 px. DrawText and TextRoom both use this value, so the
// tooltip's fit check measures the same width that painting gives.
constexpr int kTextIndent = 4;

// What one cell draws from, copied under the lock so that drawing runs without it.
struct CellView {
    XLISTCTRLDATA record;
    // Taken from column 0's record: that record speaks for the whole row.
    bool rowEnabled = true;
    QString text;
};
}  // namespace

// Hands every cell to the list's own drawing (the custom-draw sub-item stage).
class ListCellDelegate : public QStyledItemDelegate {
public:
    explicit ListCellDelegate(CMorvelListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Saving and restoring the painter keeps the font and pen that DrawCell sets from carrying
        // over into the next cell the view paints.
        painter->save();
        m_list->DrawCell(*painter, index.row(), index.column());
        painter->restore();
    }

private:
    CMorvelListCtrl* m_list;
};

CMorvelListCtrl::CMorvelListCtrl(QWidget* parent)
    : QTableView(parent),
      m_header(CreateListHeader(this)),
      m_model(new ListModel(this)),
      m_delegate(new ListCellDelegate(this)),
      m_gate(m_model->Gate())
{
    setModel(m_model);
    setHorizontalHeader(m_header);
    setItemDelegate(m_delegate);
    // Rows still get their height through the hidden vertical header (see SetRowHeight).
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Single selection of one cell at a time; SetExtendedStyle can switch this to whole rows.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setShowGrid(false);
    setMouseTracking(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Used as the text colour of new rows. changeEvent reloads it when the palette changes.
    m_defaultTextColor = FromQColor(palette().color(QPalette::Text));
    // Both timers are single-shot. The publish timer waits out the rest of a frame; the scroll
    // timer is started with 0 and so only defers the scroll to the event loop.
    m_publishTimer.setSingleShot(true);
    QObject::connect(&m_publishTimer, &QTimer::timeout, this, [this] { PublishChanges(); });
    m_scrollTimer.setSingleShot(true);
    QObject::connect(&m_scrollTimer, &QTimer::timeout, this, [this] { ScrollToPendingRow(); });
    // User selections are copied into the model so that GetCurSel, which reads the model, sees
    // them.
    QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { MirrorSelection(); });
    InitBuild();
    ApplyPalette();
    // The list is registered with its gate only after everything above is set up.
    RegisterListGate(this, m_gate);
}

CMorvelListCtrl::~CMorvelListCtrl()
{
    {
        // The gate is marked closed under its own lock before the list is unregistered.
        std::lock_guard lock(m_gate->lock);
        m_gate->open = false;
    }
    UnregisterListGate(this);
}

void CMorvelListCtrl::AskToPublish(ListGate& gate)
{
    // Called under the lock, so the list still exists while the call is posted.
    if (gate.publishAsked)
        return;
    gate.publishAsked = true;
    QMetaObject::invokeMethod(this, [this] { SchedulePublish(); }, Qt::QueuedConnection);
}

void CMorvelListCtrl::SchedulePublish()
{
    // If nothing has been published yet, a full frame counts as already gone, so the first publish
    // runs at once. Example: a publish 5 ms ago starts the timer for 11 ms.
    const qint64 since = m_lastPublish.isValid() ? m_lastPublish.elapsed() : kFrameMilliseconds;
    if (since >= kFrameMilliseconds)
        PublishChanges();
    else
        m_publishTimer.start(static_cast<int>(kFrameMilliseconds - since));
}

void CMorvelListCtrl::PublishChanges()
{
    ListModel::Changes changes;
    {
        std::lock_guard lock(m_gate->lock);
        // The flag is cleared in the same locked step that takes the changes. A change made after
        // this point therefore asks again and is not lost.
        m_gate->publishAsked = false;
        changes = m_model->TakeChanges();
    }
    m_lastPublish.restart();
    int scrollRow = -1;
    const auto& rows = changes.rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ListModel::RowChange& change = rows[i];
        switch (change.kind) {
        case ListModel::RowChange::Insert: {
            // A run of rows inserted one after the other reaches the views as one block.
            int last = change.row;
            // Only rows that rise by one at a time are merged. Inserts at 5, 6, 7 and then 9
            // become PublishInsert(5, 7) and PublishInsert(9, 9).
            while (i + 1 < rows.size() && rows[i + 1].kind == ListModel::RowChange::Insert
                   && rows[i + 1].row == last + 1) {
                ++i;
                ++last;
            }
            m_model->PublishInsert(change.row, last);
            break;
        }
        case ListModel::RowChange::Remove:
            // The hot row is forgotten when its row is removed, and on a reset.
            if (change.row == m_hotRow)
                m_hotRow = -1;
            m_model->PublishRemove(change.row);
            break;
        case ListModel::RowChange::Reset:
            m_hotRow = -1;
            m_model->PublishReset();
            break;
        case ListModel::RowChange::Reorder:
            m_model->PublishReorder(change.newRowOf);
            break;
        case ListModel::RowChange::Select:
            // Makes the row current, clears any earlier selection and selects every cell of the
            // row.
            selectionModel()->setCurrentIndex(m_model->index(change.row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        case ListModel::RowChange::Scroll:
            // Only the last scroll request of the batch is acted on.
            scrollRow = change.row;
            break;
        }
    }
    if (scrollRow >= 0) {
        // Many lines logged in a row scroll once, when the GUI thread is free again.
        m_scrollRow = scrollRow;
        m_scrollTimer.start(0);
    }
    if (changes.allCells)
        viewport()->update();
    // A cell whose column is negative stands for its whole row (see UpdateSubItem).
    for (const auto& [row, column] : changes.cells)
        UpdateSubItem(row, column);
    // Rows have moved, so the view's selected row is copied back to the model again.
    if (!rows.empty())
        MirrorSelection();
}

void CMorvelListCtrl::ScrollToPendingRow()
{
    // The row is checked again when the timer fires, since rows may have been removed since it was
    // requested.
    if (m_scrollRow < 0 || m_scrollRow >= m_model->rowCount())
        return;
    updateGeometries();  // the scroll range must already count a row inserted just now
    scrollTo(m_model->index(m_scrollRow, 0), QAbstractItemView::EnsureVisible);
}

void CMorvelListCtrl::MirrorSelection()
{
    // The selection is read before the lock is taken. The first selected index gives the row, and
    // an empty selection gives -1.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    std::lock_guard lock(m_gate->lock);
    // With changes still unpublished the view's row numbers are not the rows' own.
    if (!m_model->RowChangesPending())
        m_model->SetSelectedRow(selected.isEmpty() ? -1 : selected.first().row());
}

void CMorvelListCtrl::ApplyPalette()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(m_backgroundColor));
    // With the Box | Plain frame set in the constructor, the frame line is drawn in WindowText, so
    // this gives the list its frame colour.
    colours.setColor(QPalette::WindowText, ToQColor(ListFrameColor()));
    setPalette(colours);
}

void CMorvelListCtrl::ResizeListColumn(const std::vector<int>& percents)
{
    const int windowWidth = width();
    // available starts at the full width and drops by the scroll bar's width when one is shown,
    // and by the frame on both sides. Percentages are still taken of the full width.
    int available = windowWidth;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > bar->minimum())
        available -= bar->sizeHint().width();
    if (frameWidth() > 0)
        available -= 2 * frameWidth();
    int column = 0;
    // A 0 ends the list of percentages. In the newer build -1 gives a column 1 px wide and takes
    // nothing from the remaining width. Example: width 400, frame 1, no scroll bar, {30, 20, 0}
    // with three columns gives 120, 80, then 400 - 2 - 200 = 198 for the third.
    for (; column < static_cast<int>(percents.size()) && percents[static_cast<size_t>(column)] != 0; ++column) {
        const int percent = percents[static_cast<size_t>(column)];
        if (!kOlderBuild && percent == -1) {
            SetColumnWidth(column, 1);
            continue;
        }
        const int columnWidth = percent * windowWidth / 100;
        SetColumnWidth(column, columnWidth);
        available -= columnWidth;
    }
    // Only the first column after the percentages takes the remaining width, and only if it
    // exists. A negative remainder becomes 1 in SetColumnWidth.
    if (column < GetColumns())
        SetColumnWidth(column, available);
    viewport()->update();
}

int CMorvelListCtrl::InsertColumn(int column, const QString& title, int format)
{
    // The format is stored with the column; ColumnAlignment reads its low two bits.
    return m_model->InsertColumn(column, ListModel::Column{title, format});
}

int CMorvelListCtrl::GetItemCount() const
{
    return RowRead(0, [](const ListModel& rows) { return rows.RowCount(); });
}

QString CMorvelListCtrl::GetItemText(int row, int column) const
{
    return RowRead(QString(), [&](const ListModel& rows) {
        return rows.InRange(row, column) ? rows.Text(row, column) : QString();
    });
}

int CMorvelListCtrl::GetColumnWidth(int column) const
{
    return columnWidth(column);
}

void CMorvelListCtrl::SetColumnWidth(int column, int width)
{
    // Columns out of range are ignored, and widths below 1 are raised to 1.
    if (column >= 0 && column < GetColumns())
        setColumnWidth(column, std::max(width, 1));
}

void CMorvelListCtrl::SetExtendedStyle(DWORD style)
{
    m_listStyle = style;
    setShowGrid((style & LVS_EX_GRIDLINES) != 0);
    setSelectionBehavior((style & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
}

void CMorvelListCtrl::ModifyStyle(DWORD remove, DWORD add)
{
    // Only stored and repainted here.
    m_style = (m_style & ~remove) | add;
    viewport()->update();
}

void CMorvelListCtrl::SetImageList(const QList<QPixmap>& images)
{
    m_imageList = images;
    viewport()->update();
}

void CMorvelListCtrl::EnsureVisible(int row)
{
    RowCall(false, [&](ListModel& rows) {
        // Only a request is queued; the view scrolls after the next publish, and rows out of range
        // are ignored.
        if (row >= 0 && row < rows.RowCount())
            rows.AskScroll(row);
        return true;
    });
}

int CMorvelListCtrl::InsertLocked(ListModel& rows, int row, const QString& text, COLORREF textColor,
                                  COLORREF background)
{
    // Any negative row is refused.
    if (row < 0)
        return -1;
    XLISTCTRLDATA defaults;
    // The new row's records start from the default text colour. The first cell then gets the
    // colours passed in, and the return value is the row that InsertRow reports.
    defaults.textColor = m_defaultTextColor;
    // A null text (a NULL value, an empty log line) still makes its row, with an empty label.
    const int inserted = rows.InsertRow(row, text.isNull() ? QStringLiteral("") : text, defaults);
    if (XLISTCTRLDATA* first = rows.Record(inserted, 0)) {
        first->textColor = textColor;
        first->backgroundColor = background;
    }
    return inserted;
}

int CMorvelListCtrl::InsertItem(int row, const QString& text, COLORREF textColor, COLORREF background)
{
    return RowCall(-1, [&](ListModel& rows) { return InsertLocked(rows, row, text, textColor, background); });
}

int CMorvelListCtrl::InsertItem(int row, const QString& text)
{
    return RowCall(-1, [&](ListModel& rows) {
        return InsertLocked(rows, row, text, m_defaultTextColor, m_backgroundColor);
    });
}

void CMorvelListCtrl::AppendLine(const QString& text, COLORREF color)
{
    RowCall(false, [&](ListModel& rows) {
        // Each appended line goes to the end, gets a white background, and asks for a scroll to
        // it. m_logLines is changed inside the row call, and GetLogLineCount reads it inside
        // RowRead as well.
        rows.AskScroll(InsertLocked(rows, rows.RowCount(), text, color, 0xFFFFFF));
        ++m_logLines;
        return true;
    });
}

int CMorvelListCtrl::InsertItem(const LVITEM* item)
{
    if (!item)
        return -1;
    // Without the text flag, or with a null text, the row gets an empty label.
    const QString text = (item->mask & LVIF_TEXT) ? item->pszText : QString();
    const int row = InsertItem(item->iItem, text);
    if (row >= 0 && (item->mask & LVIF_IMAGE))
        SetItemImage(row, 0, item->iImage, false);
    return row;
}

ResultFlag CMorvelListCtrl::SetItem(const LVITEM* item)
{
    // A text flag with a null text is refused. Otherwise the cell is marked changed even if it
    // ends up holding the same values.
    if (!item || ((item->mask & LVIF_TEXT) && item->pszText.isNull()))
        return false;
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        if (!rows.InRange(item->iItem, item->iSubItem))
            return false;
        if (item->mask & LVIF_TEXT)
            rows.SetText(item->iItem, item->iSubItem, item->pszText);
        if (XLISTCTRLDATA* cell = rows.Record(item->iItem, item->iSubItem); cell && (item->mask & LVIF_IMAGE))
            cell->image = item->iImage;
        rows.MarkChanged(item->iItem, item->iSubItem);
        return true;
    });
}

ResultFlag CMorvelListCtrl::SetItemText(int row, int column, const QString& text)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        // False also means the text was already the same, so the cell is neither rewritten nor
        // repainted.
        if (!rows.InRange(row, column) || rows.Text(row, column) == text)
            return false;
        rows.SetText(row, column, text);
        return true;
    });
}

ResultFlag CMorvelListCtrl::SetItemText(int row, int column, const QString& text, COLORREF textColor,
                                        COLORREF background)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        if (!rows.InRange(row, column))
            return false;
        // kNoColor picks the default text colour or the list background. A null text leaves the
        // text alone and changes only the colours. False means either out of range or nothing
        // would change.
        const COLORREF wantedText = textColor == kNoColor ? m_defaultTextColor : textColor;
        const COLORREF wantedBack = background == kNoColor ? m_backgroundColor : background;
        XLISTCTRLDATA* cell = rows.Record(row, column);
        const bool textChanged = !text.isNull() && text != rows.Text(row, column);
        const bool colourChanged = cell && (cell->textColor != wantedText || cell->backgroundColor != wantedBack);
        if (!textChanged && !colourChanged)
            return false;
        if (!text.isNull())
            rows.SetText(row, column, text);
        if (cell) {
            cell->textColor = wantedText;
            cell->backgroundColor = wantedBack;
        }
        rows.MarkChanged(row, column);
        return true;
    });
}

ResultFlag CMorvelListCtrl::SetItemTextColor(int row, int column, COLORREF textColor, COLORREF background)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        XLISTCTRLDATA* cell = rows.InRange(row, column) ? rows.Record(row, column) : nullptr;
        if (!cell)
            return false;
        const COLORREF wantedText = textColor == kNoColor ? m_defaultTextColor : textColor;
        const COLORREF wantedBack = background == kNoColor ? m_backgroundColor : background;
        if (cell->textColor == wantedText && cell->backgroundColor == wantedBack)
            return false;
        cell->textColor = wantedText;
        cell->backgroundColor = wantedBack;
        rows.MarkChanged(row, column);
        return true;
    });
}

void CMorvelListCtrl::UpdateDate(int row, int column, COLORREF textColor, COLORREF background)
{
    // Has the same effect as SetItemTextColor, with its result dropped.
    SetItemTextColor(row, column, textColor, background);
}

ResultFlag CMorvelListCtrl::SetItemImage(int row, int column, int image, ResultFlag centre)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        XLISTCTRLDATA* cell = rows.InRange(row, column) ? rows.Record(row, column) : nullptr;
        if (!cell)
            return false;
        const int centred = centre ? 1 : 0;
        // Same image and same centring return true without marking a change, so nothing is
        // repainted.
        if (cell->image == image && cell->centreImage == centred)
            return true;
        cell->image = image;
        cell->centreImage = centred;
        rows.MarkChanged(row, column);
        return true;
    });
}

int CMorvelListCtrl::GetItemImage(int row, int column) const
{
    return RowRead(-1, [&](const ListModel& rows) {
        const XLISTCTRLDATA* cell = rows.InRange(row, column) ? rows.Record(row, column) : nullptr;
        return cell ? cell->image : -1;
    });
}

ResultFlag CMorvelListCtrl::SetBold(int row, int column, ResultFlag bold)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        XLISTCTRLDATA* cell = rows.InRange(row, column) ? rows.Record(row, column) : nullptr;
        if (!cell)
            return false;
        // The cell is marked changed even when the weight stays the same.
        cell->bold = bold ? 1 : 0;
        rows.MarkChanged(row, column);
        return true;
    });
}

ResultFlag CMorvelListCtrl::GetBold(int row, int column) const
{
    return RowRead<ResultFlag>(false, [&](const ListModel& rows) {
        const XLISTCTRLDATA* cell = rows.InRange(row, column) ? rows.Record(row, column) : nullptr;
        return cell && cell->bold;
    });
}

ResultFlag CMorvelListCtrl::SetEnabled(int row, ResultFlag enabled)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        XLISTCTRLDATA* first = rows.Record(row, 0);
        if (!first)
            return false;
        first->enabled = enabled ? 1 : 0;
        // Column -1 marks the whole row, since the enabled state changes how every cell of it is
        // drawn.
        rows.MarkChanged(row, -1);
        return true;
    });
}

ResultFlag CMorvelListCtrl::GetEnabled(int row) const
{
    return RowRead<ResultFlag>(false, [&](const ListModel& rows) {
        const XLISTCTRLDATA* first = rows.Record(row, 0);
        return first && first->enabled;
    });
}

ResultFlag CMorvelListCtrl::SetItemData(int row, DWORD data)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        XLISTCTRLDATA* first = rows.Record(row, 0);
        if (!first)
            return false;
        // The item data is never drawn, so nothing is marked changed.
        first->itemData = data;
        return true;
    });
}

DWORD CMorvelListCtrl::GetItemData(int row) const
{
    return RowRead<DWORD>(0, [&](const ListModel& rows) {
        const XLISTCTRLDATA* first = rows.Record(row, 0);
        return first ? first->itemData : 0;
    });
}

ResultFlag CMorvelListCtrl::DeleteItem(int row)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) { return rows.RemoveRow(row); });
}

ResultFlag CMorvelListCtrl::DeleteAllItems()
{
    return RowCall<ResultFlag>(false, [](ListModel& rows) {
        rows.RemoveAllRows();
        return true;
    });
}

ResultFlag CMorvelListCtrl::GetSubItemRect(int row, int column, int, GdiRect& rect) const
{
    // Geometry belongs to the GUI thread; a worker must not read the view while it changes.
    if (!m_gate->OnGuiThread())
        return false;
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return false;
    rect = GdiRect::FromQRect(visualRect(index));
    // Column 0's rect ends where column 1 begins. The bottom is pulled up one pixel, which is
    // where DrawUnderLine draws.
    if (column == 0 && GetColumns() > 1)
        rect.right = columnViewportPosition(1);
    rect.bottom -= 1;
    return true;
}

ResultFlag CMorvelListCtrl::SetCurSel(int row)
{
    return RowCall<ResultFlag>(false, [&](ListModel& rows) {
        if (row < 0 || row >= rows.RowCount())
            return false;
        // Selection is a queued request, and the view follows after the next publish. Until the
        // selection is copied back, GetCurSel still returns the model's old row.
        rows.AskSelect(row);
        return true;
    });
}

int CMorvelListCtrl::GetCurSel() const
{
    return RowRead(-1, [](const ListModel& rows) { return rows.SelectedRow(); });
}

int CMorvelListCtrl::GetColumns() const
{
    return RowRead(0, [](const ListModel& rows) { return rows.ColumnCount(); });
}

int CMorvelListCtrl::GetLogLineCount() const
{
    return RowRead(0, [this](const ListModel&) { return m_logLines; });
}

bool CMorvelListCtrl::IsSelectedRow(int row) const
{
    // Reads the view's selection, so the row number is the view's own.
    return selectionModel()->isSelected(m_model->index(row, 0));
}

bool CMorvelListCtrl::IsEnabledRow(int row) const
{
    return GetEnabled(row);
}

void CMorvelListCtrl::SetRowHeight(int pixels)
{
    // The row height follows the list's font, as it always has.
    QFont rowFont(QStringLiteral("System"));
    // The font is 7 px shorter than the row, but never under 1 px. For example, rows of 22 px get
    // a 15 px font. Fixed mode keeps every row at that height.
    rowFont.setPixelSize(std::max(pixels - 7, 1));
    rowFont.setWeight(QFont::Normal);
    setFont(rowFont);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(pixels);
}

void CMorvelListCtrl::SetNoItemMsg(const QString& text)
{
    m_noItemText = text;
    viewport()->update();
}

void CMorvelListCtrl::SetStatusColumn(int column)
{
    m_statusColumn = column;
    viewport()->update();
}

void CMorvelListCtrl::SetBgColor(COLORREF color)
{
    {
        // The background is written under the lock because row calls read it, for example
        // InsertItem without colours and SetItemText with kNoColor.
        std::lock_guard lock(m_gate->lock);
        m_backgroundColor = color;
    }
    ApplyPalette();
    viewport()->update();
}

void CMorvelListCtrl::SetUnderLine(ResultFlag on)
{
    m_underLine = on;
    viewport()->update();
}

void CMorvelListCtrl::SetColorUnderLine(COLORREF color)
{
    m_underLineColor = color;
    viewport()->update();
}

void CMorvelListCtrl::EnableResize(ResultFlag on)
{
    // Fixed stops the user from dragging column borders.
    m_header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

DWORD CMorvelListCtrl::SetExtendedStyleX(DWORD style)
{
    // Returns the previous value.
    const DWORD previous = m_styleX;
    m_styleX = style;
    return previous;
}

int CMorvelListCtrl::OnNMDblclk(int item, int subItem)
{
    // Only a job list passes double-clicks to the main window; a click off any cell sends -1 for
    // both values.
    if (m_jobList)
        SendToMorvelMainWindow(WM_LIST_DBLCLK, static_cast<WPARAM>(item), static_cast<LPARAM>(subItem));
    return 0;
}

void CMorvelListCtrl::UpdateSubItem(int row, int column)
{
    // A negative column repaints the whole row band across the viewport. Rows out of range,
    // including -1, are ignored.
    if (column < 0) {
        if (row >= 0 && row < m_model->rowCount())
            viewport()->update(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        return;
    }
    const QModelIndex index = m_model->index(row, column);
    if (index.isValid())
        viewport()->update(visualRect(index));
}

QFont CMorvelListCtrl::CellFont() const
{
#if MORVEL_OLDER_BUILD
    // The older build takes slot 1 from the global fonts when one is set; the newer one takes the
    // list's own font, if set. Both fall back to the widget font.
    const QFont* slot = TheMorvelCtrlGlobal().GetFont(1);
    return slot ? *slot : font();
#else
    return m_font.value_or(font());
#endif
}

int CMorvelListCtrl::ColumnAlignment(int column) const
{
    // A job list centres columns 0, 1 and 4 whatever their format says. Otherwise the low two bits
    // of the format pick right or centre, and any other value gives left.
    if (m_jobList && (column == 0 || column == 1 || column == 4))
        return Qt::AlignHCenter;
    switch (m_model->ColumnAt(column).format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

void CMorvelListCtrl::DrawCell(QPainter& dc, int row, int column)
{
    std::optional<CellView> view;
    {
        std::lock_guard lock(m_gate->lock);
        if (const XLISTCTRLDATA* cell = m_model->Record(row, column)) {
            // The cell and its text are copied under the lock, so workers are kept waiting only
            // for the copy and never for the drawing.
            view = CellView{*cell, m_model->Record(row, 0)->enabled != 0, m_model->Text(row, column)};
        }
    }
    if (!view)
        return;  // a row without records is left blank
    // A disabled row keeps its background and only its text colour changes.
    const COLORREF text = view->rowEnabled ? view->record.textColor : m_disabledTextColor;
    const COLORREF background = view->record.backgroundColor;
    GdiRect rect;
    // The result is not checked. DrawCell is reached from the delegate's paint, so it runs on the
    // GUI thread for a cell the view is showing.
    GetSubItemRect(row, column, LVIR_BOUNDS, rect);
    // The text begins where the image's room ends. A centred image's room is rect.right, which
    // puts left at or past the right edge, so no text is drawn beside it.
    rect.left += DrawImage(dc, row, column, text, background, rect, view->record);
    DrawText(dc, row, column, text, background, rect, view->text);
}

void CMorvelListCtrl::DrawUnderLine(QPainter& dc, const GdiRect& rect)
{
    dc.setPen(ToQColor(m_underLineColor));
    dc.drawLine(rect.left - 1, rect.bottom, rect.right, rect.bottom);
}

int CMorvelListCtrl::ImageRoom(const XLISTCTRLDATA& cell, const GdiRect& rect) const
{
    if (cell.image < 0 || cell.image >= m_imageList.size())
        return 0;
    // Zero without a valid image. Otherwise, for an image that is not centred, it is the spacing
    // plus the image's width; a 16 px image with spacing 6 takes 22.
    return cell.centreImage ? rect.right : m_header->GetSpacing() + m_imageList[cell.image].deviceIndependentSize().toSize().width();
}

int CMorvelListCtrl::DrawImage(QPainter& dc, int row, int column, COLORREF text, COLORREF background,
                               const GdiRect& rect, const XLISTCTRLDATA& cell)
{
    GetDrawColors(row, column, text, background);
    // The background is filled even when no image is drawn, and the underline is drawn under it.
    dc.fillRect(rect.ToQRect(), ToQColor(background));
    if (m_underLine)
        DrawUnderLine(dc, rect);
    const int room = ImageRoom(cell, rect);
    if (room == 0)
        return 0;
    const QPixmap& image = m_imageList[cell.image];
    const QSize size = image.deviceIndependentSize().toSize();
    const int spacing = m_header->GetSpacing();
    if (rect.Width() >= 1) {
        // An image larger than the cell is cropped. The source rect is scaled by the pixel ratio,
        // so the crop counts image pixels: a 16 px image at ratio 2 in a 12 px cell with spacing 6
        // shows 6 px, taken from 12 source pixels.
        const int shownWidth = std::min(size.width(), rect.Width() - (cell.centreImage ? 0 : spacing));
        const int shownHeight = std::min(size.height(), rect.Height());
        if (shownWidth > 0 && shownHeight > 0) {
            const int x = cell.centreImage ? rect.left + (rect.Width() - shownWidth) / 2 : rect.left + spacing;
            const int y = rect.top + (rect.Height() - shownHeight) / 2;
            const qreal scale = image.devicePixelRatio();
            dc.drawPixmap(QRectF(x, y, shownWidth, shownHeight), image,
                          QRectF(0, 0, shownWidth * scale, shownHeight * scale));
        }
    }
    return room;
}

void CMorvelListCtrl::DrawText(QPainter& dc, int row, int column, COLORREF text, COLORREF background,
                               const GdiRect& rect, const QString& cellText)
{
    dc.setFont(CellFont());
    if (column == m_statusColumn) {
        // The status column draws a box: the outer rect in the list background as passed through
        // GetDrawColors, then an inner rect, 2 px in at the sides and bottom and 1 px at the top,
        // in the cell's own background.
        COLORREF frameText = text;
        COLORREF frameBack = m_backgroundColor;
        GetDrawColors(row, column, frameText, frameBack);
        dc.fillRect(rect.ToQRect(), ToQColor(frameBack));
        const GdiRect inner{rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 2};
        dc.fillRect(inner.ToQRect(), ToQColor(background));
    } else {
        // In the newer build a log view skips GetDrawColors, so the record's colours are drawn as
        // they are.
        if (kOlderBuild || !m_logView)
            GetDrawColors(row, column, text, background);
        dc.fillRect(rect.ToQRect(), ToQColor(background));
    }
    if (!cellText.isEmpty()) {
        const int alignment = ColumnAlignment(column);
        GdiRect textRect = rect;
        if (alignment == Qt::AlignLeft)
            textRect.left += kTextIndent;
        // The text is moved down 1 px and centred vertically in the cell.
        textRect.Offset(0, 1);
        dc.setPen(ToQColor(text));
        dc.drawText(textRect.ToQRect(), alignment | Qt::AlignVCenter | Qt::TextSingleLine, cellText);
    }
    if (m_underLine)
        DrawUnderLine(dc, rect);
}

int CMorvelListCtrl::TextRoom(int row, int column) const
{
    // Works out the text's width the same way DrawCell does: no width off the GUI thread or for a
    // cell that does not exist, minus the image room, minus the indent for left alignment.
    GdiRect rect;
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, rect))
        return 0;
    const auto cell = RowRead(std::optional<XLISTCTRLDATA>(), [&](const ListModel& rows) {
        const XLISTCTRLDATA* record = rows.Record(row, column);
        return record ? std::optional(*record) : std::nullopt;
    });
    if (cell)
        rect.left += ImageRoom(*cell, rect);
    if (ColumnAlignment(column) == Qt::AlignLeft)
        rect.left += kTextIndent;
    return std::max(rect.Width(), 0);
}

bool CMorvelListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    // A cell whose text does not fit shows the whole text as its tooltip.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? GetItemText(index.row(), index.column()) : QString();
    // The tooltip appears only when the text is wider than its room. true is returned in both
    // cases, so the base class never shows a tooltip of its own.
    if (!text.isEmpty() && QFontMetrics(CellFont()).horizontalAdvance(text) > TextRoom(index.row(), index.column())) {
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

QModelIndex CMorvelListCtrl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // The keyboard passes over disabled rows as the mouse does: on in the same direction,
    // else back toward where it started, else it stays.
    const QModelIndex current = currentIndex();
    // Home and End go to the first and last row, as in a list.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    const QModelIndex target = QTableView::moveCursor(action, modifiers);
    if (!target.isValid() || IsEnabledRow(target.row()))
        return target;
    const int from = current.isValid() ? current.row() : -1;
    // The search runs onward in the direction of the move. Example: current row 3, Down lands on a
    // disabled row 4; an enabled row 5 is taken. If none is found, the search goes back from the
    // target toward the starting row, stopping before it, and failing that the cursor stays put.
    const int step = target.row() >= from ? 1 : -1;
    for (int row = target.row() + step; row >= 0 && row < m_model->rowCount(); row += step)
        if (IsEnabledRow(row))
            return m_model->index(row, target.column());
    for (int row = target.row() - step; row != from && row >= 0 && row < m_model->rowCount(); row -= step)
        if (IsEnabledRow(row))
            return m_model->index(row, target.column());
    return current;
}

void CMorvelListCtrl::keyboardSearch(const QString& search)
{
    const QModelIndex before = currentIndex();
    QTableView::keyboardSearch(search);
    const QModelIndex after = currentIndex();
    // A search that lands on a disabled row goes back to the previous cell if its row is enabled;
    // otherwise the selection is cleared.
    if (after.isValid() && after != before && !IsEnabledRow(after.row())) {
        if (before.isValid() && IsEnabledRow(before.row()))
            setCurrentIndex(before);
        else
            selectionModel()->clear();
    }
}

void CMorvelListCtrl::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // Only an empty list gets the message, drawn over the base painting on the list background, 10
    // px from the top, word-wrapped, in the application font.
    if (m_model->rowCount() > 0)
        return;
    QPainter dc(viewport());
    const GdiRect area = GdiRect::FromQRect(viewport()->rect());
    dc.fillRect(area.ToQRect(), ToQColor(m_backgroundColor));
    GdiRect textRect = area;
    textRect.top += 10;
    dc.setFont(QApplication::font());
    dc.setPen(ToQColor(m_defaultTextColor));
    dc.drawText(textRect.ToQRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_noItemText);
}

void CMorvelListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A left click on a disabled row is dropped without reaching the base class, so it neither
    // selects nor moves the current cell.
    if (event->button() == Qt::LeftButton && index.isValid() && !IsEnabledRow(index.row()))
        return;
    QTableView::mousePressEvent(event);
#if !MORVEL_OLDER_BUILD
    // In the newer build a right click is reported after the base class has handled it, with -1
    // for both values when it misses every cell.
    if (event->button() == Qt::RightButton)
        OnNMRclk(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
#endif
}

void CMorvelListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    OnNMDblclk(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
}

void CMorvelListCtrl::SetHotRow(int row)
{
    if (row == m_hotRow)
        return;
    const int previous = m_hotRow;
    m_hotRow = row;
    // Both the old and the new hot rows are repainted; -1 is skipped by UpdateSubItem.
    for (int changed : {previous, row})
        UpdateSubItem(changed, -1);
}

void CMorvelListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // The hot row follows the mouse only while the list has focus and the cursor is the plain
    // arrow.
    if (hasFocus() && viewport()->cursor().shape() == Qt::ArrowCursor)
        SetHotRow(indexAt(event->position().toPoint()).row());
    QTableView::mouseMoveEvent(event);
}

void CMorvelListCtrl::leaveEvent(QEvent* event)
{
    SetHotRow(-1);
    QTableView::leaveEvent(event);
}

void CMorvelListCtrl::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The whole viewport is repainted on every change of focus.
    viewport()->update();
}

void CMorvelListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void CMorvelListCtrl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The default text colour is rewritten under the lock because row calls read it. It comes
        // from the application's palette, not the widget's.
        std::lock_guard lock(m_gate->lock);
        m_defaultTextColor = FromQColor(QApplication::palette().color(QPalette::Text));
    }
}

}  // namespace MORVEL_NS
