#pragma once
// The one reading of "key=value;..." connection strings, shared by the connection that sends
// them and by the mask that hides their passwords, so that both always agree on what a value is.
// Keys are trimmed of white space (line breaks included); a value may be braced ({...}, "}}" is
// a brace) or quoted ("..." or '...', the quote doubled inside); plain values are trimmed.
#include <string>
#include <vector>

struct ConnectionStringItem {
  std::string key;
  std::string value;
  // The value as written: from just after "=" to the end of its text (closing brace or quote
  // included).
  size_t rawBegin = 0;
  size_t rawEnd = 0;
  char enclosure = 0;  // '{', '"', '\'' or 0 for a plain value
};

std::vector<ConnectionStringItem> ParseConnectionStringItems(const std::string& text);

// PWD and Password, any case: the keys whose value the driver gets as the password.
bool IsPasswordKey(const std::string& key);
// Extended Properties, any case: its value is itself a connection string whose items are sent.
bool IsNestedItemsKey(const std::string& key);
