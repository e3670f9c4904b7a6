#include "OneLineLogText.h"

namespace {

bool IsDirectionCharacter(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool NeedsEscape(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || IsDirectionCharacter(c);
}

// "\x1B", "\u202E": the prefix and the code in upper-case hexadecimal digits.
void AppendCode(QString& out, char prefix, unsigned code, int digits) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  out += u'\\';
  out += QLatin1Char(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += QLatin1Char(kHexDigits[(code >> shift) & 0xF]);
}

void AppendEscape(QString& out, char16_t c) {
  if (c == u'\n' || c == u'\r') {
    out += QLatin1String("\\n");
  } else if (c == u'\t') {
    out += QLatin1String("\\t");
  } else if (c < 0x100) {
    AppendCode(out, 'x', c, 2);
  } else {
    AppendCode(out, 'u', c, 4);
  }
}

}  // namespace

QString OneLineLogText(const QString& text) {
  qsizetype first = 0;
  while (first < text.size() && !NeedsEscape(text[first].unicode())) ++first;
  // Most entries hold nothing to escape: they are passed on unchanged.
  if (first == text.size()) return text;
  QString out = text.left(first);
  out.reserve(text.size() + 16);
  for (qsizetype i = first; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!NeedsEscape(c)) {
      out += QChar(c);
      continue;
    }
    AppendEscape(out, c);
    // CR LF is one line end.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}
