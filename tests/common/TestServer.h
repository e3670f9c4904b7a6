#pragma once
// One of the private database servers (PostgreSQL or MariaDB) behind a suite that is built once
// per server: the same test bodies reach either through this.
#include "TestServerSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace testenv {

enum class ServerKind { Postgres, Mariadb };

class TestServer {
 public:
  explicit TestServer(ServerKind kind) : kind_(kind) {}
  ServerKind Kind() const { return kind_; }
  bool IsMariadb() const { return kind_ == ServerKind::Mariadb; }
  // Whether its variables are set and it accepts a TCP connection.
  bool Available() const;
  std::string User() const;
  std::string Password() const;
  // A new empty database (utf8mb4 on MariaDB) named `prefix` plus a unique suffix.
  std::string CreateDatabase(const std::string& prefix) const;
  // A data source for `database` in the private odbc.ini; `extra`: further "Key=Value" lines.
  void AddDsn(const std::string& dsn, const std::string& database, const std::string& extra = "") const;
  // Runs SQL through the server's command line client; one line per row, no headings.
  std::string Sql(const std::string& database, const std::string& sql) const;
  // A statement that sleeps on the server for `seconds`.
  std::string SleepStatement(int seconds) const;
  // Ends every other session on `database` from a session of its own (an administrator's command).
  void EndOtherSessions(const std::string& database) const;

 private:
  ServerKind kind_;
};

}  // namespace testenv

// Skips the test when the server is not reachable; under CI the test fails instead.
#define REQUIRE_SERVER(server)                                                  \
  do {                                                                          \
    if (!(server).Available()) {                                                \
      if (testenv::serversRequired()) FAIL() << "test server not reachable";  \
      GTEST_SKIP() << "test server not reachable";                             \
    }                                                                           \
  } while (0)
