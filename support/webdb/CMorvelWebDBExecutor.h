#pragma once
// Client of the remote query agent. The connection text is a ";"-separated list of Key=Value
// items: "Endpoint" is the agent's http:// or https:// URL (required), "Timeout" the seconds one
// request may take (default 60), "MaxReplyMB" the largest reply taken, in MiB (default 64: a
// larger one fails its request); every other item is handed to the agent unchanged, which decides
// what it means (typically the database it should run the requests on). Error texts name the
// endpoint with its user-info masked.
//
// Protocol: SOAP 1.1 over HTTP POST, namespace urn:morvel-webdb, operations Connect
// (ConnectionText -> Session), Execute (Session, Request -> Result, optional Warning) and
// Disconnect (Session). The Result is the agent's reply, an XML document carried as text.
//
// One object serves one worker thread, one call at a time.
#include "CurlStop.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace soap {
struct Reply;
}

enum IResult : int {
  IResultConnected = 1,
  IResultBadConnectionText = 2,  // no usable Endpoint item
  IResultTransportError = 3,     // the HTTP exchange did not complete (detail: libcurl's code)
  IResultHttpError = 4,          // an HTTP status other than 200 without a SOAP fault (detail: status)
  IResultSoapFault = 5,          // the agent refused the request
  IResultBadReply = 6,           // the answer is not the SOAP reply expected
  IResultNotConnected = 7,       // SoapExecute before a successful Connect
};

class CMorvelWebDBExecutor {
 public:
  CMorvelWebDBExecutor();
  // Tells the agent to end the session; failures are ignored.
  virtual ~CMorvelWebDBExecutor();
  CMorvelWebDBExecutor(const CMorvelWebDBExecutor&) = delete;
  CMorvelWebDBExecutor& operator=(const CMorvelWebDBExecutor&) = delete;

  // 1 (IResultConnected) sets `connected`; any other result leaves it 0 and may be retried.
  IResult Connect(QString connectionText);
  // The agent's reply, or an empty text on failure. errorText receives the reason of a failure, or
  // a warning of the agent that came with a reply; it is emptied otherwise.
  QString SoapExecute(QString request, QString& errorText);
  // The last failure: IResult × 1000 + detail (libcurl code or HTTP status, else 0); 0 when none.
  std::uint32_t GetLastError() const { return lastError; }
  // Requests in flight end within a second once `stop` says so (a transport error, code 42), and
  // none is sent after, not even the Disconnect.
  void SetStop(CurlStop stop) { this->stop = std::move(stop); }
  QString GetLastErrorText() const { return lastErrorText; }

  int connected = 0;

 private:
  struct Exchange;
  // The reply of a completed call; empty after a failure, which Fail() has recorded.
  std::optional<soap::Reply> Call(const char* operation, const QByteArray& envelope, long timeoutSeconds);
  bool Post(const char* operation, const QByteArray& envelope, Exchange& exchange, long timeoutSeconds);
  void Fail(IResult result, long detail, const QString& text);

  struct Curl;
  std::unique_ptr<Curl> curl;
  QString endpoint;
  long timeoutSeconds = 60;
  long maxReplyMB = 64;
  QString session;
  std::uint32_t lastError = 0;
  QString lastErrorText;
  CurlStop stop;
};
