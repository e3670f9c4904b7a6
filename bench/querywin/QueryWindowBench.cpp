// A query window fills large results in grid mode and in text mode: from the SQLite3 ODBC driver
// 100,000 rows x 10 columns, 100,000 rows of one 2,000-character value and 1,000,000 rows of one
// TEXT column; from PostgreSQL and MariaDB (when their test servers are reachable, see
// querywin-bench) the 2,000-character values. Each mode is measured against a lean anchor of the
// same work with the same driver and data, no window: grid mode against a plain ODBC loop that
// keeps every value whole in memory (LeanGridLoop), text mode against the batch run of the same
// statement into a file, which cuts values as text mode does. The runs are interleaved (lean,
// grid, lean, batch, text, batch, ...): fill time, its ratio to the anchor runs around it, the
// longest time the window left its events unhandled, and the memory the result takes against its
// text. The CPU time and page faults of each run (all its threads) are given too: unlike the clock
// they hold when other work shares the machine. Every run's row count is checked, grid mode must
// hold the very values the lean loop read, and text mode must show the very bytes the batch run
// writes.
#include "About.h"
#include "LeanGridLoop.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "QtHost.h"
#include "ResultText.h"
#include "StringGrid.h"
#include "TestServer.h"
#include "Todbc.h"
#include "Work.h"
#include "ui_Work.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

namespace {

// BENCH_ROUNDS sets the rounds.
const int kRounds = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("BENCH_ROUNDS")) : 5;

// Where a shape's rows come from: a data source and its login.
struct Source {
  std::string name;  // as printed
  std::string dsn;
  std::string user;
  std::string password;
};

struct Shape {
  std::string name;
  std::string select;
  int rows;
  Source source;
};

// The Qt host, with the login answered for the benchmark's data source.
class BenchHost final : public Host {
 public:
  // The data source the next login answers with.
  void Use(const Source& source) { source_ = source; }
  void ShowMessage(MessageKind, const std::string&, const std::string& text, MessageReceiver*) override {
    std::fprintf(stderr, "box: %s\n", text.c_str());
  }
  bool AskYesNo(const std::string&) override { return true; }
  bool Login(LoginRequest& request) override {
    request.dsn = source_.dsn;
    request.uid = source_.user;
    request.pwd = source_.password;
    return true;
  }
  void ShowProgress(const std::string&, int, int) override {}
  void ProcessPendingMessages() override { qt_.ProcessPendingMessages(); }
  void SetBusyCursor(bool busy) override { qt_.SetBusyCursor(busy); }
  std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                            std::intptr_t lParam) override {
    return qt_.SendMessage(receiver, message, wParam, lParam);
  }
  void PostWork(std::function<void()> work) override { qt_.PostWork(std::move(work)); }
  std::string BrowseForFolder(const std::string&) override { return {}; }
  std::string SelectOpenFile(const std::string&) override { return {}; }

 private:
  QtHost qt_;
  Source source_;
};

// CPU time and page faults of the process so far; a run's are the difference across it.
struct Usage {
  double cpuSeconds = 0;
  long faults = 0;
  Usage operator-(const Usage& start) const { return {cpuSeconds - start.cpuSeconds, faults - start.faults}; }
};

Usage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt + usage.ru_majflt};
}

long ResidentKb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toLong();
  return 0;
}

std::string Rows(int rows) { return std::to_string(rows); }

void MakeSqliteData(const Source& source, int rows, int longRows) {
  TDereviDB db(source.user, source.password, source.dsn, "");
  db.ExecDerevi(
      "create table big(id integer, code varchar(12), name varchar(40), qty integer, price real, "
      "made date, note varchar(60), flag integer, ratio real, tail varchar(20))");
  db.ExecDerevi(
      "insert into big with recursive n(x) as (select 1 union all select x + 1 from n where x < " +
      Rows(rows) +
      ") select x, 'C' || (x * 7919 % 100000), 'Customer name number ' || x, x % 1000, "
      "round(x * 1.37, 2), date('2020-01-01', '+' || (x % 1500) || ' days'), "
      "case when x % 10 = 0 then null else 'a note about row ' || x end, x % 2, x / 3.0, "
      "'tail-' || (x % 97) from n");
  db.ExecDerevi("create table wide(v varchar(2000))");
  db.ExecDerevi(
      "insert into wide with recursive n(x) as (select 1 union all select x + 1 from n where x < " +
      Rows(rows) +
      ") select printf('%08d', x) || substr(replace(hex(zeroblob(1000)), '0', 'abcdefghij'), 1, "
      "1992) from n");
  // A TEXT column: the driver gives it a display size far beyond what text mode shows.
  db.ExecDerevi("create table texts(t text)");
  db.ExecDerevi(
      "insert into texts with recursive n(x) as (select 1 union all select x + 1 from n where x < " +
      Rows(longRows) + ") select 'a text value of row ' || x || ' with some words after it' from n");
}

// The 2,000-character values on a server: the same text as on SQLite.
void MakeServerData(const testenv::TestServer& server, const std::string& database, int rows) {
  const std::string series =
      server.IsMariadb() ? "select seq as x from seq_1_to_" + Rows(rows)
                         : "select x from generate_series(1, " + Rows(rows) + ") as n(x)";
  const std::string value = server.IsMariadb()
                                ? "concat(lpad(x, 8, '0'), substr(repeat('abcdefghij', 200), 1, 1992))"
                                : "lpad(x::text, 8, '0') || substr(repeat('abcdefghij', 200), 1, 1992)";
  server.Sql(database, "create table wide(v varchar(2000))");
  server.Sql(database, "insert into wide select " + value + " from (" + series + ") n");
}

struct Fill {
  double seconds = 0;
  Usage used;
  double longestGapMs = 0;
  long residentKb = 0;
  std::size_t structureBytes = 0;
  std::size_t dataBytes = 0;   // the values as text
  std::size_t shownBytes = 0;  // the text shown: the lines (text mode), the values (grid mode)
  long rows = 0;
  // Text mode: of the lines as the batch run writes them; grid mode: of the values (GridValuesDigest).
  QByteArray digest;
};

Fill RunWindow(BenchHost& host, bool grid, const Shape& shape) {
  ResultInGrid = grid;
  host.Use(shape.source);
  malloc_trim(0);
  Fill fill;
  auto* window = new TfrmWork();
  window->resize(1000, 700);
  window->show();
  QTest::qWait(100);
  const long before = ResidentKb();
  window->Form()->txtQuery->setText(QString::fromStdString(shape.select));

  QElapsedTimer clock;
  QElapsedTimer sinceTick;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double gap = sinceTick.nsecsElapsed() / 1e6;
    if (gap > 80 && qEnvironmentVariableIsSet("QUERYWIN_BENCH_GAPS"))
      std::fprintf(stderr, "gap %.0f ms at %.2f s\n", gap, clock.nsecsElapsed() / 1e9);
    fill.longestGapMs = std::max(fill.longestGapMs, gap);
    sinceTick.restart();
  });
  const Usage start = ProcessUsage();
  clock.start();
  sinceTick.start();
  ticker.start();
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  // Blocks until something happens (the ticker at least), as the program's event loop does; the
  // overload with a time limit would spin instead and take a core from the run.
  while (window->IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  fill.seconds = clock.nsecsElapsed() / 1e9;
  fill.used = ProcessUsage() - start;
  ticker.stop();
  QTest::qWait(100);
  malloc_trim(0);
  fill.residentKb = ResidentKb() - before;

  if (grid) {
    const TStringGridModel& model = window->GridOnSheet(1)->Grid();
    fill.structureBytes = model.MemoryUsed();
    fill.rows = model.RowCount() - 1;
    GridValuesDigest digest;
    for (int row = 1; row < model.RowCount(); ++row)
      for (int col = 1; col < model.ColCount(); ++col) {
        const std::string value = model.Cell(col, row);
        fill.dataBytes += value.size();
        digest.Add(value, model.IsNull(col, row));
      }
    fill.shownBytes = fill.dataBytes;
    fill.digest = digest.Result();
  } else {
    const TResultText& text = *window->Form()->txtAnswer;
    fill.structureBytes = text.MemoryUsed();
    // Heading and rule before the rows; a blank, the count and a blank after them.
    fill.rows = text.LineCount() - 5;
    if (text.Line(text.LineCount() - 2) != QString("%1 Row(s) affected ").arg(shape.rows)) fill.rows = -1;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (int line = 0; line < text.LineCount(); ++line) {
      const QByteArray bytes = text.Line(line).toUtf8();
      fill.shownBytes += std::size_t(bytes.size());
      digest.addData(bytes);
      digest.addData(QByteArrayView("\r\n"));
    }
    fill.digest = digest.result();
  }
  delete window;
  return fill;
}

struct AnchorRun {
  double seconds = 0;
  Usage used;
  QByteArray digest = {};  // of the file written, or of the values kept
  std::size_t bytes = 0;
};

// The grid's lean anchor, after checking that it kept every row.
AnchorRun RunLean(const Shape& shape) {
  malloc_trim(0);
  const Usage start = ProcessUsage();
  QElapsedTimer clock;
  clock.start();
  const LeanGridValues values = RunLeanGridLoop(shape.source.dsn, shape.source.user, shape.source.password, shape.select);
  AnchorRun run{clock.nsecsElapsed() / 1e9, ProcessUsage() - start, values.Digest(), values.bytes};
  if (values.rows != shape.rows) {
    std::fprintf(stderr, "the lean loop read %ld rows, not %d%s%s\n", values.rows, shape.rows,
                 values.refusal.empty() ? "" : ": ", values.refusal.c_str());
    std::exit(1);
  }
  return run;
}

// The batch run into a file, after checking that every row was written.
AnchorRun RunAnchor(const Shape& shape, const std::string& file) {
  QFile::remove(QString::fromStdString(file));
  // From a heap given back to the system, like the window runs and a batch run in its own
  // process, rather than reusing the pages the window before it left.
  malloc_trim(0);
  const Usage start = ProcessUsage();
  QElapsedTimer clock;
  clock.start();
  {
    TDereviDB db(shape.source.user, shape.source.password, shape.source.dsn, file);
    db.ExecuteToFile(shape.select);
  }
  AnchorRun run{clock.nsecsElapsed() / 1e9, ProcessUsage() - start};
  QFile output(QString::fromStdString(file));
  output.open(QIODevice::ReadOnly);
  // In slices: the file of a million rows is half a gigabyte. No value of the data holds a line end.
  QCryptographicHash digest(QCryptographicHash::Sha256);
  long lineEnds = 0;
  QByteArray tail;
  while (!output.atEnd()) {
    const QByteArray slice = output.read(1 << 20);
    digest.addData(slice);
    lineEnds += slice.count('\n');
    tail = slice.right(64);
  }
  run.digest = digest.result();
  run.bytes = std::size_t(output.size());
  if (lineEnds != shape.rows + 5 || !tail.contains(QByteArray::number(shape.rows) + " Row(s) affected ")) {
    std::fprintf(stderr, "the batch run did not write every row\n");
    std::exit(1);
  }
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void CheckRows(const Fill& fill, const char* mode, const Shape& shape) {
  if (fill.rows == shape.rows) return;
  std::fprintf(stderr, "%s mode showed %ld rows, not %d\n", mode, fill.rows, shape.rows);
  std::exit(1);
}

// One mode's runs, each against the mean of the anchor runs around it.
struct ModeRuns {
  std::vector<double> seconds, ratios, cpuRatios, faultRatios;
  Fill last;

  void Add(const Fill& fill, const AnchorRun& before, const AnchorRun& after) {
    seconds.push_back(fill.seconds);
    ratios.push_back(fill.seconds / ((before.seconds + after.seconds) / 2));
    cpuRatios.push_back(fill.used.cpuSeconds / ((before.used.cpuSeconds + after.used.cpuSeconds) / 2));
    faultRatios.push_back(double(fill.used.faults) / (double(before.used.faults + after.used.faults) / 2));
    last = fill;
  }
};

std::string LoadAverage() {
  QFile load("/proc/loadavg");
  return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ').toStdString() : "?";
}

double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }
double Min(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void PrintMode(const char* mode, const ModeRuns& runs) {
  const Fill& last = runs.last;
  std::printf("  %s mode: median %.2f s, paired ratio median %.2f x (%.2f-%.2f), CPU time ratio median "
              "%.2f x (max %.2f), page faults %.2f x, longest unhandled gap %.0f ms, text shown "
              "%.1f MB, store %.1f MB (%.2f x), resident growth %.1f MB (%.2f x)\n",
              mode, Median(runs.seconds), Median(runs.ratios), Min(runs.ratios), Max(runs.ratios),
              Median(runs.cpuRatios), Max(runs.cpuRatios), Median(runs.faultRatios),
              last.longestGapMs, last.shownBytes / 1e6, last.structureBytes / 1e6,
              double(last.structureBytes) / double(last.shownBytes), last.residentKb / 1024.0,
              last.residentKb * 1024.0 / double(last.shownBytes));
}

// An anchor's runs: time, CPU time and the bytes of the last.
struct AnchorRuns {
  std::vector<double> seconds, cpuSeconds;
  std::size_t bytes = 0;

  void Add(const AnchorRun& before, const AnchorRun& after) {
    for (const AnchorRun& run : {before, after}) {
      seconds.push_back(run.seconds);
      cpuSeconds.push_back(run.used.cpuSeconds);
    }
    bytes = after.bytes;
  }
};

void CheckSame(const QByteArray& shown, const QByteArray& anchor, const char* what) {
  if (shown == anchor) return;
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

void RunShape(BenchHost& host, const QTemporaryDir& dir, const Shape& shape) {
  AnchorRuns leans, batches;
  ModeRuns grids, texts;
  const std::string anchorFile = dir.filePath("anchor.txt").toStdString();
  for (int round = 0; round < kRounds; ++round) {
    const AnchorRun leanBefore = RunLean(shape);
    const Fill grid = RunWindow(host, true, shape);
    CheckRows(grid, "grid", shape);
    CheckSame(grid.digest, leanBefore.digest, "grid mode holds other values than the lean loop read");
    const AnchorRun leanAfter = RunLean(shape);
    const AnchorRun batchBefore = RunAnchor(shape, anchorFile);
    const Fill text = RunWindow(host, false, shape);
    CheckRows(text, "text", shape);
    CheckSame(text.digest, batchBefore.digest, "text mode showed other text than the batch run wrote");
    const AnchorRun batchAfter = RunAnchor(shape, anchorFile);
    leans.Add(leanBefore, leanAfter);
    batches.Add(batchBefore, batchAfter);
    grids.Add(grid, leanBefore, leanAfter);
    texts.Add(text, batchBefore, batchAfter);
  }
  std::printf("%s, %s, %d rounds (lean, grid, lean, batch, text, batch), load %s\n", shape.name.c_str(),
              shape.source.name.c_str(), kRounds, LoadAverage().c_str());
  std::printf("  grid's anchor (plain ODBC loop keeping the values): median %.2f s, CPU time %.2f s, "
              "values %.1f MB\n",
              Median(leans.seconds), Median(leans.cpuSeconds), leans.bytes / 1e6);
  std::printf("  text's anchor (batch run into a file): median %.2f s, CPU time %.2f s, written %.1f MB\n",
              Median(batches.seconds), Median(batches.cpuSeconds), batches.bytes / 1e6);
  PrintMode("grid", grids);
  PrintMode("text", texts);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir dir;
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  LoadSettingsGlobals();
  // Usage: QueryWindowBench [rows [long-rows]] (default 100,000 and 1,000,000).
  const int kRows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  const int kLongRows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000000;
  const Source sqlite{"SQLite3 ODBC driver", "querywin_bench", "bench", ""};
  testenv::addSqliteDsn(sqlite.dsn, dir.filePath("big.db").toStdString());
  BenchHost host;
  SetHost(&host);
  TfrmAbout about;
  MakeSqliteData(sqlite, kRows, kLongRows);
  const std::string rows = std::to_string(kRows) + " rows x ";
  std::vector<Shape> shapes{{rows + "10 columns", "select * from big", kRows, sqlite},
                            {rows + "one 2,000-character value", "select v from wide", kRows, sqlite},
                            {std::to_string(kLongRows) + " rows x one TEXT column", "select * from texts", kLongRows, sqlite}};
  for (const testenv::ServerKind kind : {testenv::ServerKind::Postgres, testenv::ServerKind::Mariadb}) {
    const testenv::TestServer server(kind);
    if (!server.Available()) continue;
    const std::string database = server.CreateDatabase("querywin_bench");
    const Source source{server.IsMariadb() ? "MariaDB" : "PostgreSQL",
                        server.IsMariadb() ? "querywin_bench_maria" : "querywin_bench_pg", server.User(),
                        server.Password()};
    server.AddDsn(source.dsn, database);
    MakeServerData(server, database, kRows);
    shapes.push_back({rows + "one 2,000-character value", "select v from wide", kRows, source});
  }
  // QUERYWIN_BENCH_SHAPES: the numbers (from 1) of the shapes to run, for example "3 5".
  const QStringList chosen = qEnvironmentVariable("QUERYWIN_BENCH_SHAPES").split(' ', Qt::SkipEmptyParts);
  for (std::size_t i = 0; i < shapes.size(); ++i)
    if (chosen.isEmpty() || chosen.contains(QString::number(i + 1))) RunShape(host, dir, shapes[i]);
  SetHost(nullptr);
  CloseSettingsKey();
  return 0;
}
