#pragma once
// Test pieces for the batch run and the query thread: files, the Sabrel program run whole, and a
// query-window stand-in that records what a script run hands to the GUI thread.
#include "Host.h"
#include "QryThread.h"

#include <QObject>

#include <atomic>
#include <string>
#include <vector>

class TDereviDB;

namespace batchtest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Runs the built Sabrel program with `parameters` (no program path) and returns its exit code.
int RunSabrel(const std::vector<std::string>& parameters);
// The same, with the program's standard error returned in `errors`. The program runs without the
// power to override file permissions (as a user does, also when the tests run as root) and, when
// `fileSizeLimit` is above 0, may not make a file larger than that many bytes (a write beyond it
// is cut short, the next one fails, as on a full disk).
int RunSabrel(const std::vector<std::string>& parameters, std::string& errors,
              long fileSizeLimit = 0);

// Batch runs with `login` (-d, -u, -p) of script files it cannot read (missing, without read
// permission, a folder, holding NUL bytes): each says why in the output file and ends with 1.
void ExpectUnreadableScriptsReported(const std::vector<std::string>& login);

// Batch runs with `login` of `script` (whose output is some kB) into output files that cannot take
// it (a full device, a file-size limit below the output, a missing folder): each ends with 1 and
// says why on standard error, and what reached the file is the start of the whole output.
void ExpectOutputFailuresReported(const std::vector<std::string>& login, const std::string& script);

// Batch runs of `script` (whose output holds `expected`) on the data source `dsn`, whose entry holds
// the user `user` and the password: with the user alone, an empty -p, neither, or both empty, the
// entry's own user and password log in and the run succeeds.
void ExpectTheDataSourcesLoginServes(const std::string& dsn, const std::string& user,
                                     const std::string& script, const std::string& expected);

// Reads `select` (one text column, rows "short", a 24-character value, NULL, "x", another
// 24-character value, "y") in blocks of four rows with 8-byte buffers through the connection
// string `connection`, reading each cut value whole: every value read whole is its own row's, and
// a driver that cannot read a row of a block says so. `mustRead`: every cut value is read whole.
void ExpectCutValuesReadWholeFromTheirRows(const std::string& connection, const std::string& select,
                                           bool mustRead);

// Isolated settings and desktop folders, the offscreen platform, a QApplication and the Qt host;
// then runs every test.
int RunQtTests(int argc, char** argv);

// Opens a quiet batch-free connection with the window as owner (as a query window does).
struct Grid {
  int tag = 0;
  std::vector<std::string> headings;
  std::vector<int> pixels;
  std::vector<std::vector<std::string>> rows;  // rows with cells, in order (NULL: empty)
  std::vector<std::vector<bool>> nulls;        // which cells were NULL
  int handOvers = 0;                           // AddResultGridRows calls
};

// A real QObject living on the GUI thread, standing in for the query window.
class TRecordingWindow final : public QObject, public MessageReceiver, public TResultPages {
 public:
  std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
  int AddResultGrid(const std::vector<std::string>& headings,
                    const std::vector<int>& pixels) override;
  void AddResultGridRows(int tag, const TGridRows& rows) override;

  // Starts `script` on `db` and serves the hand-overs until the run has finished (false when it
  // did not finish within `seconds`).
  bool Run(TDereviDB& db, const std::string& script, bool grid, int seconds = 60);
  // Serves the GUI thread until `done` or `seconds` have passed.
  static bool ServeUntil(const std::function<bool()>& done, int seconds);

  TDereviDB* db = nullptr;
  // What arrived, in order: "started", "finished", "ready", "line:<text>",
  // "error:<state>:<message>", "warning:<message>", "grid:<tag>".
  std::vector<std::string> events;
  std::vector<std::string> lines;
  int handOvers = 0;  // WM_QUERY_OUTPUT calls (each may carry many lines)
  // The "error:" events, in order.
  std::vector<std::string> Errors() const;
  std::vector<Grid> grids;
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  // Every call came on the GUI thread.
  bool onGuiThread = true;

 private:
  void Note(const std::string& event);
};

}  // namespace batchtest
