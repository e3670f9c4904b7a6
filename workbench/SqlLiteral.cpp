/*
 * Builds SQL literals. Doubled repeats every occurrence of a piece, and EnclosedLiteral applies it
 * first to backslashes when asked, then to the suffix, and wraps the result.
 */
#include "SqlLiteral.h"

namespace {

std::string Doubled(const std::string& value, const std::string& piece) {
  if (piece.empty()) return value;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = value.find(piece, from)) != std::string::npos; from = at + piece.size())
    out += value.substr(from, at - from) + piece + piece;
  return out + value.substr(from);
}

}  // namespace

std::string EnclosedLiteral(const std::string& value, const std::string& prefix,
                            const std::string& suffix, bool backslashEscapes) {
  const std::string inside = backslashEscapes ? Doubled(value, "\\") : value;
  // With prefix and suffix both ', the value it's becomes 'it''s'.
  return prefix + Doubled(inside, suffix) + suffix;
}
