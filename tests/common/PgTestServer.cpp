/*
 * Connects the tests to the PostgreSQL test server. pgServer reads the address from the
 * environment and probes the port, and every other helper here goes through it. pgPsql runs SQL by
 * building a psql command line. createPgDatabase lowercases the prefix and hands create and drop
 * callbacks to the shared naming helper. pgConnectionString builds a DSN-less string and falls
 * back to fixed defaults when no server answers.
 */
#include "PgTestServer.h"

#include "OdbcTestEnv.h"
#include "TestDatabaseName.h"
#include "TestServerSupport.h"

#include <cctype>
#include <cstdlib>

namespace testenv {

bool pgRequired() { return serversRequired(); }

std::optional<PgServer> pgServer() {
  // The port defaults to "0". An unset or non-numeric SABREL_PG_PORT makes atoi return 0, so the
  // check below returns nullopt.
  PgServer server{envOr("SABREL_PG_HOST", "127.0.0.1"), std::atoi(envOr("SABREL_PG_PORT", "0").c_str()),
                  envOr("SABREL_PG_USER", "sabrel"), envOr("SABREL_PG_PASSWORD", "sabrel")};
  if (server.port <= 0 || !acceptsTcp(server.host, server.port)) return std::nullopt;
  return server;
}

std::string pgPsql(const std::string& database, const std::string& sql) {
  auto server = pgServer();
  if (!server) return {};
  // -X skips the user's psqlrc, -A and -t print unaligned tuples only, and -q with ON_ERROR_STOP
  // leaves the output empty on success. Each value except host and port passes through shellQuote.
  std::string command = "PGPASSWORD=" + shellQuote(server->password) + " psql -X -q -A -t -v ON_ERROR_STOP=1 -h " +
                        server->host + " -p " + std::to_string(server->port) + " -U " +
                        shellQuote(server->user) + " -d " + shellQuote(database) + " -c " +
                        shellQuote(sql);
  return commandOutput(command);
}

std::string createPgDatabase(const std::string& prefix) {
  std::string lowered = prefix;
  // PostgreSQL folds the unquoted name in CREATE DATABASE to lower case, so the returned name
  // matches the database only if it is lowercase already.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return createServerDatabase(
      lowered, [](const std::string& name) { return pgPsql("postgres", "CREATE DATABASE " + name); },
      [](const std::string& name) { pgPsql("postgres", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); });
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
