#include "HtmlText.h"

#include "SqlScan.h"

#include <cctype>
#include <cstdint>

namespace {

constexpr const char* kReplacement = "&#xFFFD;";

// C0 and C1 controls (but TAB, LF, CR), DEL, non-characters and broken bytes cannot be shown.
bool Readable(char32_t code) {
  if (code == '\t' || code == '\n' || code == '\r') return true;
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code >= kInvalidByteCode) return false;
  return (code & 0xFFFE) != 0xFFFE && !(code >= 0xFDD0 && code <= 0xFDEF);
}

void AppendCharacter(std::string& out, char32_t code) {
  switch (code) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
  }
  if (code < 0x80) {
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

void AppendHtmlEscaped(std::string& out, std::string_view text) {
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
    if (Readable(unit.Code)) AppendCharacter(out, unit.Code);
    else out += kReplacement;
    at += unit.Length;
  }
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
