/*
 * Parses the signed decimal integer at the start of a text and clamps values beyond the int range
 * to its bounds.
 */
#include "LeadingInteger.h"

#include <climits>

int LeadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
  long long value = 0;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    value = value * 10 + (text[i].unicode() - '0');
    // Digits stop counting once the value passes INT_MAX + 1, so the long long never overflows;
    // keeping INT_MAX + 1 lets "-2147483648" become INT_MIN exactly, while "99999999999" gives
    // INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
