/*
 * Dispatches each TestServer call to the MariaDB or PostgreSQL helpers, chosen by the kind fixed
 * at construction, so one test body drives either server. User and Password dereference the
 * optional server, so Available must have returned true first; REQUIRE_SERVER checks this.
 */
#include "TestServer.h"

#include "MariaTestServer.h"
#include "OdbcTestEnv.h"
#include "PgTestServer.h"

#include <sstream>

namespace testenv {

bool TestServer::Available() const {
  return IsMariadb() ? mariaServer().has_value() : pgServer().has_value();
}

std::string TestServer::User() const { return IsMariadb() ? mariaServer()->user : pgServer()->user; }

std::string TestServer::Password() const {
  return IsMariadb() ? mariaServer()->password : pgServer()->password;
}

std::string TestServer::CreateDatabase(const std::string& prefix) const {
  return IsMariadb() ? createMariaDatabase(prefix) : createPgDatabase(prefix);
}

void TestServer::AddDsn(const std::string& dsn, const std::string& database, const std::string& extra) const {
  if (IsMariadb()) addMariaDsn(dsn, database, extra);
  else addPgDsn(dsn, database, extra);
}

std::string TestServer::Sql(const std::string& database, const std::string& sql) const {
  return IsMariadb() ? mariaSql(database, sql) : pgPsql(database, sql);
}

std::string TestServer::SleepStatement(int seconds) const {
  return (IsMariadb() ? "select sleep(" : "select pg_sleep(") + std::to_string(seconds) + ")";
}

void TestServer::EndOtherSessions(const std::string& database) const {
  // On PostgreSQL a single statement runs pg_terminate_backend for each other backend on the
  // current database.
  if (!IsMariadb()) {
    pgPsql(database, "select pg_terminate_backend(pid) from pg_stat_activity where datname = "
                     "current_database() and pid <> pg_backend_pid()");
    return;
  }
  // KILL takes one literal id: read them, then end each.
  std::istringstream ids(mariaSql(database, "select id from information_schema.processlist where db = "
                                            "database() and id <> connection_id()"));
  // mariaSql prints one id per line. Blank lines are skipped so that no bare kill is sent.
  for (std::string id; std::getline(ids, id);)
    if (!id.empty()) mariaSql(database, "kill " + id);
}

}  // namespace testenv
