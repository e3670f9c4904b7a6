#include "PrivateServer.h"

#include "ExecutorTestSupport.h"

#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace executortest {
namespace {

std::string PrintedValue(const QString& printed, const std::string& name) {
  const auto match = QRegularExpression(QString::fromStdString(name) + QStringLiteral("=(\\S+)")).match(printed);
  return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string ignored, state;
  return stat >> ignored >> ignored >> state && state != "Z";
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
  if (!port_.empty()) dir_ = dir;
}

PrivateServer::~PrivateServer() {
  if (Started()) RunProgram({script_, "stop", dir_});
}

bool PrivateServer::Kill(int signal) const {
  std::ifstream file(dir_ + "/" + pidFile_);
  pid_t pid = 0;
  if (!(file >> pid) || pid <= 0) return false;
  ::kill(pid, signal);
  for (int i = 0; i < 600 && Alive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return !Alive(pid);
}

void MoveRowsToFarAway(ST_Job& job, int number, const QString& source, const std::string& destination) {
  job.number = number;
  job.destDatabaseName = QStringLiteral("far_away");
  job.sourceConnection = source;
  job.sourceQuery = QStringLiteral("SELECT id, name FROM src WHERE moved = 0 ORDER BY id");
  job.destConnection = QString::fromStdString(destination);
  job.destQueries.push_back({QStringLiteral("INSERT INTO dst (id, name) VALUES (#id#, '#name#')"), {}});
  job.markQuery = QStringLiteral("UPDATE src SET moved = 1 WHERE id = #id#");
}

void PrivateServer::StartAgain() const { RunProgram({script_, "start-again", dir_}); }

}  // namespace executortest
