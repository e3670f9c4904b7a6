/*
 * Supports tests of the batch run and the query thread in three ways: file helpers, runs of the
 * built Sabrel program in a forked child, and a QObject that records what a script run hands to
 * the GUI thread. Both RunSabrel overloads go through RunSabrelChild, which lets a callback adjust
 * the child (stderr, capabilities, file-size limit) between fork and exec. The Expect helpers
 * build command lines, run the program and compare its output file and standard error with the
 * wanted text. RunQtTests must set up the Qt application and host before any TRecordingWindow test
 * runs, and Run then pumps events until the worker has finished.
 */
#include "BatchTestSupport.h"

#include "BlockFetch.h"

#include "Glob.h"
#include "OdbcTestEnv.h"
#include "QtHost.h"
#include "Todbc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace batchtest {

// Binary mode keeps CR LF as written. A file that cannot be opened inserts no characters, so the
// result is an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Binary mode writes the text byte for byte. The temporary stream is closed, and so flushed, at
// the end of the statement.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

namespace {

// Forks, lets the child prepare itself, runs the program in it and returns its exit code.
int RunSabrelChild(const std::vector<std::string>& parameters,
                   const std::function<void()>& prepareChild) {
  // This runs in the parent before the fork, so whatever it sets up is already in place when the
  // child execs.
  testenv::installOdbcIni();
  // argv[0] is the program path. The pointers point into `parameters`, which the child's copy of
  // memory still holds at exec.
  std::vector<char*> argv{const_cast<char*>(SABREL_PROGRAM)};
  for (const std::string& p : parameters) argv.push_back(const_cast<char*>(p.c_str()));
  // execv needs a null pointer to end the argument list.
  argv.push_back(nullptr);
  pid_t child = fork();
  // Only the child takes this branch, so redirections, capability drops and limits from
  // prepareChild touch the program and never the test process.
  if (child == 0) {
    prepareChild();
    execv(SABREL_PROGRAM, argv.data());
    // If execv fails, _exit ends the child with 127 without running the test process's exit
    // handlers or flushing its copied stdio buffers a second time.
    _exit(127);
  }
  int status = 0;
  // Blocks until the child ends. A child ended by a signal gives -1, which no normal exit code
  // matches.
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunSabrel(const std::vector<std::string>& parameters) {
  // The empty callback leaves stderr, capabilities and limits as the test process has them.
  return RunSabrelChild(parameters, [] {});
}

int RunSabrel(const std::vector<std::string>& parameters, std::string& errors,
              long fileSizeLimit) {
  // A fresh path for each run, so an earlier run's error text cannot leak in.
  const std::string errorFile = testenv::newTempPath(".err");
  const int code = RunSabrelChild(parameters, [&] {
    // O_TRUNC starts the file empty. If open fails, the child keeps the test's own stderr and
    // `errors` comes back empty.
    const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, STDERR_FILENO);
    // Root's override of file permissions ends at the exec (a plain user has none to drop).
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    // Root also needs CAP_DAC_READ_SEARCH gone, or it could still read the script left with no
    // permissions.
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    // A limit of 0 or below means no limit. The soft and hard limits are equal, so the program
    // cannot raise the soft one back. Example: 1000 lets the file grow to 1000 bytes and no
    // further.
    if (fileSizeLimit > 0) {
      const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  });
  // Read only after waitpid, so stderr holds everything the program wrote.
  errors = ReadFile(errorFile);
  return code;
}

// Four scripts, each unreadable in its own way. `missing` is never written; `locked` loses every
// permission; `folder` is a directory with a .sql name; `binary` holds a NUL byte.
void ExpectUnreadableScriptsReported(const std::vector<std::string>& login) {
  const std::string missing = testenv::newTempPath(".sql");
  const std::string locked = testenv::newTempPath(".sql");
  WriteFile(locked, "SELECT 1");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  const std::string folder = testenv::newTempPath(".sql");
  std::filesystem::create_directory(folder);
  const std::string binary = testenv::newTempPath(".sql");
  // The explicit length 17 (8 + 1 + 8) keeps the embedded NUL. Built from the literal alone, the
  // string would stop at "SELECT 1".
  WriteFile(binary, std::string("SELECT 1\0SELECT 2", 17));
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {{missing, "no such file"},
               {locked, "permission denied"},
               {folder, "is a folder"},
               {binary, "holds NUL bytes, so it is not a text file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string output = testenv::newTempPath(".txt");
    std::vector<std::string> parameters = login;
    // Each value is glued to its option letter; -a makes the run close by itself.
    parameters.insert(parameters.end(), {"-q" + c.path, "-o" + output, "-a"});
    std::string errors;
    EXPECT_EQ(RunSabrel(parameters, errors), 1);
    // One reason is written twice: in the output file it ends in CR LF, on stderr in a line feed.
    const std::string reason = "Query file \"" + c.path + "\": " + c.reason + ".";
    EXPECT_EQ(ReadFile(output), reason + "\r\n");
    EXPECT_EQ(errors, reason + "\n");
  }
}

// First a run into a writable file gives the whole output. Then each failing target is checked
// against it.
void ExpectOutputFailuresReported(const std::vector<std::string>& login, const std::string& script) {
  auto run = [&](const std::string& output, long sizeLimit, std::string& errors) {
    std::vector<std::string> parameters = login;
    parameters.insert(parameters.end(), {"-q" + script, "-o" + output, "-a"});
    return RunSabrel(parameters, errors, sizeLimit);
  };
  std::string errors;
  const std::string whole = testenv::newTempPath(".txt");
  ASSERT_EQ(run(whole, 0, errors), 0) << errors;
  const std::string expected = ReadFile(whole);
  // The output must be well above the 1000-byte limit below, so that the limit cuts a write
  // partway through.
  ASSERT_GT(expected.size(), 4000u);

  const std::string limited = testenv::newTempPath(".txt");
  // Nothing is created at the temp path, so the folder named in the path is missing and the open
  // fails.
  const std::string nowhere = testenv::newTempPath("") + "/out.txt";
  const struct {
    std::string output;
    long sizeLimit;
    std::string error;
    std::size_t written;
  } cases[] = {
      {"/dev/full", 0, "Cannot write the output file \"/dev/full\": No space left on device", 0},
      // The first write is cut short at the limit; the rest of it must fail, not vanish.
      {limited, 1000, "Cannot write the output file \"" + limited + "\": File too large", 1000},
      {nowhere, 0, "Cannot open the output file \"" + nowhere + "\": No such file or directory", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(run(c.output, c.sizeLimit, errors), 1);
    EXPECT_EQ(errors, c.error + "\n");
    // Only the size-limited case leaves bytes behind. For it, the file must hold exactly the first
    // 1000 bytes of the whole output.
    if (c.written > 0) {
      EXPECT_EQ(ReadFile(c.output), expected.substr(0, c.written));
    }
  }
}

// Order matters. HOME, the XDG folders and the platform are set before QApplication reads them.
// Overwrite 0 keeps a platform the caller already chose. InitGoogleTest takes its flags out of
// argv before Qt sees it. The host is unset before `host` goes out of scope.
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

// rfind with position 0 only matches at the start, so this keeps just the events that begin with
// "error:".
std::vector<std::string> TRecordingWindow::Errors() const {
  std::vector<std::string> errors;
  for (const std::string& event : events)
    if (event.rfind("error:", 0) == 0) errors.push_back(event);
  return errors;
}

void TRecordingWindow::Note(const std::string& event) {
  // Once a call comes from another thread, the flag stays false, because nothing sets it back.
  if (QThread::currentThread() != qApp->thread()) onGuiThread = false;
  events.push_back(event);
}

// Every message becomes one event in arrival order, and every message returns 0. The started and
// finished flags are atomic because Run reads them from a callback while messages arrive.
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
      // Counts blocks, not lines, so a test can tell batched delivery from one message per line.
      ++handOvers;
      break;
    }
    // Both error cases read db->ErrorList, so db must already be set, as Run does.
    case WM_ODBC_ERROR:
      // The worker waits while the window reads the connection's error list.
      for (const TDBError& error : db->ErrorList) Note("error:" + error.SQLState + ":" + error.Message);
      break;
    case WM_ODBC_WARNING:
      for (const TDBError& error : db->ErrorList) Note("warning:" + error.Message);
      break;
    default:
      // Unknown messages are still recorded, by number, so a test can see them.
      Note("message:" + std::to_string(message));
  }
  return 0;
}

// Tags are 1-based positions in `grids`: the first grid gets 1. AddResultGridRows finds grid n at
// index n - 1.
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

// at() throws for an unknown tag. FirstRow must continue the grid's 1-based count: after 4 rows
// have arrived, the next block starts at 5. `nulls` stays parallel to `rows` cell by cell.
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

// `done` is checked before the clock, so a condition that is already true returns true at once.
// Each pass delivers queued events for up to 5 ms.
bool TRecordingWindow::ServeUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// `finished` is cleared first so a flag left from an earlier run cannot end the wait. Without
// `grid`, RunQuery gets no result-pages target. The wait also needs the worker to stop, so the
// connection is free for the next run.
bool TRecordingWindow::Run(TDereviDB& connection, const std::string& script, bool grid,
                           int seconds) {
  db = &connection;
  finished = false;
  connection.RunQuery(script, grid ? this : nullptr);
  return ServeUntil([&] { return finished.load() && !TQryThread::IsRunning(connection); },
                    seconds);
}

}  // namespace batchtest

namespace batchtest {

void ExpectTheDataSourcesLoginServes(const std::string& dsn, const std::string& user,
                                     const std::string& script, const std::string& expected) {
  // Four logins: the user alone, the user with an empty -p, nothing, and both empty.
  const std::vector<std::vector<std::string>> logins = {{"-u" + user}, {"-u" + user, "-p"}, {}, {"-u", "-p"}};
  for (std::vector<std::string> parameters : logins) {
    SCOPED_TRACE(testing::PrintToString(parameters));
    const std::string output = testenv::newTempPath(".txt");
    // -d goes first and the script, output and -a go last, so only the login part differs between
    // runs.
    parameters.insert(parameters.begin(), "-d" + dsn);
    parameters.insert(parameters.end(), {"-q" + script, "-o" + output, "-a"});
    EXPECT_EQ(RunSabrel(parameters), 0);
    EXPECT_NE(ReadFile(output).find(expected), std::string::npos) << ReadFile(output);
  }
}

// Uses raw ODBC handles. The ODBC 3 version is set on the environment before the connection is
// allocated from it.
void ExpectCutValuesReadWholeFromTheirRows(const std::string& connection, const std::string& select,
                                           bool mustRead) {
  const std::vector<std::string> rows = {"short", "a much longer value here", "", "x",
                                         "another long value, ten+", "y"};
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &dbc);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connection.c_str(), SQL_NTS, nullptr, 0,
                                             nullptr, SQL_DRIVER_NOPROMPT)));
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)select.c_str(), SQL_NTS)));
  // `next` is the index of the row to be checked next; the final check needs all six rows taken.
  std::size_t next = 0;
  {
    TBlockFetch block(statement, {8}, 1 << 20, 4, 0);
    ASSERT_TRUE(SQL_SUCCEEDED(block.Bind()));
    std::vector<char> chunk;
    std::string whole, problem;
    // The loop ends when fetching fails or all six rows are taken.
    while (SQL_SUCCEEDED(block.Next()) && next < rows.size()) {
      for (SQLULEN r = 0; r < block.Rows(); ++r, ++next) {
        SCOPED_TRACE("row " + std::to_string(next + 1));
        ASSERT_LT(next, rows.size());
        // "short", "x", "y" and the empty NULL row fit the 8-byte buffer. The 24-character values
        // are cut and must be read whole.
        if (!block.IsCut(r, 0)) {
          EXPECT_EQ(block.Value(r, 0), rows[next]);
          continue;
        }
        if (block.ReadWhole(r, 0, chunk, whole, problem)) {
          EXPECT_EQ(whole, rows[next]);
        } else {
          // A failed read is allowed only when `mustRead` is false, and it must give a reason.
          EXPECT_FALSE(mustRead) << problem;
          EXPECT_FALSE(problem.empty());
          // What a driver does with its rows after such a read is its own: the reading stops.
          next = rows.size();
          break;
        }
      }
    }
  }
  EXPECT_EQ(next, rows.size());
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

}  // namespace batchtest
