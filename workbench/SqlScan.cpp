/*
 * Scans SQL text as raw bytes with a UTF-8 decoder that never fails: TextUnitAt turns a byte that
 * starts no valid sequence into a unit of its own, one byte long. MatchEnd builds its
 * case-insensitive comparison on those units. SkipQuotedOrComment is the place that knows where
 * literals, quoted names, comments and dollar quotes end in each dialect. CodeStart and
 * CountParameterMarkers walk the text by calling it at each byte and jumping to what it returns,
 * so every offset they hand back is a byte index into the same text.
 */
#include "SqlScan.h"

#include <QChar>

#include <algorithm>
#include <cctype>

#include <string>

namespace {

constexpr std::size_t npos = std::string_view::npos;

unsigned char byteAt(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// Bytes of a sequence by its lead byte; 0 for a byte that cannot lead one.
std::size_t sequenceLength(unsigned char lead) {
  // Following UTF-8, continuation bytes and 0xC0 and 0xC1, which could only begin overlong forms,
  // lead nothing; 0xF5 and above would pass U+10FFFF.
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF5 ? 4 : 0;
}

char32_t lowerCode(char32_t code) {
  if (code < 0x80) return (code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code;
  // Codes of invalid bytes lie above every code point and are left unchanged, so such a byte only
  // ever equals itself.
  return code >= kInvalidByteCode ? code : QChar::toLower(code);
}

// Bytes that may stand inside an identifier or a parameter name: a "$" after one of them does
// not open a dollar quote, and an "E" after one is no literal prefix.
bool isWordByte(unsigned char c) {
  // Bytes from 0x80 up count as word bytes, so any non-ASCII letter can stand inside a name.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c >= 0x80;
}

bool isTagByte(unsigned char c) { return c != '$' && isWordByte(c); }

// Behind the closing `quote` of a literal whose text starts at `at`; a doubled quote stays inside.
std::size_t closingQuote(std::string_view text, std::size_t at, char quote, bool backslashes) {
  // The array ends in a NUL so find_first_of reads it as a C string of the two stop characters.
  const char stops[] = {quote, '\\', '\0'};
  while ((at = backslashes ? text.find_first_of(stops, at) : text.find(quote, at)) != npos) {
    if (text[at] == '\\' && backslashes) {
      // The backslash and the byte it escapes are stepped over together, so \' never closes the
      // literal.
      at += 2;
    } else if (at + 1 < text.size() && text[at + 1] == quote) {
      at += 2;
    } else {
      return at + 1;
    }
  }
  // An unclosed literal runs to the end of the text.
  return text.size();
}

// A literal E'...' keeps backslash escapes; the "E" must not end a longer word.
bool hasEscapePrefix(std::string_view text, std::size_t quoteAt) {
  if (quoteAt == 0 || (text[quoteAt - 1] != 'E' && text[quoteAt - 1] != 'e')) return false;
  // E'a\n' keeps escapes, but in TYPE'x' the E ends a longer word and does not count.
  return quoteAt == 1 || !isWordByte(byteAt(text, quoteAt - 2));
}

std::size_t behindOrEnd(std::string_view text, std::size_t found, std::size_t length) {
  return found == npos ? text.size() : found + length;
}

std::size_t skipDollarQuote(std::string_view text, std::size_t at) {
  // A "$" right after a word byte, as in a$b, opens nothing.
  if (at > 0 && isWordByte(byteAt(text, at - 1))) return at;
  std::size_t tagEnd = at + 1;
  // A tag may not start with a digit, so $1 stays a positional parameter while $fn$ is a tag.
  if (tagEnd < text.size() && isTagByte(byteAt(text, tagEnd)) &&
      !(text[tagEnd] >= '0' && text[tagEnd] <= '9')) {
    while (tagEnd < text.size() && isTagByte(byteAt(text, tagEnd))) ++tagEnd;
  }
  if (tagEnd >= text.size() || text[tagEnd] != '$') return at;  // $1, a$b: no quote
  const std::string_view tag = text.substr(at, tagEnd + 1 - at);
  // The body ends behind the next copy of the same tag, such as the second $fn$ in $fn$ body $fn$;
  // with no closing tag it runs to the end of the text.
  return behindOrEnd(text, text.find(tag, tagEnd + 1), tag.size());
}

}  // namespace

std::size_t LineEndAt(std::string_view text, std::size_t from) {
  // Two fast searches a window at a time: a line end of one kind far away (or none) must not
  // make each call read the rest of the text.
  constexpr std::size_t kWindow = 256;
  for (; from < text.size(); from += kWindow) {
    const std::string_view part = text.substr(from, kWindow);
    const std::size_t feed = part.find('\n');
    // The CR search looks only before the LF found in the same window; for example, with LF at 10
    // and CR at 4 the result is 4.
    const std::size_t hit = std::min(feed, part.substr(0, feed).find('\r'));
    if (hit != npos) return from + hit;
  }
  return text.size();
}

TTextUnit TextUnitAt(std::string_view text, std::size_t at) {
  const unsigned char lead = byteAt(text, at);
  const std::size_t length = sequenceLength(lead);
  const TTextUnit invalid{kInvalidByteCode + lead, 1};
  if (length == 1) return {lead, 1};
  if (length == 0 || at + length > text.size()) return invalid;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three and 0x07 for
  // four. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byteAt(text, at + k);
    if ((next & 0xC0) != 0x80) return invalid;
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, codes beyond U+10FFFF and surrogate halves are all refused; an invalid unit is
  // always one byte long, so a scan that steps by Length still moves forward.
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return invalid;
  return {code, length};
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // ASCII bytes are always valid, so they skip the decoder.
    if (byteAt(text, at) < 0x80) {
      ++at;
      continue;
    }
    const TTextUnit unit = TextUnitAt(text, at);
    if (unit.Code >= kInvalidByteCode) return false;
    at += unit.Length;
  }
  return true;
}

std::size_t MatchEnd(std::string_view text, std::size_t at, std::string_view needle,
                     bool caseSensitive) {
  if (caseSensitive) return text.substr(at).starts_with(needle) ? at + needle.size() : npos;
  std::size_t inNeedle = 0;
  while (inNeedle < needle.size()) {
    if (at >= text.size()) return npos;
    const TTextUnit have = TextUnitAt(text, at), want = TextUnitAt(needle, inNeedle);
    // Text and needle advance by their own unit lengths, so units of different byte lengths that
    // lower-case to the same code still match.
    if (have.Code != want.Code && lowerCode(have.Code) != lowerCode(want.Code)) return npos;
    at += have.Length;
    inNeedle += want.Length;
  }
  return at;
}

bool DashCommentStartsAt(std::string_view text, std::size_t at, TSqlDialect dialect) {
  // The check on at + 1 keeps a single trailing "-" from reading past the end.
  if (at + 1 >= text.size() || text[at] != '-' || text[at + 1] != '-') return false;
  // MySQL's "--" comment needs a blank or control character (or the end) behind it.
  return dialect != TSqlDialect::MySql || at + 2 >= text.size() || byteAt(text, at + 2) <= 32;
}

TSqlDialect SqlDialectOf(std::string_view dbmsName) {
  const std::size_t none = std::string_view::npos;
  std::string name(dbmsName);
  // Only ASCII letters are lower-cased, which is enough to find the two names.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find("mysql") != none || name.find("mariadb") != none ? TSqlDialect::MySql : TSqlDialect::Standard;
}

namespace {

std::size_t skipBlockComment(std::string_view text, std::size_t at) {
  // A "/" not followed by "*" starts nothing and returns at; an unclosed comment runs to the end
  // of the text.
  return at + 1 < text.size() && text[at + 1] == '*' ? behindOrEnd(text, text.find("*/", at + 2), 2) : at;
}

std::size_t skipMySqlQuotedOrComment(std::string_view text, std::size_t at) {
  switch (text[at]) {
    case '\'':
    case '"':
      // In MySQL both quote kinds take backslash escapes, while backtick names only close on a
      // backtick, with doubled backticks staying inside.
      return closingQuote(text, at + 1, text[at], true);
    case '`':
      return closingQuote(text, at + 1, '`', false);
    case '#':
      return LineEndAt(text, at + 1);
    case '-':
      return DashCommentStartsAt(text, at, TSqlDialect::MySql) ? LineEndAt(text, at + 2) : at;
    case '/':
      return skipBlockComment(text, at);
    default:
      return at;
  }
}

bool isCommentStart(char c, TSqlDialect dialect) {
  return c == '-' || c == '/' || (c == '#' && dialect == TSqlDialect::MySql);
}

}  // namespace

std::size_t SkipQuotedOrComment(std::string_view text, std::size_t at, TSqlDialect dialect) {
  if (dialect == TSqlDialect::MySql) return skipMySqlQuotedOrComment(text, at);
  switch (text[at]) {
    case '\'':
      // Whether backslashes escape depends on an E directly in front of the quote.
      return closingQuote(text, at + 1, '\'', hasEscapePrefix(text, at));
    case '"':
      return closingQuote(text, at + 1, '"', false);
    case '-':
      return DashCommentStartsAt(text, at, TSqlDialect::Standard) ? LineEndAt(text, at + 2) : at;
    case '/':
      return skipBlockComment(text, at);
    case '$':
      return skipDollarQuote(text, at);
    default:
      return at;
  }
}

std::size_t CodeStart(std::string_view text, TSqlDialect dialect) {
  for (std::size_t at = 0; at < text.size();) {
    // Bytes up to 32 (blanks, line ends and control characters) are skipped.
    if (byteAt(text, at) <= 32) {
      ++at;
      continue;
    }
    // Only bytes that could start a comment are tried, so a "-" in "-1", a lone "/" or an opening
    // quote is returned as the start of code.
    const bool comment = isCommentStart(text[at], dialect) && SkipQuotedOrComment(text, at, dialect) != at;
    if (!comment) return at;
    at = SkipQuotedOrComment(text, at, dialect);
  }
  return text.size();
}

bool HasCode(std::string_view text, TSqlDialect dialect) { return CodeStart(text, dialect) < text.size(); }

std::size_t CountParameterMarkers(std::string_view text, TSqlDialect dialect) {
  std::size_t markers = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Quoted text and comments are jumped over whole, so "a = ? and b = '?'" counts one marker.
    const std::size_t skipped = SkipQuotedOrComment(text, at, dialect);
    if (skipped != at) {
      at = skipped;
      continue;
    }
    if (text[at] == '?') ++markers;
    ++at;
  }
  return markers;
}
