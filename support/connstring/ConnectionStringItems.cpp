/*
 * Splits a connection string into key=value items separated by ';', keeping each value's raw span
 * after '=' and any enclosing character. ParseConnectionStringItems does the walk, using Trimmed
 * for keys and plain values and ReadEnclosed for braced or quoted ones. IsPasswordKey and
 * IsNestedItemsKey compare a key in ASCII lower case.
 */
#include "ConnectionStringItems.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trimmed(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads an enclosed value whose opening character is at `pos`; returns the index after it.
size_t ReadEnclosed(const std::string& text, size_t pos, char close, std::string& value) {
  for (size_t i = pos + 1; i < text.size(); ++i) {
    // A doubled closing character stands for one: "{a}}b}" gives "a}b" and returns the index after
    // the last '}'.
    if (text[i] != close) {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == close) {
      value += close;
      ++i;
    } else {
      return i + 1;
    }
  }
  // An unclosed value takes the rest of the text.
  return text.size();
}

}  // namespace

std::vector<ConnectionStringItem> ParseConnectionStringItems(const std::string& text) {
  std::vector<ConnectionStringItem> items;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t equals = text.find('=', pos);
    size_t semicolon = text.find(';', pos);
    // A segment with no '=' before its ';' is skipped whole, so "junk;A=1" yields only A.
    if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
      pos = semicolon == std::string::npos ? text.size() : semicolon + 1;
      continue;
    }
    ConnectionStringItem item;
    item.key = Trimmed(text, pos, equals);
    // rawBegin sits just after '=', before any blanks. rawEnd is past the closing character of an
    // enclosed value, or at the ';' of a plain one.
    item.rawBegin = equals + 1;
    size_t valueStart = item.rawBegin;
    while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
    char first = valueStart < text.size() ? text[valueStart] : 0;
    if (first == '{' || first == '"' || first == '\'') {
      item.enclosure = first;
      item.rawEnd = ReadEnclosed(text, valueStart, first == '{' ? '}' : first, item.value);
      // Text between the closing character and the next ';' is dropped: "P={x}y;" gives value "x".
      size_t next = text.find(';', item.rawEnd);
      pos = next == std::string::npos ? text.size() : next + 1;
    } else {
      item.rawEnd = semicolon == std::string::npos ? text.size() : semicolon;
      item.value = Trimmed(text, item.rawBegin, item.rawEnd);
      // With no ';' left, pos passes the end and the loop stops.
      pos = item.rawEnd + 1;
    }
    // An empty key such as "=v" is dropped, but its value is still consumed.
    if (!item.key.empty()) items.push_back(std::move(item));
  }
  return items;
}

bool IsPasswordKey(const std::string& key) {
  std::string lower = Lower(key);
  return lower == "pwd" || lower == "password";
}

bool IsNestedItemsKey(const std::string& key) { return Lower(key) == "extended properties"; }
