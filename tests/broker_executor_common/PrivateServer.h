#pragma once
// A database server of a test's own, started by one of the tools/*-test-server scripts, which the
// test may kill and start again without disturbing the suite's shared server.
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
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool Started() const { return !dir_.empty(); }
  const std::string& Dir() const { return dir_; }
  const std::string& Port() const { return port_; }
  // Sends `signal` to the server's main process and waits until it is gone; false if it stays.
  bool Kill(int signal) const;
  void StartAgain() const;

 private:
  std::string script_;
  std::string pidFile_;
  std::string dir_;
  std::string port_;
};

// Makes `job` the job that moves src's unmoved rows (id, name) into dst of `destination`, database "far_away",
// and marks each moved in the source: the job the kill tests run against a server of their own.
void MoveRowsToFarAway(ST_Job& job, int number, const QString& source, const std::string& destination);

}  // namespace executortest
