/*
 * Posts a form-encoded body to a web host with libcurl: the URL is parsed, an easy handle is
 * configured and performed once, and the result carries either ok or the failing step with its
 * code and message. Only a 2xx status sets ok, and any answered status keeps the reply's start, up
 * to kReplyKept bytes.
 */
#include "WebHostPost.h"

#include "ConnectionStringMask.h"
#include "CurlStop.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

constexpr long kConnectTimeoutSeconds = 10;
// The log shows the start of the reply; a larger reply is read but not kept.
constexpr qsizetype kReplyKept = 4096;

// Appends only what still fits under kReplyKept but returns the whole chunk size, since a smaller
// return makes libcurl abort the transfer.
size_t keepReplyStart(char* data, size_t size, size_t count, void* kept) {
  auto* reply = static_cast<QByteArray*>(kept);
  const qsizetype room = kReplyKept - reply->size();
  if (room > 0) reply->append(data, std::min<qsizetype>(room, static_cast<qsizetype>(size * count)));
  return size * count;
}

// Overloads let one deleter type free each libcurl handle kind, so every early return releases
// what was made.
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

WebHostPostResult failed(const char* step, long code, const QString& message) {
  WebHostPostResult result;
  result.failure = QString::fromLatin1(step);
  result.errorCode = code;
  result.errorMessage = message;
  return result;
}

}  // namespace

WebHostPostResult PostToWebHost(const QString& url, const QByteArray& body, const CurlStop& stop, long timeoutSeconds) {
  // call_once runs libcurl's process-wide setup once, even when several threads post at the same
  // time.
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURLU, CurlDeleter> parsed(curl_url());
  const QByteArray urlBytes = url.toUtf8();
  // A failed curl_url() allocation is reported through the same path as a URL that does not parse.
  const CURLUcode parseCode = parsed ? curl_url_set(parsed.get(), CURLUPART_URL, urlBytes.constData(), 0) : CURLUE_OUT_OF_MEMORY;
  if (parseCode != CURLUE_OK) return failed("Url Crack error", parseCode, QString::fromUtf8(curl_url_strerror(parseCode)));

  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return failed("InternetOpen Error", CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
  std::unique_ptr<curl_slist, CurlDeleter> headers(
      curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
  QByteArray reply;
  char message[CURL_ERROR_SIZE] = {};
  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_CURLU, parsed.get());
  // PATH_AS_IS keeps "../" and "./" segments instead of letting libcurl resolve them;
  // PROTOCOLS_STR limits the transfer to http and https.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Broker_Morvel");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl does not copy POSTFIELDS, so `body` must stay alive through curl_easy_perform; the
  // explicit size also allows an empty body.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepReplyStart);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  stop.Watch(curl);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_ABORTED_BY_CALLBACK) return failed("HttpSendRequest Error", code, QString::fromUtf8(kStoppedText));
  if (code != CURLE_OK) {
    // libcurl's detailed error buffer is preferred; when it stays empty, the code's generic text
    // is used.
    return failed("HttpSendRequest Error", code, QString::fromUtf8(message[0] ? message : curl_easy_strerror(code)));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  WebHostPostResult result;
  result.replyText = QString::fromUtf8(reply);
  // Only a 2xx status says the host took the row; a redirect is not followed for a POST.
  if (status < 200 || status > 299) {
    result.failure = QStringLiteral("HttpStatus Error");
    result.errorCode = status;
    result.errorMessage = QStringLiteral("the host answered HTTP %1").arg(status);
    return result;
  }
  result.ok = true;
  return result;
}

QString WebHostUrlForLog(const QString& url) { return QString::fromStdString(MaskUrlUserInfo(url.toStdString())); }
