#include "ConnectionStringMask.h"

#include "ConnectionStringItems.h"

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

std::string MaskConnectionString(const std::string& connectionString) {
  std::string masked;
  size_t copied = 0;
  for (const ConnectionStringItem& item : ParseConnectionStringItems(connectionString)) {
    std::string replacement;
    if (IsPasswordKey(item.key)) {
      replacement = kMask;
    } else if (IsNestedItemsKey(item.key)) {
      std::string inner = MaskConnectionString(item.value);
      if (inner == item.value) continue;
      replacement = Enclosed(inner, item.enclosure);
    } else {
      continue;
    }
    masked += connectionString.substr(copied, item.rawBegin - copied) + replacement;
    copied = item.rawEnd;
  }
  return masked + connectionString.substr(copied);
}
