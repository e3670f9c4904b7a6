/*
 * Draws a horizontal header view itself instead of letting the style paint it. paintEvent fills
 * the viewport with the fill colour, then goes through the visible sections in visual order: each
 * gets the skin's strip bitmap along its bottom, its item content from DrawItem, and the separator
 * bitmap at its right edge. After the last section, the strip runs on to the viewport's right
 * edge. Items are kept per logical column in a map, and every setter only stores its value and
 * asks for a repaint. While the mouse moves over the header the whole viewport is repainted.
 */
#include "CMorvelHeader.h"

#include "CMorvelMemDC.h"

#include <QMouseEvent>
#include <QPainter>

namespace MORVEL_NS {

namespace {
// Height of the strip band at the bottom. Images and bitmaps are placed above it, and the
// separator stands on top of it, so the separator's top is the viewport height minus 30.
constexpr int kStripHeight = 10;
constexpr int kSeparatorHeight = 20;
// Titles start 5 px below the top, whatever the header height.
constexpr int kTextTop = 5;
}  // namespace

CMorvelHeader::CMorvelHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // The skin has to be loaded before the first paint, because paintEvent reads the strip and
    // separator bitmaps from it.
    m_skin.LoadBitmaps();
    setMouseTracking(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    // Lets a section be as narrow as 1 px.
    setMinimumSectionSize(1);
}

CMorvelHeader::~CMorvelHeader() = default;

void CMorvelHeader::SetHeight(int height)
{
    m_height = height;
    // A height of 0 hides the header; a negative height leaves it visible, and sizeHint then keeps
    // the base height. The signal makes the owning view lay its header out again with the new
    // sizeHint.
    setVisible(height != 0);
    emit geometriesChanged();
    viewport()->update();
}

void CMorvelHeader::SetFont(const QFont& font)
{
    m_font = font;
    viewport()->update();
}

void CMorvelHeader::SetTextColor(COLORREF color)
{
    m_textColor = color;
    viewport()->update();
}

void CMorvelHeader::SetImageList(const QList<QPixmap>& images)
{
    m_imageList = images;
    // The size of the first image becomes the draw size for all images. An empty list, or a null
    // first image, keeps the previous size. The device-independent size counts a high-DPI pixmap
    // in logical pixels.
    if (!images.isEmpty() && !images.first().isNull()) {
        const QSize size = images.first().deviceIndependentSize().toSize();
        m_imageWidth = size.width();
        m_imageHeight = size.height();
    }
    viewport()->update();
}

bool CMorvelHeader::SetItem(int column, const HeaderItem& item)
{
    // Only existing columns can be set. GetItem returns a default HeaderItem (format 0, so nothing
    // but the title is drawn) for any column that was never set.
    if (column < 0 || column >= count())
        return false;
    m_items[column] = item;
    viewport()->update();
    return true;
}

HeaderItem CMorvelHeader::GetItem(int column) const
{
    return m_items.value(column);
}

QSize CMorvelHeader::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    // A height of 0 also passes this test, so a hidden header reports a hint of height 0.
    if (m_height >= 0)
        hint.setHeight(m_height);
    return hint;
}

QFont CMorvelHeader::TextFont() const
{
    return m_font.value_or(font());
}

COLORREF CMorvelHeader::FillColor() const
{
    return kHeaderFillColor;
}

void CMorvelHeader::paintEvent(QPaintEvent*)
{
    QPainter target(viewport());
    CMorvelMemDC memDC(&target);
    QPainter& dc = memDC.Painter();
    // The clip box is filled first, so any gap between sections and the area past the last one
    // show the fill colour.
    dc.fillRect(memDC.ClipBox(), ToQColor(FillColor()));
    dc.setFont(TextFont());

    const qreal scale = devicePixelRatioF();
    // The bitmaps are fetched at the screen's pixel ratio. A null bitmap is simply not drawn.
    const QImage strip = Skin().GetBitmapAt(skin::HeaderStrip, scale);
    const QImage separator = Skin().GetBitmapAt(skin::HeaderSeparator, scale);
    const int bottom = viewport()->height();
    int end = 0;
    // Sections are walked in visual order and looked up by logical index, so a moved section is
    // drawn where it appears. Hidden sections are skipped.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        GdiRect item{sectionViewportPosition(logical), 0, 0, bottom};
        item.right = item.left + sectionSize(logical);
        if (!strip.isNull())
            dc.drawImage(QRect(item.left, bottom - kStripHeight, item.Width(), kStripHeight), strip);
        GdiRect inner = item;
        // The content rectangle is inset horizontally by m_spacing, which keeps images and titles
        // clear of the separators.
        inner.Deflate(m_spacing, 0);
        DrawItem(dc, inner, logical);
        if (!separator.isNull())
            dc.drawImage(QPoint(item.right, bottom - kStripHeight - kSeparatorHeight), separator);
        end = std::max(end, item.right);
    }
    // Example: a viewport 500 wide whose sections end at 420 gets an extra strip 80 px wide.
    const int rest = viewport()->width() - end;
    if (!strip.isNull() && rest > 0)
        dc.drawImage(QRect(end, bottom - kStripHeight, rest, kStripHeight), strip);
}

void CMorvelHeader::DrawItem(QPainter& dc, const GdiRect& rect, int logicalIndex)
{
    // A section of zero or negative inner width draws nothing.
    if (rect.Width() <= 0)
        return;
    const HeaderItem item = m_items.value(logicalIndex);
    const int bottom = viewport()->height();
    GdiRect textRect = rect;
    textRect.top = kTextTop;
    // The image is drawn only when the item asks for it, the index is inside the image list, and
    // the whole image fits across the rect. It is centred in the height above the strip: with a
    // height of 30 and a 16 px image, top = (30 - 10 - 16) / 2 = 2.
    if ((item.format & HDF_IMAGE) && item.image >= 0 && item.image < m_imageList.size()
        && rect.Width() >= m_imageWidth) {
        const int top = std::max((bottom - kStripHeight - m_imageHeight) / 2, 0);
        dc.drawPixmap(QRect(textRect.left, top, m_imageWidth, m_imageHeight), m_imageList[item.image]);
        textRect.left += m_imageWidth + m_spacing;
    }
    // The bitmap sits directly on the strip at the title area's left, and only if it fits. The
    // title's width then shrinks by the bitmap's width plus the spacing.
    if ((item.format & HDF_BITMAP) && !item.bitmap.isNull()) {
        const QSize size = item.bitmap.deviceIndependentSize().toSize();
        if (textRect.left + size.width() <= textRect.right) {
            dc.drawPixmap(QRect(QPoint(textRect.left, bottom - size.height() - kStripHeight), size), item.bitmap);
            textRect.right -= size.width() + m_spacing;
        }
    }
    // Titles come from the model's header data; with no model, or an empty title, nothing more is
    // drawn.
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    if (title.isEmpty() || textRect.Width() <= 0)
        return;
    // A title that is too long is cut with an ellipsis on the right so it fits on one line.
    const QString shown = dc.fontMetrics().elidedText(title, Qt::ElideRight, textRect.Width());
    dc.setPen(ToQColor(m_textColor));
    dc.drawText(textRect.ToQRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void CMorvelHeader::mouseMoveEvent(QMouseEvent* event)
{
    // The first move after the mouse enters only sets m_tracking; each later move repaints the
    // whole viewport. leaveEvent clears the flag and repaints, and both events still reach the
    // base class for its own handling.
    if (m_tracking)
        viewport()->update();
    m_tracking = true;
    QHeaderView::mouseMoveEvent(event);
}

void CMorvelHeader::leaveEvent(QEvent* event)
{
    m_tracking = false;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

}  // namespace MORVEL_NS
