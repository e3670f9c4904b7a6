#pragma once
// What a driver's text of a value says beyond the value: a date it could not convert, or a
// number that names infinity. Shared by the paths that copy values as their text.
#include <algorithm>
#include <cctype>
#include <string_view>

// Whether a date or timestamp text has a month or day 00: no date, but what a driver gives for
// one it could not convert.
inline bool HasZeroMonthOrDay(std::string_view text) {
  std::size_t at = text.find_first_not_of("+- ");
  if (at == std::string_view::npos) return false;
  at = text.find('-', at);
  if (at == std::string_view::npos || at + 6 > text.size()) return false;
  return text.substr(at + 1, 2) == "00" || text.substr(at + 4, 2) == "00";
}

// Whether a value's text names infinity ("Inf", "-Infinity") rather than a finite number.
inline bool NamesInfinity(std::string_view text) {
  constexpr std::string_view kInf = "inf";
  return std::search(text.begin(), text.end(), kInf.begin(), kInf.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}
