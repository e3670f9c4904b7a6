#pragma once
// A small HTTP server on 127.0.0.1 for the web-host tests: it answers each request with the next
// status of its script (the last one repeats), body "ok <n>" (a 3xx with a Location on this
// server), and keeps every request as it arrived on the wire.
#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Request {
    QByteArray requestLine;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };

  explicit LoopbackHttpServer(std::vector<int> statuses);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  QString Url(const QString& pathAndQuery) const;
  std::vector<Request> Requests() const;

  // A loopback URL on which nothing listens.
  static QString RefusingUrl();

 private:
  void Serve();
  void Answer(int connection);

  std::vector<int> statuses;
  int listener = -1;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<Request> requests;
  std::thread thread;
};
