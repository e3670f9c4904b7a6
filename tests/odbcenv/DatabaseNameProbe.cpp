// Creates a test database on the server named by the first argument ("postgres" or "mariadb"),
// tells whether it was empty and leaves a table in it; prints its process id, the database's name
// and "fresh" or "stale". With a count above 1 it then replaces itself by a new run of this
// program, which keeps the process id, as a later test process meets an earlier one's id once the
// ids wrap.
#include "TestServer.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: DatabaseNameProbe postgres|mariadb RUNS\n";
    return 2;
  }
  const testenv::TestServer server(std::string(argv[1]) == "postgres" ? testenv::ServerKind::Postgres
                                                                       : testenv::ServerKind::Mariadb);
  const int runs = std::stoi(argv[2]);
  try {
    const std::string name = server.CreateDatabase("probe");
    const bool fresh = server.Sql(name, "CREATE TABLE left_behind (id INTEGER)").empty();
    std::cout << getpid() << ' ' << name << ' ' << (fresh ? "fresh" : "stale") << std::endl;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  if (runs <= 1) return 0;
  const std::string rest = std::to_string(runs - 1);
  execl("/proc/self/exe", argv[0], argv[1], rest.c_str(), static_cast<char*>(nullptr));
  std::perror("execl");
  return 1;
}
