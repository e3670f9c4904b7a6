/*
 * Talks SOAP over HTTP to an agent through one libcurl handle. Connect parses the connection text,
 * keeps the endpoint, timeout and reply limit, sends the agent's items in a Connect request and
 * keeps the Session it answers. SoapExecute sends requests under that session and refuses until a
 * Connect has succeeded; the destructor ends the session with Disconnect. Every exchange goes
 * through Call, which posts through Post and parses the reply. Every failure goes through Fail,
 * which records a code and a text.
 */
#include "CMorvelWebDBExecutor.h"

#include "AgentConnectionText.h"
#include "ConnectionStringMask.h"
#include "SoapEnvelope.h"

#include <curl/curl.h>

#include <QRegularExpression>
#include <QStringList>

#include <limits>

#include <mutex>

namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kDisconnectTimeoutSeconds = 2;
constexpr long kDefaultTimeoutSeconds = 60;
constexpr long kDefaultMaxReplyMB = 64;

// A reply kept up to a limit: an agent that never stops answering must not take all the memory.
struct ReplyBody {
  QByteArray bytes;
  qsizetype limit = 0;
  bool overLimit = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<ReplyBody*>(target);
  const qsizetype bytes = static_cast<qsizetype>(size * count);
  // A chunk is accepted only if it fits in the room left; a chunk that would pass the limit is
  // refused whole. With MaxReplyMB=64 the limit is 64 << 20 = 67108864 bytes.
  if (bytes > body->limit - body->bytes.size()) {
    body->overLimit = true;
    return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
  }
  body->bytes.append(data, bytes);
  return size * count;
}

// A positive whole number of an item, else `fallback`.
long positiveNumber(const QString& value, long fallback) {
  bool ok = false;
  const long number = value.toLong(&ok);
  // Zero, negatives and text that is not a whole number give the fallback, so Timeout=0 means 60
  // seconds.
  return ok && number > 0 ? number : fallback;
}

// The largest limit whose bytes a size can hold.
constexpr long long kLargestMaxReplyMB = std::numeric_limits<qsizetype>::max() >> 20;

// A limit written as a whole number too large to keep: taken for the default, it would hide the
// operator's mistake; taken as it is, it would overflow.
bool IsTooLargeReplyLimit(const QString& value) {
  bool ok = false;
  const long long number = value.toLongLong(&ok);
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  // Only a text of bare digits counts, so "-5" or "10MB" fall back to the default instead. A digit
  // string too long for long long fails to convert and is refused too.
  return digits.match(value).hasMatch() && (!ok || number > kLargestMaxReplyMB);
}

struct ConnectionText {
  QString refusal;  // why the text cannot be used; empty when it can
  QString endpoint;
  long timeoutSeconds = kDefaultTimeoutSeconds;
  long maxReplyMB = kDefaultMaxReplyMB;
  QString forAgent;  // the items the agent interprets
};

ConnectionText parseConnectionText(const QString& text) {
  ConnectionText parsed;
  QStringList agentItems;
  const std::string bytes = text.toStdString();
  // A later Endpoint, Timeout or MaxReplyMB overrides an earlier one.
  for (const AgentConnectionItem& item : SplitAgentConnectionText(bytes)) {
    const QString value = QString::fromStdString(item.value);
    if (IsEndpointKey(item.key)) {
      parsed.endpoint = value;
    } else if (IsTimeoutKey(item.key)) {
      parsed.timeoutSeconds = positiveNumber(value, kDefaultTimeoutSeconds);
    } else if (IsMaxReplyKey(item.key)) {
      parsed.maxReplyMB = positiveNumber(value, kDefaultMaxReplyMB);
      // positiveNumber would turn an oversized number into the default; the refusal makes Connect
      // fail instead.
      if (IsTooLargeReplyLimit(value)) {
        parsed.refusal = QStringLiteral("MaxReplyMB=%1 is larger than the largest limit, %2 MB").arg(value).arg(kLargestMaxReplyMB);
      }
    } else {
      // The agent's items pass as written, untrimmed, including those without "=".
      agentItems << QString::fromStdString(bytes.substr(item.begin, item.end - item.begin));
    }
  }
  parsed.forAgent = agentItems.join(QLatin1Char(';'));
  return parsed;
}

}  // namespace

struct CMorvelWebDBExecutor::Curl {
  CURL* handle = nullptr;
  Curl() {
    static std::once_flag globalInit;
    // curl_global_init runs once per process, before the first handle of any executor.
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle = curl_easy_init();
  }
  ~Curl() { curl_easy_cleanup(handle); }
};

struct CMorvelWebDBExecutor::Exchange {
  long status = 0;
  ReplyBody body;
};

CMorvelWebDBExecutor::CMorvelWebDBExecutor() : curl(std::make_unique<Curl>()) {}

CMorvelWebDBExecutor::~CMorvelWebDBExecutor() {
  // No Disconnect is sent without a live session or once a stop was requested. The short timeout
  // keeps destruction from waiting the full request timeout.
  if (connected != 1 || stop.Requested()) return;
  Call("Disconnect", soap::BuildRequest("Disconnect", {{"Session", session}}), kDisconnectTimeoutSeconds);
}

void CMorvelWebDBExecutor::Fail(IResult result, long detail, const QString& text) {
  // Packs result and detail: libcurl code 28 gives result × 1000 + 28. Connect recovers the result
  // as lastError / 1000, which holds while the detail stays below 1000.
  lastError = static_cast<std::uint32_t>(result) * 1000u + static_cast<std::uint32_t>(detail);
  lastErrorText = text;
}

bool CMorvelWebDBExecutor::Post(const char* operation, const QByteArray& envelope, Exchange& exchange,
                                long timeout) {
  CURL* handle = curl->handle;
  if (!handle) {
    Fail(IResultTransportError, CURLE_FAILED_INIT, QStringLiteral("libcurl could not be initialised"));
    return false;
  }
  QByteArray url = endpoint.toUtf8();
  QByteArray action = QByteArray("SOAPAction: \"") + soap::kNamespace + "#" + operation + "\"";
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
  headers = curl_slist_append(headers, action.constData());
  char message[CURL_ERROR_SIZE] = {};
  // Reset clears the previous exchange's options, so every option, the stack-held error buffer
  // included, is set again.
  curl_easy_reset(handle);
  curl_easy_setopt(handle, CURLOPT_URL, url.constData());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // NOSIGNAL keeps libcurl from using signals for timeouts, as a multi-threaded process needs.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeout);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, envelope.constData());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
  // Set each call because the exchange is new; the shift turns megabytes into bytes.
  exchange.body.limit = static_cast<qsizetype>(maxReplyMB) << 20;
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange.body);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
  stop.Watch(handle);
  CURLcode code = curl_easy_perform(handle);
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    // An over-limit reply is named first, since the refused write also surfaces as a libcurl
    // error. A callback abort reads as kStoppedText; otherwise libcurl's detailed message wins
    // over the code's generic text.
    const QString reason =
        exchange.body.overLimit         ? QStringLiteral("the reply is larger than the limit of %1 MB (MaxReplyMB)").arg(maxReplyMB)
        : code == CURLE_ABORTED_BY_CALLBACK ? QString::fromUtf8(kStoppedText)
                                            : QString::fromUtf8(message[0] ? message : curl_easy_strerror(code));
    const QString shownEndpoint = QString::fromStdString(MaskUrlUserInfo(endpoint.toStdString()));
    Fail(IResultTransportError, code, QStringLiteral("%1: %2").arg(shownEndpoint, reason));
    return false;
  }
  // Any HTTP status counts as success here; Call judges the status and body.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &exchange.status);
  return true;
}

std::optional<soap::Reply> CMorvelWebDBExecutor::Call(const char* operation, const QByteArray& envelope,
                                                      long timeout) {
  Exchange exchange;
  if (!Post(operation, envelope, exchange, timeout)) return std::nullopt;
  std::optional<soap::Reply> reply = soap::ParseReply(exchange.body.bytes, operation);
  if (!reply) {
    // An unreadable body with status 200 is a bad reply. With another status it is an HTTP error
    // with that status as detail: 502 gives result × 1000 + 502. A parsable SOAP fault is reported
    // as a fault whatever the status.
    IResult result = exchange.status == 200 ? IResultBadReply : IResultHttpError;
    Fail(result, result == IResultHttpError ? exchange.status : 0,
         QStringLiteral("Unexpected answer to %1 (HTTP %2)").arg(QLatin1String(operation)).arg(exchange.status));
    return std::nullopt;
  }
  if (reply->fault) {
    Fail(IResultSoapFault, 0, reply->faultString);
    return std::nullopt;
  }
  return reply;
}

IResult CMorvelWebDBExecutor::Connect(QString connectionText) {
  // Cleared first, so a failed reconnect leaves SoapExecute refusing instead of using the old
  // session.
  connected = 0;
  ConnectionText parsed = parseConnectionText(connectionText);
  if (!parsed.refusal.isEmpty()) {
    Fail(IResultBadConnectionText, 0, parsed.refusal);
    return IResultBadConnectionText;
  }
  if (!IsAgentEndpoint(parsed.endpoint.toStdString())) {
    Fail(IResultBadConnectionText, 0, QStringLiteral("The connection text has no Endpoint=http(s)://... item"));
    return IResultBadConnectionText;
  }
  // Stored before the call because Post reads the endpoint and limit from these members.
  endpoint = parsed.endpoint;
  timeoutSeconds = parsed.timeoutSeconds;
  maxReplyMB = parsed.maxReplyMB;
  std::optional<soap::Reply> reply =
      Call("Connect", soap::BuildRequest("Connect", {{"ConnectionText", parsed.forAgent}}), timeoutSeconds);
  if (!reply) return static_cast<IResult>(lastError / 1000);
  session = reply->values[QStringLiteral("Session")];
  if (session.isEmpty()) {
    Fail(IResultBadReply, 0, QStringLiteral("The agent's Connect answer holds no Session"));
    return IResultBadReply;
  }
  connected = 1;
  return IResultConnected;
}

QString CMorvelWebDBExecutor::SoapExecute(QString request, QString& errorText) {
  errorText.clear();
  if (connected != 1) {
    Fail(IResultNotConnected, 0, QStringLiteral("Not connected to the agent"));
    errorText = lastErrorText;
    return QString();
  }
  std::optional<soap::Reply> reply =
      Call("Execute", soap::BuildRequest("Execute", {{"Session", session}, {"Request", request}}), timeoutSeconds);
  // A missing Result counts as a failure, so an empty string is never returned as a result.
  if (reply && reply->values[QStringLiteral("Result")].isEmpty()) {
    Fail(IResultBadReply, 0, QStringLiteral("The agent's Execute answer holds no Result"));
    reply.reset();
  }
  if (!reply) {
    errorText = lastErrorText;
    return QString();
  }
  // On success errorText carries the agent's Warning, possibly empty.
  errorText = reply->values[QStringLiteral("Warning")];
  return reply->values[QStringLiteral("Result")];
}
