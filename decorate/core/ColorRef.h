#pragma once
// COLORREF values (0x00BBGGRR) and their conversion to Qt colours, in one place.
#include "MorvelTypes.h"

#include <QColor>

namespace MORVEL_NS {

using COLORREF = std::uint32_t;

constexpr COLORREF kNoColor = 0xFFFFFFFFu;  // "-1": use the control's default

constexpr COLORREF MakeColorRef(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

MORVEL_EXPORT QColor ToQColor(COLORREF color);
MORVEL_EXPORT COLORREF FromQColor(const QColor& color);

}  // namespace MORVEL_NS
