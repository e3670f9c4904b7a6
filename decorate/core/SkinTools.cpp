#include "SkinTools.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace MORVEL_NS {

QSize FitTextToWidth(QString& text, const QPainter* painter, int width)
{
    const QFontMetrics metrics(painter ? painter->font() : QGuiApplication::font());
    text = metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

qreal DrawingScale()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

namespace {
COLORREF ScaleChannels(COLORREF color, float factor)
{
    // Clamped while still a float: a huge factor would overflow the conversion to int.
    auto scale = [factor](int channel) {
        return static_cast<int>(std::min(static_cast<float>(channel) * factor, 255.0f));
    };
    return MakeColorRef(scale(RedOf(color)), scale(GreenOf(color)), scale(BlueOf(color)));
}
}  // namespace

COLORREF DarkerColor(COLORREF color, float factor)
{
    if (!(factor > 0.0f))
        factor = 0.0f;  // also a factor that is not a number
    return ScaleChannels(color, std::min(factor, 1.0f));
}

COLORREF LighterColor(COLORREF color, float factor)
{
    if (!(factor > 1.0f))
        factor = 1.0f;
    return ScaleChannels(color, factor);
}

}  // namespace MORVEL_NS
