#pragma once
#include <QString>

// The number at the start of a text, as the settings and job list files mean it: leading white
// space, an optional sign, decimal digits, stopping at the first other character; 0 without digits.
// Values beyond the int range are clamped.
int LeadingInteger(const QString& text);
