#pragma once
// Hides passwords in ODBC/ADO connection strings before they reach a log line, an error text or
// a window: exactly the values the connection sends as a password (see ConnectionStringItems.h),
// braced or quoted values whole, and those inside Extended Properties, become "****"; so does the
// user-info of a URL in any value (MaskUrlUserInfo).
#include <string>
#include <vector>

std::string MaskConnectionString(const std::string& connectionString);

// The values MaskConnectionString replaces: where each stands as written and what takes its place.
struct MaskedItem {
  size_t rawBegin = 0;
  size_t rawEnd = 0;
  std::string replacement;
};
std::vector<MaskedItem> MaskedConnectionStringItems(const std::string& connectionString);

// A URL's user-info ("user:password@") becomes "****@": everything from after "scheme:" and its
// slashes (or from the start, where the transport would take the scheme for a user name) to the
// last "@" before the query, whatever "/", ";" or "\" it holds. Where libcurl cannot read the URL
// at all, the last "@" of the whole text closes it, and a "user:pass" cut short (no "@", a port
// that is no number) is masked up to the path.
std::string MaskUrlUserInfo(const std::string& url);

// Whether a value is taken for a URL: "scheme:" with a slash or backslash after it, or two
// slashes or backslashes anywhere.
bool LooksLikeUrl(const std::string& text);

inline constexpr const char* kSecretMask = "****";
