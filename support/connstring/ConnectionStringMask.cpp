#include "ConnectionStringMask.h"

#include <algorithm>
#include <cctype>

namespace {

std::string trimmedLower(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  size_t last = text.find_last_not_of(" \t");
  std::string key = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

bool isPasswordKey(const std::string& key) {
  std::string k = trimmedLower(key);
  return k == "pwd" || k == "password";
}

// End of the value that starts at `pos`: a braced value runs to its closing brace ("}}" is an
// escaped brace), a plain one to the next ";".
size_t valueEnd(const std::string& text, size_t pos) {
  size_t start = text.find_first_not_of(" \t", pos);
  if (start != std::string::npos && text[start] == '{') {
    for (size_t i = start + 1; i < text.size(); ++i) {
      if (text[i] != '}') continue;
      if (i + 1 < text.size() && text[i + 1] == '}') { ++i; continue; }
      return i + 1;
    }
    return text.size();
  }
  size_t semicolon = text.find(';', pos);
  return semicolon == std::string::npos ? text.size() : semicolon;
}

}  // namespace

std::string MaskConnectionString(const std::string& connectionString) {
  std::string masked;
  size_t pos = 0;
  while (pos < connectionString.size()) {
    size_t equals = connectionString.find('=', pos);
    size_t semicolon = connectionString.find(';', pos);
    if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
      size_t end = semicolon == std::string::npos ? connectionString.size() : semicolon + 1;
      masked += connectionString.substr(pos, end - pos);
      pos = end;
      continue;
    }
    std::string key = connectionString.substr(pos, equals - pos);
    size_t end = valueEnd(connectionString, equals + 1);
    masked += key + "=";
    masked += isPasswordKey(key) ? std::string("****") : connectionString.substr(equals + 1, end - equals - 1);
    pos = end;
    // Keep whatever separates this item from the next (normally ";").
    size_t next = connectionString.find(';', pos);
    size_t stop = next == std::string::npos ? connectionString.size() : next + 1;
    masked += connectionString.substr(pos, stop - pos);
    pos = stop;
  }
  return masked;
}
