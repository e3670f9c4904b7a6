// The masks of URLs and of the agent client's connection text, held against libcurl's own
// reading: whatever user-info libcurl would send, the masked text gives it no password left.
#include "AgentConnectionText.h"
#include "ConnectionStringMask.h"

#include "FuzzCheck.h"
#include "FuzzInput.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// The password libcurl reads in `url` with `flags`; nullopt when it reads none.
std::optional<std::string> PasswordAsRead(const std::string& url, unsigned flags) {
  if (url.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) return std::nullopt;
  char* password = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_PASSWORD, &password, 0) != CURLUE_OK || !password) return std::nullopt;
  std::string text(password);
  curl_free(password);
  return text;
}

// Nothing of a password but the mask and the slashes before it.
bool OnlyMask(const std::string& password) { return password.find_first_not_of("*/\\") == std::string::npos; }

void CheckUrl(const std::string& masked) {
  for (unsigned flags : {0u, unsigned(CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME)}) {
    const std::optional<std::string> password = PasswordAsRead(masked, flags);
    FuzzCheck(!password || OnlyMask(*password), "a masked URL still carries a password");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string url = input.Field();
  const std::string connectionText = input.Rest();
  CheckUrl(MaskUrlUserInfo(url));
  for (const AgentConnectionItem& item : SplitAgentConnectionText(MaskAgentConnectionText(connectionText))) {
    if (IsEndpointKey(item.key)) CheckUrl(item.value);
  }
  return 0;
}
