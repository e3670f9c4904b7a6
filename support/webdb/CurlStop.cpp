/*
 * Hooks a stop check into a libcurl easy handle's progress callback; a nonzero answer aborts the
 * transfer, so the CurlStop must outlive it.
 */
#include "CurlStop.h"

#include <curl/curl.h>

namespace {

int askStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const CurlStop*>(stop)->Requested() ? 1 : 0;
}

}  // namespace

void CurlStop::Watch(void* handle) const {
  if (!requested) return;
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, askStop);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}
