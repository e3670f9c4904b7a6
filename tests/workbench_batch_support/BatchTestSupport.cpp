#include "BatchTestSupport.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "QtHost.h"
#include "Todbc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace batchtest {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int RunSabrel(const std::vector<std::string>& parameters) {
  testenv::installOdbcIni();
  std::vector<char*> argv{const_cast<char*>(SABREL_PROGRAM)};
  for (const std::string& p : parameters) argv.push_back(const_cast<char*>(p.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    execv(SABREL_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunQtTests(int argc, char** argv) {
  testenv::installOdbcIni();
  const std::string home = testenv::newTempPath("-home");
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QtHost host;
  SetHost(&host);
  OpenSettingsKey(std::make_unique<QSettings>(QString::fromStdString(home + "/settings.ini"),
                                              QSettings::IniFormat));
  const int result = RUN_ALL_TESTS();
  SetHost(nullptr);
  return result;
}

void TRecordingWindow::Note(const std::string& event) {
  if (QThread::currentThread() != qApp->thread()) onGuiThread = false;
  events.push_back(event);
}

std::intptr_t TRecordingWindow::HandleMessage(int message, std::intptr_t, std::intptr_t lParam) {
  switch (message) {
    case WM_QUERY_STARTED:
      Note("started");
      started = true;
      break;
    case WM_QUERY_FINISHED:
      Note("finished");
      finished = true;
      break;
    case WM_RESULTSET_READY:
      Note("ready");
      break;
    case WM_QUERY_OUTPUT: {
      // Lines come in blocks joined with line feeds.
      std::string_view rest = reinterpret_cast<const char*>(lParam);
      for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        lines.push_back(line);
        Note("line:" + line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
      }
      ++handOvers;
      break;
    }
    case WM_ODBC_ERROR:
      // The worker waits while the window reads the connection's error list.
      for (const TDBError& error : db->ErrorList) Note("error:" + error.SQLState + ":" + error.Message);
      break;
    case WM_ODBC_WARNING:
      for (const TDBError& error : db->ErrorList) Note("warning:" + error.Message);
      break;
    default:
      Note("message:" + std::to_string(message));
  }
  return 0;
}

int TRecordingWindow::AddResultGrid(const std::vector<std::string>& headings,
                                    const std::vector<int>& pixels) {
  Grid grid;
  grid.tag = int(grids.size()) + 1;
  grid.headings = headings;
  grid.pixels = pixels;
  grids.push_back(grid);
  Note("grid:" + std::to_string(grid.tag));
  return grid.tag;
}

void TRecordingWindow::AddResultGridRows(int tag, const TGridRows& rows) {
  if (QThread::currentThread() != qApp->thread()) onGuiThread = false;
  Grid& grid = grids.at(std::size_t(tag - 1));
  ++grid.handOvers;
  EXPECT_EQ(rows.FirstRow, long(grid.rows.size()) + 1);
  for (std::size_t r = 0; r < rows.Rows(); ++r) {
    std::vector<std::string> cells;
    std::vector<bool> nulls;
    for (int c = 0; c < rows.Columns(); ++c) {
      cells.emplace_back(rows.Cell(r, c));
      nulls.push_back(rows.IsNull(r, c));
    }
    grid.rows.push_back(std::move(cells));
    grid.nulls.push_back(std::move(nulls));
  }
}

bool TRecordingWindow::ServeUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

bool TRecordingWindow::Run(TDereviDB& connection, const std::string& script, bool grid,
                           int seconds) {
  db = &connection;
  finished = false;
  connection.RunQuery(script, grid ? this : nullptr);
  return ServeUntil([&] { return finished.load() && !TQryThread::IsRunning(connection); },
                    seconds);
}

}  // namespace batchtest
