#pragma once
// One post of a row to a web host: "POST" over HTTP/1.0 with the user agent "Broker_Morvel" and
// the body as application/x-www-form-urlencoded, the URL's path and query sent as written.
// https certificates are verified; redirects are not followed. Only a 2xx status is a post
// the host took; any other status fails it.
#include "CurlStop.h"

#include <QByteArray>
#include <QString>

struct WebHostPostResult {
  bool ok = false;
  QString failure;       // the step that failed: "Url Crack error", "HttpSendRequest Error", ...
  long errorCode = 0;    // libcurl's code for that step, or the HTTP status
  QString errorMessage;  // its text
  QString replyText;     // the start of the reply's body
};

// Waits at most `timeoutSeconds` for the whole exchange, and ends it within a second once `stop`
// says so.
WebHostPostResult PostToWebHost(const QString& url, const QByteArray& body, const CurlStop& stop = {},
                                long timeoutSeconds = 60);

// The URL as a log line may show it: its user-info (name and password) is masked.
QString WebHostUrlForLog(const QString& url);
