/*
 * Returns Arial at the caller's point size in Black weight.
 */
#include "BrokerFonts.h"

QFont BrokerCaptionFont(int pointSize) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(pointSize);
  font.setWeight(QFont::Black);
  return font;
}
