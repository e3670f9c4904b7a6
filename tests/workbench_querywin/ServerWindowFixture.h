#pragma once
// A query window suite on a fresh database of the suite's server: PostgreSQL, or MariaDB when the
// suite is built with WORKBENCH_TEST_MARIADB.
#include "QueryWindowFixture.h"
#include "TestServer.h"

#include <string>

#if WORKBENCH_TEST_MARIADB
inline const testenv::TestServer kServer(testenv::ServerKind::Mariadb);
#else
inline const testenv::TestServer kServer(testenv::ServerKind::Postgres);
#endif

class ServerWindowFixture : public QueryWindowFixture {
 protected:
  // Skips the test without a server (fails it under CI); logs in with the server's user.
  void SetUp() override {
    QueryWindowFixture::SetUp();
    REQUIRE_SERVER(kServer);
    loginUser = kServer.User();
    loginPassword = kServer.Password();
    database = kServer.CreateDatabase("querywin");
    dsn = NewDataSource();
  }
  // A data source of its own on the test's database; `extra`: further settings.
  std::string NewDataSource(const std::string& extra = "") {
    static int sources = 0;
    const std::string name = "qw" + std::to_string(++sources);
    kServer.AddDsn(name, database, extra);
    return name;
  }
  std::string Sql(const std::string& sql) { return kServer.Sql(database, sql); }

  std::string database;
  std::string dsn;
};
