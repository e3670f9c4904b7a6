#pragma once
// A database server of a test's own, started by one of the tools/*-test-server scripts, which the
// test may pause, kill and start again without disturbing the suite's shared server.
#include "JobRecords.h"

#include <string>
#include <vector>

namespace executortest {

class PrivateServer {
 public:
  // `script` is the server script, `variablePrefix` the start of the variables it prints
  // ("SABREL_PG"), `pidFile` the server's process id file inside its folder.
  PrivateServer(std::string script, const std::string& variablePrefix, std::string pidFile,
                const std::vector<std::string>& startOptions = {});
  virtual ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool Started() const { return !dir_.empty(); }
  const std::string& Dir() const { return dir_; }
  const std::string& Port() const { return port_; }
  // The connection text of its test database as a job step carries it.
  virtual std::string ConnectionString() const = 0;
  // Runs SQL in its test database with the server's own client; what the client printed.
  virtual std::string Sql(const std::string& sql) const = 0;
  // Sends `signal` to the server's main process and waits until it is gone; false if it stays.
  bool Kill(int signal) const;
  // Stops the server and every process of it (SIGSTOP), as a server that hangs: its clients'
  // calls wait. False when a process did not stop.
  bool Pause() const;
  void Resume() const;
  void StartAgain() const;

 private:
  // The main process and every process it started.
  std::vector<int> Processes() const;

  std::string script_;
  std::string pidFile_;
  std::string dir_;
  std::string port_;
};

// A MariaDB server that writes its log at every commit, so a kill loses no commit.
class PrivateMariaServer : public PrivateServer {
 public:
  PrivateMariaServer();
  std::string ConnectionString() const override;
  // Rows one a line, columns separated by tabs.
  std::string Sql(const std::string& sql) const override;
};

class PrivatePgServer : public PrivateServer {
 public:
  PrivatePgServer();
  std::string ConnectionString() const override;
  // Rows one a line, columns separated by "|".
  std::string Sql(const std::string& sql) const override;
};

// Makes `job` the job that moves src's unmoved rows (id, name) into dst of `destination`, database "far_away",
// and marks each moved in the source: the job the kill tests run against a server of their own.
void MoveRowsToFarAway(ST_Job& job, int number, const QString& source, const std::string& destination);

}  // namespace executortest
