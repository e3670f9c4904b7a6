#pragma once
// The private PostgreSQL server that tools/pg-test-server starts for a test run. Its address comes
// from SABREL_PG_HOST, SABREL_PG_PORT, SABREL_PG_USER and SABREL_PG_PASSWORD.
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testenv {

struct PgServer {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
};

// The server when its variables are set and it accepts a TCP connection.
std::optional<PgServer> pgServer();
// Creates a new empty database named `prefix` plus a unique suffix and returns its name.
std::string createPgDatabase(const std::string& prefix);
// Runs SQL through psql on `database`; returns psql's output (tuples only, unaligned).
std::string pgPsql(const std::string& database, const std::string& sql);
// A DSN-less connection string for `database` on the test server.
std::string pgConnectionString(const std::string& database, const std::string& extra = "");
// Whether a missing server fails the test (CI set) rather than skipping it.
bool pgRequired();

}  // namespace testenv

// Skips the test when no server is reachable; under CI the test fails instead.
#define REQUIRE_PG()                                                              \
  do {                                                                            \
    if (!testenv::pgServer()) {                                                   \
      if (testenv::pgRequired()) FAIL() << "PostgreSQL test server not reachable"; \
      GTEST_SKIP() << "PostgreSQL test server not reachable";                    \
    }                                                                             \
  } while (0)
