/*
 * Moves, shrinks, hit-tests and converts GdiRect, keeping right and bottom exclusive.
 */
#include "GdiRect.h"

namespace MORVEL_NS {

void GdiRect::Offset(int dx, int dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void GdiRect::Deflate(int dx, int dy)
{
    // Trims dx from each side, so the width shrinks by 2*dx: 0..10 with dx 2 becomes 2..8.
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
}

bool GdiRect::Contains(int x, int y) const
{
    return x >= left && x < right && y >= top && y < bottom;
}

QRect GdiRect::ToQRect() const
{
    return QRect(left, top, right - left, bottom - top);
}

GdiRect GdiRect::FromQRect(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

}  // namespace MORVEL_NS
