/*
 * Implements the header that CreateListHeader gives this build's lists: a CMorvelHeader holding
 * spacing, margins, two property values and a flat flag. Titles use the store's font slot 1, or
 * the widget font when that slot is empty. Items with the owner-draw format go to a virtual
 * DrawItem that draws nothing here.
 */
#include "CMorvelHeaderCtrl.h"

namespace MORVEL_NS {

CMorvelHeader* CreateListHeader(QWidget* parent)
{
    return new CMorvelHeaderCtrl(parent);
}

CMorvelHeaderCtrl::CMorvelHeaderCtrl(QWidget* parent) : CMorvelHeader(parent) {}

CMorvelHeaderCtrl::~CMorvelHeaderCtrl() = default;

void CMorvelHeaderCtrl::SetSpacing(int spacing)
{
    m_spacing = spacing;
    viewport()->update();
}

void CMorvelHeaderCtrl::SetFlat(bool flat)
{
    m_flat = flat;
}

void CMorvelHeaderCtrl::SetBgColor(COLORREF color)
{
    SetTextColor(color);
}

void CMorvelHeaderCtrl::SetColorHeader(COLORREF color)
{
    SetTextColor(color);
}

void CMorvelHeaderCtrl::SetTextFont(const QFont* font)
{
    m_textFont = font;
    viewport()->update();
}

bool CMorvelHeaderCtrl::ModifyProperty(UINT type, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    switch (type) {
    case 1:
        m_spacing = value;
        break;
    case 2:
        // The low 16 bits give the left margin and the high 16 the right, taken from an unsigned
        // copy so the high word is never sign-extended: 0x00080004 gives left 4, right 8.
        m_marginLeft = static_cast<int>(bits & 0xFFFF);
        m_marginRight = static_cast<int>(bits >> 16);
        break;
    case 3:
        m_property1 = value;
        break;
    case 4:
        m_property2 = value;
        break;
    default:
        return false;
    }
    viewport()->update();
    return true;
}

void CMorvelHeaderCtrl::DrawItem(QPainter& dc, const GdiRect& rect, int logicalIndex)
{
    if (!(GetItem(logicalIndex).format & HDF_OWNERDRAW))
        return CMorvelHeader::DrawItem(dc, rect, logicalIndex);
    DRAWITEMSTRUCT item;
    item.itemID = static_cast<UINT>(logicalIndex);
    item.hDC = &dc;
    item.rcItem = rect;
    DrawItem(&item);
}

void CMorvelHeaderCtrl::DrawItem(const DRAWITEMSTRUCT*) {}

QFont CMorvelHeaderCtrl::TextFont() const
{
    const QFont* slot = Skin().GetFont(1);
    return slot ? *slot : font();
}

}  // namespace MORVEL_NS
