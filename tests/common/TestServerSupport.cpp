/*
 * Low-level helpers for the test servers: reading the environment, probing a TCP port, and running
 * a shell command with its stdout and stderr returned together.
 */
#include "TestServerSupport.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testenv {

std::string envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

bool acceptsTcp(const std::string& host, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // The host is read only as a dotted IPv4 address; no name lookup is done.
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the word, adds a backslash-escaped quote and reopens the word: it's
  // becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string commandOutput(const std::string& command) {
  std::string output;
  // stderr is merged in so that callers see a client's error text. If popen fails, the result is
  // an empty string.
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

bool serversRequired() { return std::getenv("CI") != nullptr; }

}  // namespace testenv
