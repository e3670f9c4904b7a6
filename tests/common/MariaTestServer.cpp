/*
 * Finds the MariaDB test server from environment variables, runs SQL on it through the mariadb
 * command line client, creates scratch databases on it and builds ODBC connection strings for it.
 * Each call re-reads the variables and probes the port again.
 */
#include "MariaTestServer.h"

#include "OdbcTestEnv.h"
#include "TestDatabaseName.h"
#include "TestServerSupport.h"

#include <cstdlib>

namespace testenv {

// The port defaults to 0, and atoi turns a non-numeric value into 0 as well, so an unset or
// unparsable port means no server.
std::optional<MariaServer> mariaServer() {
  MariaServer server{envOr("SABREL_MARIA_HOST", "127.0.0.1"),
                     std::atoi(envOr("SABREL_MARIA_PORT", "0").c_str()),
                     envOr("SABREL_MARIA_USER", "sabrel"), envOr("SABREL_MARIA_PASSWORD", "sabrel")};
  if (server.port <= 0 || !acceptsTcp(server.host, server.port)) return std::nullopt;
  return server;
}

std::string mariaSql(const std::string& database, const std::string& sql) {
  auto server = mariaServer();
  // With no server, the result is empty output, the same as a query that prints nothing.
  if (!server) return {};
  // The password travels in the environment, never on the command line.
  std::string command = "MYSQL_PWD=" + shellQuote(server->password) +
                        " mariadb --no-defaults --protocol=TCP -N -B --default-character-set=utf8mb4 -h " +
                        server->host + " -P " + std::to_string(server->port) + " -u " +
                        shellQuote(server->user) + " -D " + shellQuote(database) + " -e " +
                        shellQuote(sql);
  return commandOutput(command);
}

std::string createMariaDatabase(const std::string& prefix) {
  // Both creation and cleanup run from the sabrel_test database, with the generated name in
  // backticks.
  return createServerDatabase(
      prefix, [](const std::string& name) { return mariaSql("sabrel_test", "CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4"); },
      [](const std::string& name) { mariaSql("sabrel_test", "DROP DATABASE IF EXISTS `" + name + "`"); });
}

std::string mariaConnectionString(const std::string& database, const std::string& extra) {
  installOdbcIni();
  auto server = mariaServer();
  std::string text = std::string("DRIVER={") + kMariaDriver + "};SERVER=" +
                     (server ? server->host : "127.0.0.1") + ";PORT=" +
                     std::to_string(server ? server->port : 3306) + ";DATABASE=" + database +
                     ";UID=" + (server ? server->user : "sabrel") + ";PWD=" +
                     (server ? server->password : "sabrel") + ";CHARSET=utf8mb4;";
  return text + extra;
}

}  // namespace testenv
