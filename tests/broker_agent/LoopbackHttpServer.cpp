/*
 * Runs a one-thread HTTP responder on a loopback port that the kernel picks. The constructor binds
 * and listens, then starts a thread that accepts one connection at a time, reads the request until
 * its headers and Content-Length body are in, records it under the mutex and sends the scripted
 * reply. The destructor shuts the listener down so the blocked accept fails and the thread ends
 * before the descriptor is closed. Requests() copies the recorded list under the same mutex, so a
 * test can read it while the thread still serves.
 */
#include "LoopbackHttpServer.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname then reports back
// through port. On a failed bind or lookup the socket is closed, -1 is returned and port keeps its
// old value.
int BoundSocket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::vector<int> statuses) : statuses(std::move(statuses)) {
  listener = BoundSocket(port);
  ::listen(listener, 8);
  thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  ::shutdown(listener, SHUT_RDWR);
  // The shutdown makes the pending accept return an error, which ends Serve; joining before close
  // keeps the descriptor open for as long as the thread can use it.
  thread.join();
  ::close(listener);
}

QString LoopbackHttpServer::Url(const QString& pathAndQuery) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex);
  return requests;
}

QString LoopbackHttpServer::RefusingUrl() {
  int port = 0;
  ::close(BoundSocket(port));
  return QStringLiteral("http://127.0.0.1:%1/hook").arg(port);
}

void LoopbackHttpServer::Serve() {
  for (;;) {
    // Requests are answered strictly one after another, in arrival order.
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) return;
    Answer(connection);
    ::close(connection);
  }
}

void LoopbackHttpServer::Answer(int connection) {
  QByteArray received;
  char buffer[4096];
  qsizetype headerEnd = -1;
  qsizetype wanted = -1;
  // wanted stays -1 until the blank line after the headers is seen, then becomes header length + 4
  // + Content-Length; e.g. headers ending at 100 with "Content-Length: 20" give 124. A closed or
  // failed recv also ends the loop.
  while (wanted < 0 || received.size() < wanted) {
    const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
    if (count <= 0) break;
    received.append(buffer, count);
    if (headerEnd < 0 && (headerEnd = received.indexOf("\r\n\r\n")) >= 0) {
      wanted = headerEnd + 4;
      for (const QByteArray& line : received.left(headerEnd).split('\n')) {
        // mid(15) skips the 15 characters of "content-length:", whatever their case on the wire.
        if (line.toLower().startsWith("content-length:")) wanted += line.mid(15).trimmed().toLongLong();
      }
    }
  }
  Request request;
  const QList<QByteArray> lines = received.left(headerEnd).split('\n');
  request.requestLine = lines.value(0).trimmed();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Names are trimmed and lower-cased; a repeated header keeps its last value.
    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
  }
  request.body = received.mid(headerEnd + 4);
  int status;
  std::size_t number;
  {
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(request);
    number = requests.size();
    // number is 1-based, and the min clamps it so the last status repeats: with statuses {500,
    // 200}, the third request takes index min(3, 2) - 1 = 1, i.e. 200.
    status = statuses[std::min(number, statuses.size()) - 1];
  }
  const QByteArray body = "ok " + QByteArray::number(static_cast<qulonglong>(number));
  // A redirect points back at this server, so a client that followed it would be seen here.
  const QByteArray location = status >= 300 && status < 400 ? "Location: /redirected\r\n" : "";
  // HTTP/1.0 with Connection: close matches Serve closing each socket after one reply;
  // MSG_NOSIGNAL keeps a client that already hung up from raising SIGPIPE.
  const QByteArray reply = "HTTP/1.0 " + QByteArray::number(status) + " Scripted\r\n" + location +
                           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                           body;
  ::send(connection, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
}
