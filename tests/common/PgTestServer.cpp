#include "PgTestServer.h"

#include "OdbcTestEnv.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testenv {
namespace {

std::string env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

bool acceptsTcp(const std::string& host, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

bool pgRequired() { return std::getenv("CI") != nullptr; }

std::optional<PgServer> pgServer() {
  PgServer server{env("SABREL_PG_HOST", "127.0.0.1"), std::atoi(env("SABREL_PG_PORT", "0").c_str()),
                  env("SABREL_PG_USER", "sabrel"), env("SABREL_PG_PASSWORD", "sabrel")};
  if (server.port <= 0 || !acceptsTcp(server.host, server.port)) return std::nullopt;
  return server;
}

std::string pgPsql(const std::string& database, const std::string& sql) {
  auto server = pgServer();
  if (!server) return {};
  std::string command = "PGPASSWORD=" + shellQuote(server->password) + " psql -X -q -A -t -v ON_ERROR_STOP=1 -h " +
                        server->host + " -p " + std::to_string(server->port) + " -U " +
                        shellQuote(server->user) + " -d " + shellQuote(database) + " -c " +
                        shellQuote(sql) + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

std::string createPgDatabase(const std::string& prefix) {
  static std::atomic<int> counter{0};
  std::string name = prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  pgPsql("postgres", "CREATE DATABASE " + name);
  return name;
}

std::string pgConnectionString(const std::string& database, const std::string& extra) {
  installOdbcIni();
  auto server = pgServer();
  std::string text = std::string("DRIVER={") + kPgDriver + "};Servername=" +
                     (server ? server->host : "127.0.0.1") + ";Port=" +
                     std::to_string(server ? server->port : 5432) + ";Database=" + database +
                     ";UID=" + (server ? server->user : "sabrel") + ";PWD=" +
                     (server ? server->password : "sabrel") + ";";
  return text + extra;
}

}  // namespace testenv
