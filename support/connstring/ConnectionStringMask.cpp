#include "ConnectionStringMask.h"

#include "ConnectionStringItems.h"

#include <algorithm>

namespace {

const char* const kMask = "****";

// The text written back in the enclosure it came in.
std::string Enclosed(const std::string& value, char enclosure) {
  if (enclosure == 0) return value;
  char close = enclosure == '{' ? '}' : enclosure;
  std::string out(1, enclosure);
  for (char c : value) {
    out += c;
    if (c == close) out += c;
  }
  return out + close;
}

}  // namespace

std::string MaskUrlUserInfo(const std::string& url) {
  const size_t start = url.find("//");
  if (start == std::string::npos) return url;
  const size_t authority = start + 2;
  const size_t end = std::min(url.find('/', authority), url.size());
  const size_t at = end == authority ? std::string::npos : url.rfind('@', end - 1);
  if (at == std::string::npos || at < authority) return url;
  return url.substr(0, authority) + kMask + url.substr(at);
}

std::string MaskConnectionString(const std::string& connectionString) {
  std::string masked;
  size_t copied = 0;
  for (const ConnectionStringItem& item : ParseConnectionStringItems(connectionString)) {
    std::string replacement;
    if (IsPasswordKey(item.key)) {
      replacement = kMask;
    } else {
      std::string inner = IsNestedItemsKey(item.key) ? MaskConnectionString(item.value) : MaskUrlUserInfo(item.value);
      if (inner == item.value) continue;
      replacement = Enclosed(inner, item.enclosure);
    }
    masked += connectionString.substr(copied, item.rawBegin - copied) + replacement;
    copied = item.rawEnd;
  }
  return masked + connectionString.substr(copied);
}
