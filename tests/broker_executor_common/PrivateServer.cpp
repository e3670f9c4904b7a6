/*
 * Starts a database server of the test's own by running its script with "start", takes the folder
 * and port from what the script prints, and stops it with "stop" when the object is destroyed. The
 * server's processes are found from its pid file and then by walking /proc for each generation of
 * children. Kill, Pause and Resume send signals to that set. The MariaDB and PostgreSQL kinds add
 * their connection text and their own command-line client. MoveRowsToFarAway builds the job that
 * the kill tests run against such a server.
 */
#include "PrivateServer.h"

#include "ExecutorTestSupport.h"
#include "OdbcTestEnv.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace executortest {
namespace {

// Finds "NAME=value" anywhere in the printed text and returns the value, which ends at the first
// blank. For example, "X_PORT=7000" with name "X_PORT" gives "7000". When the name is not printed,
// the result is empty.
std::string PrintedValue(const QString& printed, const std::string& name) {
  const auto match = QRegularExpression(QString::fromStdString(name) + QStringLiteral("=(\\S+)")).match(printed);
  return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

// The state letter of /proc/PID/stat ('T' stopped, 'Z' a zombie), and the parent's id.
bool ReadStat(int pid, char& state, int& parent) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name may hold blanks: the fields that matter follow its closing parenthesis.
  const std::size_t close = line.rfind(')');
  // The line reads "pid (command) S ppid ...": the state sits two characters after the last ')',
  // and the parent id starts two characters after that. For "12 (a b) S 7 ..." this gives 'S' and
  // 7. A line too short to hold both fields is refused.
  if (close == std::string::npos || close + 4 >= line.size()) return false;
  state = line[close + 2];
  parent = std::atoi(line.c_str() + close + 4);
  return true;
}

bool Alive(int pid) {
  char state = 0;
  int parent = 0;
  // A zombie has exited but has not been reaped yet, so it counts as gone, as does a pid with no
  // /proc entry.
  return ReadStat(pid, state, parent) && state != 'Z';
}

bool Stopped(int pid) {
  char state = 0;
  int parent = 0;
  // 'T' is a stop by signal and 't' a stop under tracing; both count as stopped.
  return ReadStat(pid, state, parent) && (state == 'T' || state == 't');
}

int ParentOf(int pid) {
  char state = 0;
  int parent = 0;
  // The result is 0 when the stat cannot be read, and ContinueStoppedWrapper's `wrapper > 1` check
  // then skips it.
  return ReadStat(pid, state, parent) ? parent : 0;
}

// The wrapper that started the server as its user (runuser, when the tests run as root) stops
// itself when the server stops: continued, it goes on waiting for the server, or reaps it.
void ContinueStoppedWrapper(int wrapper) {
  if (wrapper > 1 && Stopped(wrapper)) ::kill(wrapper, SIGCONT);
}

bool WaitFor(const std::function<bool()>& condition) {
  // Polls every 50 ms for up to 600 tries, about 30 seconds, then checks one last time.
  for (int i = 0; i < 600; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

}  // namespace

PrivateServer::PrivateServer(std::string script, const std::string& variablePrefix, std::string pidFile,
                             const std::vector<std::string>& startOptions)
    : script_(std::move(script)), pidFile_(std::move(pidFile)) {
  std::vector<std::string> command{script_, "start"};
  command.insert(command.end(), startOptions.begin(), startOptions.end());
  const QString printed = QString::fromStdString(RunProgram(command));
  const std::string dir = PrintedValue(printed, variablePrefix + "_DIR");
  port_ = PrintedValue(printed, variablePrefix + "_PORT");
  // The folder is kept only when a port was printed as well, so Started() means both values were
  // found. A server that did not start is never stopped or signalled by the destructor.
  if (!port_.empty()) dir_ = dir;
}

PrivateServer::~PrivateServer() {
  if (!Started()) return;
  // Continues a server that a test left paused, so its processes can act on the stop.
  Resume();
  RunProgram({script_, "stop", dir_});
}

std::vector<int> PrivateServer::Processes() const {
  std::ifstream file(dir_ + "/" + pidFile_);
  int main = 0;
  if (!(file >> main) || main <= 0) return {};
  std::vector<int> processes{main};
  // Children are listed after their parent is found: one pass per generation.
  for (std::size_t known = 0; known < processes.size();) {
    const std::size_t before = processes.size();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
      bool number = false;
      const int pid = entry.toInt(&number);
      char state = 0;
      int parent = 0;
      if (!number || !ReadStat(pid, state, parent)) continue;
      for (std::size_t i = known; i < before; ++i) {
        if (parent == processes[i]) processes.push_back(pid);
      }
    }
    known = before;
  }
  return processes;
}

bool PrivateServer::Kill(int signal) const {
  const std::vector<int> processes = Processes();
  if (processes.empty()) return false;
  const int main = processes.front();
  // The wrapper is read before the kill, because the parent of a reaped process can no longer be
  // read.
  const int wrapper = ParentOf(main);
  ::kill(main, signal);
  const bool gone = WaitFor([main] { return !Alive(main); });
  ContinueStoppedWrapper(wrapper);
  return gone;
}

bool PrivateServer::Pause() const {
  const std::vector<int> processes = Processes();
  for (const int pid : processes) ::kill(pid, SIGSTOP);
  // An empty list gives false without waiting. Otherwise every process must end up stopped or
  // gone.
  return !processes.empty() && WaitFor([&] {
    for (const int pid : processes) {
      if (Alive(pid) && !Stopped(pid)) return false;
    }
    return true;
  });
}

void PrivateServer::Resume() const {
  const std::vector<int> processes = Processes();
  for (const int pid : processes) ::kill(pid, SIGCONT);
  // Once its server runs again, a wrapper that stopped with it is continued too.
  if (!processes.empty()) ContinueStoppedWrapper(ParentOf(processes.front()));
}

void PrivateServer::StartAgain() const { RunProgram({script_, "start-again", dir_}); }

PrivateMariaServer::PrivateMariaServer()
    : PrivateServer(MARIA_TEST_SERVER_SCRIPT, "SABREL_MARIA", "mysqld.pid", {"--durable"}) {}

std::string PrivateMariaServer::ConnectionString() const {
  return std::string("DRIVER={") + testenv::kMariaDriver + "};SERVER=127.0.0.1;PORT=" + Port() +
         ";DATABASE=sabrel_test;UID=sabrel;PWD=sabrel;CHARSET=utf8mb4;";
}

std::string PrivateMariaServer::Sql(const std::string& sql) const {
  return RunProgram(
      {"mariadb", "--no-defaults", "-S", Dir() + "/mysqld.sock", "-u", "root", "-N", "-B", "sabrel_test", "-e", sql});
}

PrivatePgServer::PrivatePgServer() : PrivateServer(PG_TEST_SERVER_SCRIPT, "SABREL_PG", "data/postmaster.pid") {}

std::string PrivatePgServer::ConnectionString() const {
  return "DRIVER={PostgreSQL};Servername=127.0.0.1;Port=" + Port() + ";Database=sabrel_test;UID=sabrel;PWD=sabrel;";
}

std::string PrivatePgServer::Sql(const std::string& sql) const {
  // psql reads the password from PGPASSWORD. -X skips the user's startup file, -A -t print bare
  // "|"-separated rows, and ON_ERROR_STOP makes a failing statement end the client.
  setenv("PGPASSWORD", "sabrel", 1);
  return RunProgram({"psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", Port(), "-U",
                     "sabrel", "-d", "sabrel_test", "-c", sql});
}

void MoveRowsToFarAway(ST_Job& job, int number, const QString& source, const std::string& destination) {
  job.number = number;
  job.destDatabaseName = QStringLiteral("far_away");
  job.sourceConnection = source;
  job.sourceQuery = QStringLiteral("SELECT id, name FROM src WHERE moved = 0 ORDER BY id");
  job.destConnection = QString::fromStdString(destination);
  // The placeholders #id# and #name# are filled from each source row. The mark runs only for a row
  // whose insert succeeded.
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#name#')"), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
}

}  // namespace executortest
