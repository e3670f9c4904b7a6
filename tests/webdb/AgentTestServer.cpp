#include "AgentTestServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

AgentTestServer::AgentTestServer() {
  int output[2];
  if (pipe(output) != 0) return;
  pid = fork();
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    execl(MORVEL_PYTHON3, MORVEL_PYTHON3, MORVEL_TEST_AGENT, "--port", "0", "--test-hooks", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  if (pid < 0) {
    close(output[0]);
    return;
  }
  // The agent's first line tells its port once it listens.
  FILE* stream = fdopen(output[0], "r");
  char line[64] = {};
  if (stream && std::fgets(line, sizeof line, stream) && std::strncmp(line, "PORT ", 5) == 0) port = std::atoi(line + 5);
  if (stream) std::fclose(stream);
  if (port <= 0) Stop();
}

AgentTestServer::~AgentTestServer() { Stop(); }

void AgentTestServer::Stop() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

QString AgentTestServer::Endpoint() const { return QStringLiteral("http://127.0.0.1:%1/morvel-webdb").arg(port); }

QString AgentTestServer::ConnectionText(const QString& sqliteFile, const QString& extra) const {
  QString text = QStringLiteral("Endpoint=%1;Database=%2").arg(Endpoint(), sqliteFile);
  return extra.isEmpty() ? text : text + QLatin1Char(';') + extra;
}
