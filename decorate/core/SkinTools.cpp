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

namespace {
COLORREF ScaleChannels(COLORREF color, float factor)
{
    auto scale = [factor](int channel) {
        const int value = static_cast<int>(static_cast<float>(channel) * factor);
        return std::min(value, 255);
    };
    return MakeColorRef(scale(RedOf(color)), scale(GreenOf(color)), scale(BlueOf(color)));
}
}  // namespace

COLORREF DarkerColor(COLORREF color, float factor)
{
    return ScaleChannels(color, std::clamp(factor, 0.0f, 1.0f));
}

COLORREF LighterColor(COLORREF color, float factor)
{
    return ScaleChannels(color, std::max(factor, 1.0f));
}

}  // namespace MORVEL_NS
