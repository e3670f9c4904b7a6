#pragma once
// The agent client's one reading of its connection text, shared by the client and by the mask
// that hides its secrets, so that both always agree on what an item is: items are split at every
// ";" (braces and quotes mean nothing here) and empty ones skipped; an item's key is the text
// before its first "=" and its value the rest, both trimmed of white space.
#include <cstddef>
#include <string>
#include <vector>

struct AgentConnectionItem {
  std::string key;
  std::string value;
  bool hasValue = false;  // the item holds an "="
  // The item and its trimmed value as written.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

std::vector<AgentConnectionItem> SplitAgentConnectionText(const std::string& text);

// Endpoint, Timeout and MaxReplyMB, any case: the items the client reads; the agent gets the rest.
bool IsEndpointKey(const std::string& key);
bool IsTimeoutKey(const std::string& key);
bool IsMaxReplyKey(const std::string& key);
// An endpoint the client takes: an http:// or https:// URL.
bool IsAgentEndpoint(const std::string& value);

// The connection text as a log line or an error text may show it. The endpoint's user-info is
// masked (the whole endpoint when the client would not take it); an item without "=" (a piece
// of a value cut at a ";") is masked whole; and the items the agent gets are masked as a
// connection string, the way the agent reads them joined.
std::string MaskAgentConnectionText(const std::string& text);
