#pragma once
// Text fitting and colour shading shared by both skin stores.
#include "ColorRef.h"

#include <QSize>
#include <QString>

class QPainter;

namespace MORVEL_NS {

// Cuts the text to one line of the given width, ending in an ellipsis when it does not fit;
// returns the extent of the resulting text in the painter's font (the application font without one).
QSize FitTextToWidth(QString& text, const QPainter* painter, int width);

// The highest device pixel ratio among the screens: the scale images made ahead of drawing
// (image lists, button art) are picked for.
qreal DrawingScale();

COLORREF DarkerColor(COLORREF color, float factor);
COLORREF LighterColor(COLORREF color, float factor);

}  // namespace MORVEL_NS
