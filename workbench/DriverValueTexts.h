#pragma once
// What a driver's text of a value says beyond the value: a date it could not convert, a number
// that names infinity or one rounded beyond any double. Shared by the paths that copy values as
// their text.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <system_error>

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

// Whether a number's text reads beyond the largest double without naming infinity: what a driver
// that reads doubles with 15 digits gives for the largest.
inline bool RoundsBeyondDoubles(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc::result_out_of_range && !NamesInfinity(text);
}
