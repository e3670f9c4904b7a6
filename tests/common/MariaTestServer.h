#pragma once
// The private MariaDB server that tools/maria-test-server starts for a test run. Its address comes
// from SABREL_MARIA_HOST, SABREL_MARIA_PORT, SABREL_MARIA_USER and SABREL_MARIA_PASSWORD.
#include "TestServerSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testenv {

struct MariaServer {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
};

// The server when its variables are set and it accepts a TCP connection.
std::optional<MariaServer> mariaServer();
// Creates a new empty utf8mb4 database named `prefix` plus a unique suffix and returns its name.
std::string createMariaDatabase(const std::string& prefix);
// Runs SQL through the command line client on `database`; returns its output (tab separated,
// no column names).
std::string mariaSql(const std::string& database, const std::string& sql);
// A DSN-less connection string for `database` on the test server.
std::string mariaConnectionString(const std::string& database, const std::string& extra = "");

}  // namespace testenv

// Skips the test when no server is reachable; under CI the test fails instead.
#define REQUIRE_MARIA()                                                               \
  do {                                                                                \
    if (!testenv::mariaServer()) {                                                    \
      if (testenv::serversRequired()) FAIL() << "MariaDB test server not reachable"; \
      GTEST_SKIP() << "MariaDB test server not reachable";                           \
    }                                                                                 \
  } while (0)
