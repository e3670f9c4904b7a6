#include "HtmlText.h"

#include "SqlScan.h"

#include <cctype>
#include <cstdint>

namespace {

constexpr const char* kReplacement = "&#xFFFD;";

// What a page shows as it is: every character as its reference but NUL, which a browser reads as
// U+FFFD, and the C1 controls it reads as Windows-1252 characters; no broken byte.
bool Readable(char32_t code) {
  if (code == 0 || code >= kInvalidByteCode) return false;
  if (code < 0x80 || code > 0x9F) return true;
  return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

void AppendCharacter(std::string& out, char32_t code) {
  switch (code) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
  }
  // TAB, LF and CR as they are; the other controls as references, which are no markup.
  if ((code >= 0x20 && code < 0x7F) || code == '\t' || code == '\n' || code == '\r') {
    out += char(code);
    return;
  }
  out += "&#";
  out += std::to_string(std::uint32_t(code));
  out += ';';
}

// Printable ASCII but the five special characters: copied as it is.
bool Plain(char ch) {
  return ch >= 0x20 && ch < 0x7F && ch != '&' && ch != '<' && ch != '>' && ch != '"' && ch != '\'';
}

}  // namespace

bool AppendHtmlEscaped(std::string& out, std::string_view text) {
  bool exact = true;
  for (std::size_t at = 0; at < text.size();) {
    // Most values are plain ASCII: runs of it go in whole.
    std::size_t plainEnd = at;
    while (plainEnd < text.size() && Plain(text[plainEnd])) ++plainEnd;
    if (plainEnd != at) {
      out.append(text, at, plainEnd - at);
      at = plainEnd;
      continue;
    }
    const TTextUnit unit = TextUnitAt(text, at);
    if (Readable(unit.Code)) {
      AppendCharacter(out, unit.Code);
    } else {
      out += kReplacement;
      exact = false;
    }
    at += unit.Length;
  }
  return exact;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

std::string UrlPathAttribute(std::string_view path) {
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : path) {
    const auto byte = std::uint8_t(ch);
    if (std::isalnum(byte) && byte < 0x80) {
      encoded += ch;
    } else if (kAllowed.find(ch) != std::string_view::npos) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return HtmlEscape(encoded);
}
