/*
 * A push button painted entirely by DrawItem from up to two bitmaps, two icons and six colour
 * slots. The setters store each image with its logical size (bitmaps also as a copy with the
 * transparent colour cut out) and schedule a repaint. paintEvent then fills the background, places
 * bitmap and icon with PrepareImageRect according to the alignment, and centres the caption in the
 * space left. The "in" images are the normal ones; an "out" image replaces its "in" image only
 * while the button is neither pressed nor hovered. Each button keeps its own skin store, loaded in
 * the constructor.
 */
#include "CMorvelButton.h"

#include "CMorvelMemDC.h"
#include "SkinTools.h"

#include <QEvent>
#include <QPainter>

namespace MORVEL_NS {

CMorvelButton::CMorvelButton(QWidget* parent) : QPushButton(parent)
{
    // Fills the colour slots from the palette without a repaint. The skin must be loaded before
    // ButtonYesSetting or ButtonNoSetting asks it for art.
    SetDefaultColors(false);
    m_skin.LoadBitmaps();
    m_skin.LoadIcons();
}

CMorvelButton::~CMorvelButton() = default;

int CMorvelButton::ButtonYesSetting()
{
    // The background bitmap has no out image, and both slots use the same transparent colour. The
    // icon sits 5 px from the left with the caption after it, under the default left alignment.
    SetBitmaps(Skin().GetBitmapAt(skin::ButtonBack, DrawingScale()), ButtonTransparentColor(), QImage(),
               ButtonTransparentColor());
    SetIcon(Skin().GetIconAt(skin::IconYes, 16, DrawingScale()), QPixmap(), 5, 0);
    return 0;
}

int CMorvelButton::ButtonNoSetting()
{
    SetBitmaps(Skin().GetBitmapAt(skin::ButtonBack, DrawingScale()), ButtonTransparentColor(), QImage(),
               ButtonTransparentColor());
    SetIcon(Skin().GetIconAt(skin::IconNo, 16, DrawingScale()), QPixmap(), 5, 0);
    return 0;
}

namespace {
QSize LogicalSize(const QPixmap& image)
{
    return image.deviceIndependentSize().toSize();
}

// The transparent colour becomes see-through in a copy, so the caller's bitmap is left as it was.
QPixmap MaskedCopy(const QImage& bitmap, COLORREF transparent)
{
    // Converting to ARGB32 gives every pixel an alpha channel, so a matching pixel can be made
    // fully transparent by writing 0.
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(RedOf(transparent), GreenOf(transparent), BlueOf(transparent));
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        // Alpha is forced to opaque before comparing because qRgb builds the key opaque, so a
        // pixel of the key colour matches whatever its alpha.
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return QPixmap::fromImage(masked);
}
}  // namespace

DWORD CMorvelButton::SetBitmaps(const QImage& in, COLORREF transparentIn, const QImage& out, COLORREF transparentOut)
{
    // cacheKey identifies the image data, so the same images and colours passed again return at
    // once without rebuilding the masked copies or repainting.
    if (in.cacheKey() == m_bitmapIn.bitmap.cacheKey() && out.cacheKey() == m_bitmapOut.bitmap.cacheKey()
        && transparentIn == m_bitmapIn.transparent && transparentOut == m_bitmapOut.transparent)
        return kOk;
    m_bitmapDistance = QPoint(0, 0);
    m_bitmapIn = BitmapEntry{};
    m_bitmapOut = BitmapEntry{};
    auto record = [](BitmapEntry& entry, const QImage& bitmap, COLORREF transparent) {
        entry.transparent = transparent;
        if (bitmap.isNull())
            return;
        entry.bitmap = bitmap;
        // Sizes are rounded from the device-independent size; for example, a 48 by 24 bitmap at
        // scale 2 records 24 by 12.
        entry.width = qRound(bitmap.deviceIndependentSize().width());
        entry.height = qRound(bitmap.deviceIndependentSize().height());
        entry.masked = MaskedCopy(bitmap, transparent);
    };
    record(m_bitmapIn, in, transparentIn);
    record(m_bitmapOut, out, transparentOut);
    update();
    return kOk;
}

DWORD CMorvelButton::SetIcon(const QPixmap& in, const QPixmap& out, int distanceX, int distanceY)
{
    // Icon distances alone do not count as a change: a call with the same pixmaps but other
    // distances returns before storing them.
    if (in.cacheKey() == m_iconIn.icon.cacheKey() && out.cacheKey() == m_iconOut.icon.cacheKey())
        return kOk;
    m_iconDistance = QPoint(distanceX, distanceY);
    m_iconIn = IconEntry{};
    m_iconOut = IconEntry{};
    if (!in.isNull())
        m_iconIn = IconEntry{in, LogicalSize(in).width(), LogicalSize(in).height()};
    if (!out.isNull())
        m_iconOut = IconEntry{out, LogicalSize(out).width(), LogicalSize(out).height()};
    update();
    return kOk;
}

DWORD CMorvelButton::SetAlign(BYTE align, bool redraw)
{
    if (align > kImageOverlap)
        return kBadAlign;
    m_align = align;
    if (redraw)
        update();
    return kOk;
}

DWORD CMorvelButton::SetColor(BYTE index, COLORREF color, bool redraw)
{
    if (index >= kColorCount)
        return kBadColorIndex;
    m_colors[index] = color;
    if (redraw)
        update();
    return kOk;
}

DWORD CMorvelButton::GetColor(BYTE index, COLORREF* color) const
{
    if (index >= kColorCount)
        return kBadColorIndex;
    *color = m_colors[index];
    return kOk;
}

DWORD CMorvelButton::SetDefaultColors(bool redraw)
{
    const COLORREF text = FromQColor(palette().color(QPalette::ButtonText));
    const COLORREF back = ButtonBackgroundColor();
    // Steps by two over the back/text pairs, so the in, out and focus pairs each get the same
    // background and the palette's button-text colour.
    for (BYTE i = 0; i < kColorCount; i += 2) {
        m_colors[i] = back;
        m_colors[i + 1] = text;
    }
    if (redraw)
        update();
    return kOk;
}

DWORD CMorvelButton::SetPressedStyle(BYTE style, bool redraw)
{
    // Style 0 shifts a pressed image one pixel right and down, and style 1 two pixels down. Any
    // other style is rejected and the offset kept.
    switch (style) {
    case 0:
        m_pressedOffset = QPoint(1, 1);
        break;
    case 1:
        m_pressedOffset = QPoint(0, 2);
        break;
    default:
        return kBadPressedStyle;
    }
    if (redraw)
        update();
    return kOk;
}

void CMorvelButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        SetDefaultColors(true);
}

void CMorvelButton::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    CMorvelMemDC dc(&target);
    DrawItem(dc.Painter());
}

void CMorvelButton::DrawItem(QPainter& dc)
{
    dc.setFont(font());
    m_pressed = isDown();
    m_focused = hasFocus();
    m_disabled = !isEnabled();

    const GdiRect itemRect = GdiRect::FromQRect(rect());
    DrawBackground(dc, itemRect.ToQRect());

    const QString title = text();
    GdiRect captionRect = itemRect;
    if (!m_bitmapIn.bitmap.isNull())
        DrawTheBitmap(dc, !title.isEmpty(), itemRect, captionRect, m_pressed, m_disabled);
    // When both a bitmap and an icon are set, captionRect is reset before the icon is placed, so
    // only the icon's layout decides where the caption goes.
    if (!m_iconIn.icon.isNull()) {
        captionRect = itemRect;
        DrawTheIcon(dc, !title.isEmpty(), itemRect, captionRect, m_pressed, m_disabled);
    }
    if (title.isEmpty())
        return;

    if (m_pressed)
        captionRect.Offset(1, 1);
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
    const QRect measured = dc.fontMetrics().boundingRect(captionRect.ToQRect(), flags, title);
    GdiRect centred = GdiRect::FromQRect(measured);
    // Moves the measured text so its centre meets the caption rect's centre. For example, caption
    // left 20 and width 100 with measured left 20 and width 40 gives a shift of 30, so the text
    // spans 50 to 90.
    centred.Offset(captionRect.left - centred.left + (captionRect.Width() - centred.Width()) / 2,
                   captionRect.top - centred.top + (captionRect.Height() - centred.Height()) / 2);
    if (m_disabled) {
        GdiRect shadow = centred;
        shadow.Offset(1, 1);
        dc.setPen(palette().color(QPalette::Light));
        dc.drawText(shadow.ToQRect(), flags, title);
        dc.setPen(palette().color(QPalette::Dark));
        dc.drawText(centred.ToQRect(), flags, title);
        return;
    }
    dc.setPen(ToQColor((m_mouseOver || m_pressed) ? m_colors[kTextIn] : m_colors[kTextOut]));
    dc.drawText(centred.ToQRect(), flags, title);
}

void CMorvelButton::DrawBackground(QPainter& dc, const QRect& itemRect)
{
    COLORREF back = 0xFFFFFF;
    // With kOlderBuild false this block is compiled out, and every button is filled with the fixed
    // colour above whatever its state; the background slots are not read.
    if constexpr (kOlderBuild) {
        if (m_mouseOver || m_pressed)
            back = m_colors[kBackIn];
        else
            back = m_focused ? m_colors[kBackFocus] : m_colors[kBackOut];
    }
    dc.fillRect(itemRect, ToQColor(back));
}

bool CMorvelButton::UseOutImage(bool pressed, bool outExists) const
{
    // The out image is shown only at rest: not pressed, not hovered, and only if one was set.
    return !pressed && !m_mouseOver && outExists;
}

void CMorvelButton::DrawTheBitmap(QPainter& dc, bool hasCaption, const GdiRect& itemRect, GdiRect& captionRect,
                                  bool pressed, bool)
{
    const BitmapEntry& entry = UseOutImage(pressed, !m_bitmapOut.bitmap.isNull()) ? m_bitmapOut : m_bitmapIn;
    const GdiRect imageRect =
        PrepareImageRect(hasCaption, itemRect, captionRect, pressed, entry.width, entry.height, m_bitmapDistance);
    // Through the mask: the transparent colour shows the background.
    dc.drawPixmap(imageRect.left, imageRect.top, entry.masked);
}

void CMorvelButton::DrawTheIcon(QPainter& dc, bool hasCaption, const GdiRect& itemRect, GdiRect& captionRect,
                                bool pressed, bool)
{
    const IconEntry& entry = UseOutImage(pressed, !m_iconOut.icon.isNull()) ? m_iconOut : m_iconIn;
    const GdiRect imageRect =
        PrepareImageRect(hasCaption, itemRect, captionRect, pressed, entry.width, entry.height, m_iconDistance);
    dc.drawPixmap(imageRect.left, imageRect.top, entry.icon);
}

GdiRect CMorvelButton::PrepareImageRect(bool hasCaption, const GdiRect& itemRect, GdiRect& captionRect, bool pressed,
                                        int width, int height, QPoint distance) const
{
    // The image rect starts as the whole item. The alignment then moves its top-left corner, and
    // with a caption the caption rect is shrunk to leave room.
    GdiRect image = itemRect;
    auto centreHorizontally = [&] { image.left += (image.Width() - width) / 2; };
    auto centreVertically = [&] { image.top += (image.Height() - height) / 2; };
    switch (m_align) {
    case kImageLeft:
        if (hasCaption) {
            // For example, the yes button's 16 px icon with distance 5 starts 5 px in, and the
            // caption then starts 21 px in.
            image.left += distance.x();
            captionRect.left += width + distance.x();
        } else {
            centreHorizontally();
        }
        centreVertically();
        break;
    case kImageAbove:
        centreHorizontally();
        if (hasCaption) {
            // Above the caption, the image top is set to distance.y measured from the widget's
            // top, not added to itemRect.top.
            image.top = distance.y();
            captionRect.top += height;
        } else {
            centreVertically();
        }
        break;
    case kImageRight:
        if (hasCaption) {
            captionRect.right -= distance.x() + captionRect.left + width;
            captionRect.left = distance.x();
            image.left = itemRect.Width() - distance.x() - width;
            centreVertically();
        } else {
            centreHorizontally();
        }
        break;
    default:
        break;
    }
    if (pressed)
        image.Offset(m_pressedOffset.x(), m_pressedOffset.y());
    return image;
}

}  // namespace MORVEL_NS
