#pragma once
// A rectangle as the drawing code computes it: right and bottom are exclusive.
// Every conversion to or from QRect (whose right/bottom are inclusive) goes through here.
#include "MorvelTypes.h"

#include <QRect>

namespace MORVEL_NS {

struct MORVEL_EXPORT GdiRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void Offset(int dx, int dy);
    void Deflate(int dx, int dy);
    bool Contains(int x, int y) const;

    QRect ToQRect() const;
    static GdiRect FromQRect(const QRect& rect);
};

}  // namespace MORVEL_NS
