#pragma once
// Runs tools/morvel-test-agent (with its test hooks) on a free port of 127.0.0.1 for the lifetime
// of the object. The agent runs each request as SQL on the SQLite file named by "Database=".
#include <QString>

#include <sys/types.h>

class AgentTestServer {
 public:
  AgentTestServer();
  ~AgentTestServer();
  AgentTestServer(const AgentTestServer&) = delete;
  AgentTestServer& operator=(const AgentTestServer&) = delete;

  bool Running() const { return port > 0; }
  int Port() const { return port; }
  QString Endpoint() const;
  // "Endpoint=...;Database=<sqliteFile>" plus `extra` items.
  QString ConnectionText(const QString& sqliteFile, const QString& extra = QString()) const;
  // Ends the agent now, as a server that goes away.
  void Stop();

 private:
  pid_t pid = -1;
  int port = 0;
};
