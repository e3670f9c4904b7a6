/*
 * Gives a painter that draws into an off-screen image covering the target's clip box, and copies
 * that image back over the same box when destroyed. A printer target is painted on directly, and
 * with a null target the image is drawn but never copied anywhere.
 */
#include "CMorvelMemDC.h"

#include <QPaintDevice>
#include <QtMath>

namespace MORVEL_NS {

namespace {
QRect TargetClipBox(const QPainter& target)
{
    const QPaintDevice* device = target.device();
    const QRect whole(0, 0, device->width(), device->height());
    // Without clipping, the whole device is the box.
    if (!target.hasClipping())
        return whole;
    return target.clipBoundingRect().toAlignedRect().intersected(whole);
}
}  // namespace

CMorvelMemDC::CMorvelMemDC(QPainter* target)
    : m_target(target), m_memDC(!target || target->device()->devType() != QInternal::Printer), m_painter(target)
{
    if (!m_memDC)
        return;
    const qreal scale = target ? target->device()->devicePixelRatioF() : 1.0;
    m_rect = target ? TargetClipBox(*target) : QRect();
    // An empty clip box still gets a 1x1 image, so the painter always has a valid device.
    const QSize logical = m_rect.size().expandedTo(QSize(1, 1));
    // A fresh memory bitmap is black, as the screen copy it stands in for.
    m_bitmap = QImage(qCeil(logical.width() * scale), qCeil(logical.height() * scale), QImage::Format_RGB32);
    m_bitmap.setDevicePixelRatio(scale);
    m_bitmap.fill(Qt::black);
    m_offScreen = std::make_unique<QPainter>(&m_bitmap);
    if (target)
        m_offScreen->setFont(target->font());
    // Shifts target coordinates so the box's top-left lands at the image origin.
    m_offScreen->translate(-m_rect.topLeft());
    m_painter = m_offScreen.get();
}

CMorvelMemDC::~CMorvelMemDC()
{
    if (!m_memDC)
        return;
    m_offScreen->end();
    if (!m_target)
        return;
    m_target->save();
    // Source mode makes the image replace the target's pixels instead of blending with them.
    m_target->setCompositionMode(QPainter::CompositionMode_Source);
    m_target->drawImage(QRectF(m_rect), m_bitmap);
    m_target->restore();
}

}  // namespace MORVEL_NS
