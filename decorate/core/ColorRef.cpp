/*
 * Convert between COLORREF's 0x00BBGGRR layout and QColor; alpha is dropped.
 */
#include "ColorRef.h"

namespace MORVEL_NS {

QColor ToQColor(COLORREF color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

COLORREF FromQColor(const QColor& color)
{
    return MakeColorRef(color.red(), color.green(), color.blue());
}

}  // namespace MORVEL_NS
