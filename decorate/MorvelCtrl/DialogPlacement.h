#pragma once
// Placing a skinned dialog and its controls the way their templates do.
#include "ColorRef.h"

#include <QFont>

class QWidget;

namespace MORVEL_NS {

// Sizes the dialog and centres it on its parent (or the screen).
void CentreDialog(QWidget* dialog, int width, int height);

// "Arial" at the given points and weight, with the text colour and a clear background.
void StyleStatic(QWidget* control, int points, int weight, COLORREF color);

}  // namespace MORVEL_NS
