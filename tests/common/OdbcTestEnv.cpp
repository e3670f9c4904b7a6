/*
 * Gives each test process its own ODBC configuration: one temporary folder, private odbcinst.ini
 * and odbc.ini files inside it, and the unixODBC variables pointed at them. installOdbcIni writes
 * both files once and sets the variables. Each add*Dsn call then records a section in a
 * process-wide map and rewrites odbc.ini in full under iniMutex. Files and paths all live in the
 * folder tempDir creates on first use, which its destructor removes at exit unless
 * SABREL_KEEP_TEST_FILES is set.
 */
#include "OdbcTestEnv.h"

#include "MariaTestServer.h"
#include "PgTestServer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace testenv {
namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in place. If it fails, path stays empty and the destructor removes
// nothing.
struct TempFolder {
  std::string path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sabrel-test-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing during static destruction.
    std::error_code ignored;
    if (!path.empty() && !std::getenv("SABREL_KEEP_TEST_FILES")) fs::remove_all(path, ignored);
  }
};

// A function-local static, so the mutex exists before its first use whatever the order of static
// initialisation.
std::mutex& iniMutex() {
  static std::mutex m;
  return m;
}

// Sections of odbc.ini in the order they were added.
std::map<std::string, std::string>& dataSources() {
  static std::map<std::string, std::string> sections;
  return sections;
}

// Truncates the file and writes every section, iterated by name as the map orders them. Callers
// hold iniMutex, except for the first write inside call_once.
void writeOdbcIni() {
  std::ofstream out(tempDir() + "/odbc.ini", std::ios::trunc);
  for (const auto& [name, body] : dataSources()) out << "[" << name << "]\n" << body << "\n";
}

// DontDLClose keeps each driver loaded until the process ends, so that the leak checker's stacks
// through a driver name its functions instead of an unloaded module.
void writeOdbcinstIni() {
  std::ofstream out(tempDir() + "/odbcinst.ini", std::ios::trunc);
  out << "[ODBC]\nTrace=No\n\n";
  out << "[" << kSqliteDriver << "]\nDescription=SQLite3 ODBC Driver\nDriver=" << SQLITE_ODBC_DRIVER
      << "\nThreading=2\nDontDLClose=1\n\n";
  out << "[" << kPgDriver << "]\nDescription=PostgreSQL ODBC driver\nDriver=" << PG_ODBC_DRIVER
      << "\nDontDLClose=1\n\n";
  out << "[" << kMariaDriver << "]\nDescription=MariaDB Connector/ODBC\nDriver=" << MARIA_ODBC_DRIVER
      << "\nThreading=0\nDontDLClose=1\n\n";
}

}  // namespace

const std::string& tempDir() {
  static TempFolder folder;
  return folder.path;
}

void installOdbcIni() {
  static std::once_flag once;
  std::call_once(once, [] {
    writeOdbcinstIni();
    writeOdbcIni();
    // ODBCSYSINI names the folder, and ODBCINSTINI is a file name relative to it. The driver
    // manager reads these variables, so they must be set before the first ODBC call.
    setenv("ODBCSYSINI", tempDir().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (tempDir() + "/odbc.ini").c_str(), 1);
  });
}

// The process id and a counter guarded by the mutex make each name distinct. For example, the
// second call with ".db" gives <tmp>/f1234_2.db.
std::string newTempPath(const std::string& suffix) {
  static std::mutex m;
  static int counter = 0;
  std::lock_guard lock(m);
  return tempDir() + "/f" + std::to_string(getpid()) + "_" + std::to_string(++counter) + suffix;
}

void addSqliteDsn(const std::string& dsn, const std::string& dbPath, const std::string& extra) {
  installOdbcIni();
  std::lock_guard lock(iniMutex());
  // Assigning to the key replaces an earlier section of the same name before the file is
  // rewritten.
  dataSources()[dsn] = std::string("Driver=") + kSqliteDriver + "\nDatabase=" + dbPath +
                       "\nTimeout=5000\n" + (extra.empty() ? "" : extra + "\n");
  writeOdbcIni();
}

void addPgDsn(const std::string& dsn, const std::string& database, const std::string& extra) {
  installOdbcIni();
  auto server = pgServer();
  std::ostringstream body;
  body << "Driver=" << kPgDriver << "\nServername=" << (server ? server->host : "127.0.0.1")
       << "\nPort=" << (server ? server->port : 5432) << "\nDatabase=" << database << "\n";
  if (!extra.empty()) body << extra << "\n";
  std::lock_guard lock(iniMutex());
  dataSources()[dsn] = body.str();
  writeOdbcIni();
}

void addMariaDsn(const std::string& dsn, const std::string& database, const std::string& extra) {
  installOdbcIni();
  auto server = mariaServer();
  std::ostringstream body;
  body << "Driver=" << kMariaDriver << "\nSERVER=" << (server ? server->host : "127.0.0.1")
       << "\nPORT=" << (server ? server->port : 3306) << "\nDATABASE=" << database
       << "\nCHARSET=utf8mb4\n";
  if (!extra.empty()) body << extra << "\n";
  std::lock_guard lock(iniMutex());
  dataSources()[dsn] = body.str();
  writeOdbcIni();
}

std::string sqliteConnectionString(const std::string& dbPath) {
  installOdbcIni();
  return std::string("DRIVER={") + kSqliteDriver + "};Database=" + dbPath + ";Timeout=5000;";
}

}  // namespace testenv
