/*
 * Splits the text at its first match: for "<td>::DATA</td>", Before is "<td>" and After is
 * "</td>".
 */
#include "PlaceholderText.h"

#include "Glob.h"

TPlaceholderText::TPlaceholderText(const std::string& text, std::string_view placeholder) {
  std::size_t end = 0;
  const std::size_t at = FindFirstNoCase(text, placeholder, end);
  hasPlace_ = at != std::string::npos;
  before_ = hasPlace_ ? text.substr(0, at) : text;
  if (hasPlace_) after_ = text.substr(end);
}
