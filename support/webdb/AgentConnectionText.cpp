/*
 * Splits a connection text into items and builds a masked copy of it. The mask gathers spans of
 * the original to replace: endpoint user-info, items without "=", and the values the agent would
 * find once its items are joined with ";". AgentPart keeps each joined byte's index in the
 * original, so spans found in the joined text map back. Applied then merges overlapping spans and
 * rebuilds the text.
 */
#include "AgentConnectionText.h"

#include "ConnectionStringMask.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool SameKey(const std::string& key, const char* name) { return strcasecmp(key.c_str(), name) == 0; }

// [begin, end) without the white space at either side.
void Trim(const std::string& text, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

struct Span {
  std::size_t begin;
  std::size_t end;
  std::string replacement;
};

// The items the agent gets, joined as the client joins them, with where each byte stands in
// the whole text.
struct AgentPart {
  std::string text;
  std::vector<std::size_t> origin;
};

void Append(AgentPart& part, const std::string& text, const AgentConnectionItem& item) {
  if (!part.text.empty()) {
    part.text += ';';
    part.origin.push_back(item.begin - 1);  // the ";" before the item
  }
  for (std::size_t i = item.begin; i < item.end; ++i) {
    part.text += text[i];
    part.origin.push_back(i);
  }
}

// The agent's own reading of its items may join pieces the client split: a value spanning items
// is masked whole, with whatever lies between.
void AddAgentSpans(const AgentPart& part, std::vector<Span>& spans) {
  for (const MaskedItem& item : MaskedConnectionStringItems(part.text)) {
    if (item.rawEnd <= item.rawBegin) continue;  // an empty value hides nothing
    const std::size_t begin = part.origin[item.rawBegin];
    const std::size_t end = part.origin[item.rawEnd - 1] + 1;
    // Equal lengths mean the value came from one stretch of the original. Were the agent to read
    // "ab;cd" as one value of "Password=ab;Timeout=5;cd", joined bytes 9..13 would map to original
    // 9..23. That is a length of 15 against 5, so the whole stretch, "Timeout=5" included, would
    // become kSecretMask.
    const bool contiguous = end - begin == item.rawEnd - item.rawBegin;
    spans.push_back({begin, end, contiguous ? item.replacement : std::string(kSecretMask)});
  }
}

std::string Applied(const std::string& text, std::vector<Span> spans) {
  // The merge needs spans ordered by start. Spans that only touch, one ending where the next
  // begins, stay apart.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::string masked;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < spans.size();) {
    Span merged = spans[i++];
    // Overlapping masks leave nothing of either.
    while (i < spans.size() && spans[i].begin < merged.end) {
      merged.end = std::max(merged.end, spans[i++].end);
      merged.replacement = kSecretMask;
    }
    masked += text.substr(copied, merged.begin - copied) + merged.replacement;
    copied = merged.end;
  }
  return masked + text.substr(copied);
}

}  // namespace

std::vector<AgentConnectionItem> SplitAgentConnectionText(const std::string& text) {
  std::vector<AgentConnectionItem> items;
  std::size_t begin = 0;
  while (begin < text.size()) {
    // With no further ";" find returns npos, so the last item ends at the text's end. Two ";" in a
    // row give an empty item, which is skipped below.
    const std::size_t end = std::min(text.find(';', begin), text.size());
    if (end > begin) {
      AgentConnectionItem item;
      item.begin = begin;
      item.end = end;
      // The first "=" may lie beyond this item's ";"; then the item has no value.
      const std::size_t equals = text.find('=', begin);
      item.hasValue = equals < end;
      std::size_t keyBegin = begin;
      std::size_t keyEnd = item.hasValue ? equals : end;
      Trim(text, keyBegin, keyEnd);
      item.key = text.substr(keyBegin, keyEnd - keyBegin);
      item.valueBegin = item.hasValue ? equals + 1 : end;
      item.valueEnd = end;
      // For "Timeout = 30 ;" the key trims to 0..7, "Timeout", and the value to 10..12, "30".
      Trim(text, item.valueBegin, item.valueEnd);
      item.value = text.substr(item.valueBegin, item.valueEnd - item.valueBegin);
      items.push_back(std::move(item));
    }
    begin = end + 1;
  }
  return items;
}

bool IsEndpointKey(const std::string& key) { return SameKey(key, "Endpoint"); }
bool IsTimeoutKey(const std::string& key) { return SameKey(key, "Timeout"); }
bool IsMaxReplyKey(const std::string& key) { return SameKey(key, "MaxReplyMB"); }

bool IsAgentEndpoint(const std::string& value) {
  return strncasecmp(value.c_str(), "http://", 7) == 0 || strncasecmp(value.c_str(), "https://", 8) == 0;
}

std::string MaskAgentConnectionText(const std::string& text) {
  std::vector<Span> spans;
  AgentPart agentPart;
  for (const AgentConnectionItem& item : SplitAgentConnectionText(text)) {
    if (IsEndpointKey(item.key) && !item.value.empty()) {
      const std::string shown = IsAgentEndpoint(item.value) ? MaskUrlUserInfo(item.value) : std::string(kSecretMask);
      if (shown != item.value) spans.push_back({item.valueBegin, item.valueEnd, shown});
    } else if (!IsEndpointKey(item.key) && !IsTimeoutKey(item.key) && !IsMaxReplyKey(item.key)) {
      // An item without "=" is masked whole and is also joined for the agent. Any value span found
      // there then overlaps it and merges into kSecretMask.
      if (!item.hasValue) spans.push_back({item.begin, item.end, kSecretMask});
      Append(agentPart, text, item);
    }
  }
  AddAgentSpans(agentPart, spans);
  return Applied(text, std::move(spans));
}
