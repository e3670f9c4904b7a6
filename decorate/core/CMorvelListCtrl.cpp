#include "CMorvelListCtrl.h"

#include "GuiThreadCall.h"
#include "ListModel.h"
#include "MorvelMessage.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace MORVEL_NS {

// Hands every cell to the list's own drawing (the custom-draw sub-item stage).
class ListCellDelegate : public QStyledItemDelegate {
public:
    explicit ListCellDelegate(CMorvelListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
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
      m_delegate(new ListCellDelegate(this))
{
    setModel(m_model);
    setHorizontalHeader(m_header);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setShowGrid(false);
    setMouseTracking(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    m_defaultTextColor = FromQColor(palette().color(QPalette::Text));
    InitBuild();
    ApplyPalette();
}

CMorvelListCtrl::~CMorvelListCtrl() = default;

void CMorvelListCtrl::ApplyPalette()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(m_backgroundColor));
    colours.setColor(QPalette::WindowText, ToQColor(ListFrameColor()));
    setPalette(colours);
}

void CMorvelListCtrl::ResizeListColumn(const std::vector<int>& percents)
{
    const int windowWidth = width();
    int available = windowWidth;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > bar->minimum())
        available -= bar->sizeHint().width();
    if (frameWidth() > 0)
        available -= 2 * frameWidth();
    int column = 0;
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
    if (column < GetColumns())
        SetColumnWidth(column, available);
    viewport()->update();
}

int CMorvelListCtrl::InsertColumn(int column, const QString& title, int format)
{
    return m_model->InsertColumn(column, ListModel::Column{title, format});
}

int CMorvelListCtrl::GetItemCount() const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetItemCount(); });
    return m_model->rowCount();
}

QString CMorvelListCtrl::GetItemText(int row, int column) const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetItemText(row, column); });
    return m_model->InRange(row, column) ? m_model->Text(row, column) : QString();
}

int CMorvelListCtrl::GetColumnWidth(int column) const
{
    return columnWidth(column);
}

void CMorvelListCtrl::SetColumnWidth(int column, int width)
{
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

void CMorvelListCtrl::SetImageList(const QList<QPixmap>& images)
{
    m_imageList = images;
    viewport()->update();
}

void CMorvelListCtrl::EnsureVisible(int row)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return EnsureVisible(row); });
    if (row < 0 || row >= GetItemCount())
        return;
    updateGeometries();  // the scroll range must already count a row inserted just now
    scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

int CMorvelListCtrl::InsertItem(int row, const QString& text, COLORREF textColor, COLORREF background)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return InsertItem(row, text, textColor, background); });
    if (row < 0)
        return -1;
    XLISTCTRLDATA defaults;
    defaults.textColor = m_defaultTextColor;
    const int inserted = m_model->InsertRow(row, text, defaults);
    if (XLISTCTRLDATA* first = m_model->Record(inserted, 0)) {
        first->textColor = textColor;
        first->backgroundColor = background;
    }
    return inserted;
}

int CMorvelListCtrl::InsertItem(int row, const QString& text)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return InsertItem(row, text); });
    return InsertItem(row, text, m_defaultTextColor, m_backgroundColor);
}

int CMorvelListCtrl::InsertItem(const LVITEM* item)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return InsertItem(item); });
    const int row = InsertItem(item->iItem, (item->mask & LVIF_TEXT) ? item->pszText : QString());
    if (XLISTCTRLDATA* first = m_model->Record(row, 0); first && (item->mask & LVIF_IMAGE))
        first->image = item->iImage;
    return row;
}

ResultFlag CMorvelListCtrl::SetItem(const LVITEM* item)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetItem(item); });
    if (!m_model->InRange(item->iItem, item->iSubItem))
        return false;
    if (item->mask & LVIF_TEXT)
        m_model->SetText(item->iItem, item->iSubItem, item->pszText);
    if (XLISTCTRLDATA* cell = m_model->Record(item->iItem, item->iSubItem); cell && (item->mask & LVIF_IMAGE))
        cell->image = item->iImage;
    UpdateSubItem(item->iItem, item->iSubItem);
    return true;
}

ResultFlag CMorvelListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetItemText(row, column, text); });
    if (!m_model->InRange(row, column) || m_model->Text(row, column) == text)
        return false;
    m_model->SetText(row, column, text);
    UpdateSubItem(row, column);
    return true;
}

ResultFlag CMorvelListCtrl::SetItemText(int row, int column, const QString& text, COLORREF textColor,
                                        COLORREF background)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetItemText(row, column, text, textColor, background); });
    if (!m_model->InRange(row, column))
        return false;
    const COLORREF wantedText = textColor == kNoColor ? m_defaultTextColor : textColor;
    const COLORREF wantedBack = background == kNoColor ? m_backgroundColor : background;
    XLISTCTRLDATA* cell = m_model->Record(row, column);
    const bool textChanged = !text.isNull() && text != m_model->Text(row, column);
    const bool colourChanged = cell && (cell->textColor != wantedText || cell->backgroundColor != wantedBack);
    if (!textChanged && !colourChanged)
        return false;
    if (!text.isNull())
        m_model->SetText(row, column, text);
    if (cell) {
        cell->textColor = wantedText;
        cell->backgroundColor = wantedBack;
    }
    UpdateSubItem(row, column);
    return true;
}

ResultFlag CMorvelListCtrl::SetItemTextColor(int row, int column, COLORREF textColor, COLORREF background)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetItemTextColor(row, column, textColor, background); });
    XLISTCTRLDATA* cell = m_model->InRange(row, column) ? m_model->Record(row, column) : nullptr;
    if (!cell)
        return false;
    const COLORREF wantedText = textColor == kNoColor ? m_defaultTextColor : textColor;
    const COLORREF wantedBack = background == kNoColor ? m_backgroundColor : background;
    if (cell->textColor == wantedText && cell->backgroundColor == wantedBack)
        return false;
    cell->textColor = wantedText;
    cell->backgroundColor = wantedBack;
    UpdateSubItem(row, column);
    return true;
}

void CMorvelListCtrl::UpdateDate(int row, int column, COLORREF textColor, COLORREF background)
{
    SetItemTextColor(row, column, textColor, background);
}

ResultFlag CMorvelListCtrl::SetItemImage(int row, int column, int image, ResultFlag centre)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetItemImage(row, column, image, centre); });
    XLISTCTRLDATA* cell = m_model->InRange(row, column) ? m_model->Record(row, column) : nullptr;
    if (!cell)
        return false;
    const int centred = centre ? 1 : 0;
    if (cell->image == image && cell->centreImage == centred)
        return true;
    cell->image = image;
    cell->centreImage = centred;
    UpdateSubItem(row, column);
    return true;
}

int CMorvelListCtrl::GetItemImage(int row, int column) const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetItemImage(row, column); });
    const XLISTCTRLDATA* cell = m_model->InRange(row, column) ? m_model->Record(row, column) : nullptr;
    return cell ? cell->image : -1;
}

ResultFlag CMorvelListCtrl::SetBold(int row, int column, ResultFlag bold)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetBold(row, column, bold); });
    XLISTCTRLDATA* cell = m_model->InRange(row, column) ? m_model->Record(row, column) : nullptr;
    if (!cell)
        return false;
    cell->bold = bold ? 1 : 0;
    UpdateSubItem(row, column);
    return true;
}

ResultFlag CMorvelListCtrl::GetBold(int row, int column) const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetBold(row, column); });
    const XLISTCTRLDATA* cell = m_model->InRange(row, column) ? m_model->Record(row, column) : nullptr;
    return cell && cell->bold;
}

ResultFlag CMorvelListCtrl::SetEnabled(int row, ResultFlag enabled)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetEnabled(row, enabled); });
    XLISTCTRLDATA* first = m_model->Record(row, 0);
    if (!first)
        return false;
    first->enabled = enabled ? 1 : 0;
    viewport()->update(visualRect(m_model->index(row, 0)).united(visualRect(m_model->index(row, GetColumns() - 1))));
    return true;
}

ResultFlag CMorvelListCtrl::GetEnabled(int row) const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetEnabled(row); });
    const XLISTCTRLDATA* first = m_model->Record(row, 0);
    return first && first->enabled;
}

ResultFlag CMorvelListCtrl::SetItemData(int row, DWORD data)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetItemData(row, data); });
    XLISTCTRLDATA* first = m_model->Record(row, 0);
    if (!first)
        return false;
    first->itemData = data;
    return true;
}

DWORD CMorvelListCtrl::GetItemData(int row) const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetItemData(row); });
    const XLISTCTRLDATA* first = m_model->Record(row, 0);
    return first ? first->itemData : 0;
}

ResultFlag CMorvelListCtrl::DeleteItem(int row)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return DeleteItem(row); });
    if (row == m_hotRow)
        m_hotRow = -1;
    return m_model->RemoveRow(row);
}

ResultFlag CMorvelListCtrl::DeleteAllItems()
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return DeleteAllItems(); });
    m_hotRow = -1;
    m_model->RemoveAllRows();
    return true;
}

ResultFlag CMorvelListCtrl::GetSubItemRect(int row, int column, int, GdiRect& rect) const
{
    if (!m_model->InRange(row, column))
        return false;
    rect = GdiRect::FromQRect(visualRect(m_model->index(row, column)));
    if (column == 0 && GetColumns() > 1)
        rect.right = columnViewportPosition(1);
    rect.bottom -= 1;
    return true;
}

ResultFlag CMorvelListCtrl::SetCurSel(int row)
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return SetCurSel(row); });
    if (row < 0 || row >= GetItemCount())
        return false;
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

int CMorvelListCtrl::GetCurSel() const
{
    if (!OnThreadOf(this))
        return CallOnThreadOf(this, [&] { return GetCurSel(); });
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int CMorvelListCtrl::GetColumns() const
{
    return m_model->columnCount();
}

bool CMorvelListCtrl::IsSelectedRow(int row) const
{
    return selectionModel()->isSelected(m_model->index(row, 0));
}

void CMorvelListCtrl::SetRowHeight(int pixels)
{
    // The row height follows the list's font, as it always has.
    QFont rowFont(QStringLiteral("System"));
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
    m_backgroundColor = color;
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
    m_header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

DWORD CMorvelListCtrl::SetExtendedStyleX(DWORD style)
{
    const DWORD previous = m_styleX;
    m_styleX = style;
    return previous;
}

int CMorvelListCtrl::OnNMDblclk(int item, int subItem)
{
    if (m_jobList)
        SendToMorvelMainWindow(WM_LIST_DBLCLK, static_cast<WPARAM>(item), static_cast<LPARAM>(subItem));
    return 0;
}

void CMorvelListCtrl::UpdateSubItem(int row, int column)
{
    if (m_model->InRange(row, column))
        viewport()->update(visualRect(m_model->index(row, column)));
}

QFont CMorvelListCtrl::CellFont() const
{
#if MORVEL_OLDER_BUILD
    const QFont* slot = TheMorvelCtrlGlobal().GetFont(1);
    return slot ? *slot : font();
#else
    return m_font.value_or(font());
#endif
}

int CMorvelListCtrl::ColumnAlignment(int column) const
{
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
    const XLISTCTRLDATA* cell = m_model->Record(row, column);
    if (!cell)
        return;  // a row without records is left blank
    const XLISTCTRLDATA* first = m_model->Record(row, 0);
    const COLORREF text = (first && !first->enabled) ? m_disabledTextColor : cell->textColor;
    const COLORREF background = cell->backgroundColor;
    GdiRect rect;
    GetSubItemRect(row, column, LVIR_BOUNDS, rect);
    rect.left += DrawImage(dc, row, column, text, background, rect);
    DrawText(dc, row, column, text, background, rect);
}

void CMorvelListCtrl::DrawUnderLine(QPainter& dc, const GdiRect& rect)
{
    dc.setPen(ToQColor(m_underLineColor));
    dc.drawLine(rect.left - 1, rect.bottom, rect.right, rect.bottom);
}

int CMorvelListCtrl::DrawImage(QPainter& dc, int row, int column, COLORREF text, COLORREF background,
                               const GdiRect& rect)
{
    GetDrawColors(row, column, text, background);
    dc.fillRect(rect.ToQRect(), ToQColor(background));
    if (m_underLine)
        DrawUnderLine(dc, rect);
    const XLISTCTRLDATA* cell = m_model->Record(row, column);
    if (m_imageList.isEmpty() || !cell || cell->image < 0 || cell->image >= m_imageList.size())
        return 0;
    const QPixmap& image = m_imageList[cell->image];
    const int spacing = m_header->GetSpacing();
    if (rect.Width() >= 1) {
        const int shownWidth = std::min(image.width(), rect.Width() - (cell->centreImage ? 0 : spacing));
        const int shownHeight = std::min(image.height(), rect.Height());
        if (shownWidth > 0 && shownHeight > 0) {
            const int x = cell->centreImage ? rect.left + (rect.Width() - shownWidth) / 2 : rect.left + spacing;
            const int y = rect.top + (rect.Height() - shownHeight) / 2;
            dc.drawPixmap(x, y, image, 0, 0, shownWidth, shownHeight);
        }
    }
    return cell->centreImage ? rect.right : spacing + image.width();
}

void CMorvelListCtrl::DrawText(QPainter& dc, int row, int column, COLORREF text, COLORREF background,
                               const GdiRect& rect)
{
    dc.setFont(CellFont());
    if (column == m_statusColumn) {
        COLORREF frameText = text;
        COLORREF frameBack = m_backgroundColor;
        GetDrawColors(row, column, frameText, frameBack);
        dc.fillRect(rect.ToQRect(), ToQColor(frameBack));
        const GdiRect inner{rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom - 2};
        dc.fillRect(inner.ToQRect(), ToQColor(background));
    } else {
        if (kOlderBuild || !m_logView)
            GetDrawColors(row, column, text, background);
        dc.fillRect(rect.ToQRect(), ToQColor(background));
    }
    const QString cellText = m_model->Text(row, column);
    if (!cellText.isEmpty()) {
        const int alignment = ColumnAlignment(column);
        GdiRect textRect = rect;
        if (alignment == Qt::AlignLeft)
            textRect.left += 4;
        textRect.Offset(0, 1);
        dc.setPen(ToQColor(text));
        dc.drawText(textRect.ToQRect(), alignment | Qt::AlignVCenter | Qt::TextSingleLine, cellText);
    }
    if (m_underLine)
        DrawUnderLine(dc, rect);
}

void CMorvelListCtrl::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (GetItemCount() > 0)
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
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const XLISTCTRLDATA* first = m_model->Record(index.row(), 0);
        if (!first || !first->enabled)
            return;
    }
    QTableView::mousePressEvent(event);
#if !MORVEL_OLDER_BUILD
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
    for (int changed : {previous, row}) {
        if (changed >= 0 && changed < GetItemCount())
            viewport()->update(0, rowViewportPosition(changed), viewport()->width(), rowHeight(changed));
    }
}

void CMorvelListCtrl::mouseMoveEvent(QMouseEvent* event)
{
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
    if (event->type() == QEvent::PaletteChange)
        m_defaultTextColor = FromQColor(QApplication::palette().color(QPalette::Text));
}

}  // namespace MORVEL_NS
