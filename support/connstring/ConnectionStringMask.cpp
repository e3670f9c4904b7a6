#include "ConnectionStringMask.h"

#include "ConnectionStringItems.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

const char* const kMask = kSecretMask;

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

// Just after "scheme:", or 0 when the text does not begin with one.
size_t SchemeEnd(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  size_t i = 1;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
                             text[i] == '.')) {
    ++i;
  }
  return i < text.size() && text[i] == ':' ? i + 1 : 0;
}

// Where the user-info would begin: after "scheme:" and the slashes (either way round) that
// follow it. A scheme without a slash after it is taken for a user name, as the transport takes
// it ("user:pass@host").
size_t AuthorityStart(const std::string& url) {
  size_t start = SchemeEnd(url);
  if (start > 0 && (start == url.size() || (url[start] != '/' && url[start] != '\\'))) start = 0;
  while (start < url.size() && (url[start] == '/' || url[start] == '\\')) ++start;
  return start;
}

// libcurl's URL reader, loaded at the first URL: linked, libcurl and its two dozen libraries
// would be loaded at the start of every program that masks a connection text, though few texts
// hold a URL. Null where libcurl cannot be loaded.
struct CurlUrlReader {
  decltype(&curl_url) make;
  decltype(&curl_url_set) set;
  decltype(&curl_url_cleanup) cleanup;
};

CurlUrlReader LoadCurlUrlReader() {
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  return {reinterpret_cast<decltype(&curl_url)>(::dlsym(library, "curl_url")),
          reinterpret_cast<decltype(&curl_url_set)>(::dlsym(library, "curl_url_set")),
          reinterpret_cast<decltype(&curl_url_cleanup)>(::dlsym(library, "curl_url_cleanup"))};
}

const CurlUrlReader* CurlUrl() {
  static const CurlUrlReader reader = LoadCurlUrlReader();
  return reader.make && reader.set && reader.cleanup ? &reader : nullptr;
}

// Whether libcurl reads the URL as the transports give it to it (the agent client lets it guess
// a missing scheme). Without libcurl no URL is read, so the wider mask applies.
bool TransportReads(const std::string& url) {
  const CurlUrlReader* curl = CurlUrl();
  if (!curl || url.find('\0') != std::string::npos) return false;
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl->make(), curl->cleanup);
  const unsigned flags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;
  return parsed && curl->set(parsed.get(), CURLUPART_URL, url.c_str(), flags) == CURLUE_OK;
}

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string MaskUrlUserInfo(const std::string& url) {
  const size_t start = AuthorityStart(url);
  const bool read = TransportReads(url);
  // In a URL the transport reads, the user-info ends before the query and fragment; in one it
  // cannot read, any "@" may close a user-info holding "/", "?" or "#".
  const size_t limit = read ? std::min(url.find_first_of("?#", start), url.size()) : url.size();
  const size_t at = limit > start ? url.rfind('@', limit - 1) : std::string::npos;
  if (at != std::string::npos && at >= start) return url.substr(0, start) + kMask + url.substr(at);
  // "user:pass" cut short (at a ";" of the text around it, say) leaves a port no parser takes.
  const size_t authorityEnd = std::min(url.find_first_of("/?#", start), url.size());
  const size_t colon = url.find(':', start);
  if (read || colon >= authorityEnd || AllDigits(url.substr(colon + 1, authorityEnd - colon - 1))) return url;
  return url.substr(0, start) + kMask + url.substr(authorityEnd);
}

bool LooksLikeUrl(const std::string& text) {
  const size_t schemeEnd = SchemeEnd(text);
  const bool slashAfterScheme = schemeEnd > 0 && schemeEnd < text.size() && (text[schemeEnd] == '/' || text[schemeEnd] == '\\');
  return slashAfterScheme || text.find("//") != std::string::npos || text.find("\\\\") != std::string::npos;
}

std::vector<MaskedItem> MaskedConnectionStringItems(const std::string& connectionString) {
  std::vector<MaskedItem> masked;
  for (const ConnectionStringItem& item : ParseConnectionStringItems(connectionString)) {
    if (IsPasswordKey(item.key)) {
      masked.push_back({item.rawBegin, item.rawEnd, kMask});
      continue;
    }
    const std::string inner = IsNestedItemsKey(item.key) ? MaskConnectionString(item.value)
                              : LooksLikeUrl(item.value) ? MaskUrlUserInfo(item.value)
                                                         : item.value;
    if (inner != item.value) masked.push_back({item.rawBegin, item.rawEnd, Enclosed(inner, item.enclosure)});
  }
  return masked;
}

std::string MaskConnectionString(const std::string& connectionString) {
  std::string masked;
  size_t copied = 0;
  for (const MaskedItem& item : MaskedConnectionStringItems(connectionString)) {
    masked += connectionString.substr(copied, item.rawBegin - copied) + item.replacement;
    copied = item.rawEnd;
  }
  return masked + connectionString.substr(copied);
}
