// A query window fills a 100,000-row, 10-column result from the SQLite3 ODBC driver, in grid mode
// and in text mode. Measured against the batch run of the same statement into a file (the anchor,
// same driver and data, no window): fill time and its ratio to the anchor, the longest time the
// window left its events unhandled, and the memory the result takes against the data's text size.
#include "About.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "QtHost.h"
#include "ResultText.h"
#include "StringGrid.h"
#include "Todbc.h"
#include "Work.h"
#include "ui_Work.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 100000;
constexpr const char* kSelect = "select * from big";

// The Qt host, with the login answered for the benchmark's data source.
class BenchHost final : public Host {
 public:
  explicit BenchHost(std::string dsn) : dsn_(std::move(dsn)) {}
  void ShowMessage(MessageKind, const std::string&, const std::string& text, MessageReceiver*) override {
    std::fprintf(stderr, "box: %s\n", text.c_str());
  }
  bool AskYesNo(const std::string&) override { return true; }
  bool Login(LoginRequest& request) override {
    request.dsn = dsn_;
    request.uid = "bench";
    return true;
  }
  void ShowProgress(const std::string&, int, int) override {}
  void ProcessPendingMessages() override { qt_.ProcessPendingMessages(); }
  void SetBusyCursor(bool busy) override { qt_.SetBusyCursor(busy); }
  std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                            std::intptr_t lParam) override {
    return qt_.SendMessage(receiver, message, wParam, lParam);
  }
  std::string BrowseForFolder(const std::string&) override { return {}; }
  std::string SelectOpenFile(const std::string&) override { return {}; }

 private:
  QtHost qt_;
  std::string dsn_;
};

long ResidentKb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toLong();
  return 0;
}

void MakeData(const std::string& dsn) {
  TDereviDB db("bench", "", dsn, "");
  db.ExecDerevi(
      "create table big(id integer, code varchar(12), name varchar(40), qty integer, price real, "
      "made date, note varchar(60), flag integer, ratio real, tail varchar(20))");
  db.ExecDerevi(
      "insert into big with recursive n(x) as (select 1 union all select x + 1 from n where x < " +
      std::to_string(kRows) +
      ") select x, 'C' || (x * 7919 % 100000), 'Customer name number ' || x, x % 1000, "
      "round(x * 1.37, 2), date('2020-01-01', '+' || (x % 1500) || ' days'), "
      "case when x % 10 = 0 then null else 'a note about row ' || x end, x % 2, x / 3.0, "
      "'tail-' || (x % 97) from n");
}

struct Fill {
  double seconds = 0;
  double longestGapMs = 0;
  long residentKb = 0;
  std::size_t structureBytes = 0;
  std::size_t dataBytes = 0;   // the values as text
  std::size_t shownBytes = 0;  // text mode: the lines as shown
};

Fill RunWindow(bool grid) {
  ResultInGrid = grid;
  malloc_trim(0);
  Fill fill;
  auto* window = new TfrmWork();
  window->resize(1000, 700);
  window->show();
  QTest::qWait(100);
  const long before = ResidentKb();
  window->Form()->txtQuery->setText(kSelect);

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
  clock.start();
  sinceTick.start();
  ticker.start();
  QTest::mouseClick(window->Form()->btnRunQuery, Qt::LeftButton);
  while (window->IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  fill.seconds = clock.nsecsElapsed() / 1e9;
  ticker.stop();
  QTest::qWait(100);
  malloc_trim(0);
  fill.residentKb = ResidentKb() - before;

  if (grid) {
    const TStringGridModel& model = window->GridOnSheet(1)->Grid();
    fill.structureBytes = model.MemoryUsed();
    for (int row = 1; row < model.RowCount(); ++row)
      for (int col = 1; col < model.ColCount(); ++col) fill.dataBytes += model.Cell(col, row).size();
  } else {
    const TResultText& text = *window->Form()->txtAnswer;
    fill.structureBytes = text.MemoryUsed();
    for (int line = 0; line < text.LineCount(); ++line)
      fill.shownBytes += std::size_t(text.Line(line).toUtf8().size());
  }
  delete window;
  return fill;
}

double RunAnchor(const std::string& dsn, const std::string& file) {
  QElapsedTimer clock;
  clock.start();
  TDereviDB db("bench", "", dsn, file);
  db.ExecuteToFile(kSelect);
  return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir dir;
  OpenSettingsKey(std::make_unique<QSettings>(dir.filePath("Sabrel.conf"), QSettings::IniFormat));
  LoadSettingsGlobals();
  const std::string dsn = "querywin_bench";
  testenv::addSqliteDsn(dsn, dir.filePath("big.db").toStdString());
  BenchHost host(dsn);
  SetHost(&host);
  TfrmAbout about;
  MakeData(dsn);

  const double anchor = RunAnchor(dsn, dir.filePath("anchor.txt").toStdString());
  const Fill grid = RunWindow(true);
  const Fill text = RunWindow(false);
  const double anchorAgain = RunAnchor(dsn, dir.filePath("anchor2.txt").toStdString());
  const double anchorBest = std::min(anchor, anchorAgain);

  std::printf("%d rows x 10 columns, SQLite3 ODBC driver\n", kRows);
  std::printf("anchor (batch run into a file): %.2f s\n", anchorBest);
  std::printf("grid mode: %.2f s (%.2f x anchor), longest unhandled gap %.0f ms, data text %.1f MB, "
              "grid store %.1f MB (%.2f x), resident growth %.1f MB (%.2f x)\n",
              grid.seconds, grid.seconds / anchorBest, grid.longestGapMs, grid.dataBytes / 1e6,
              grid.structureBytes / 1e6, double(grid.structureBytes) / double(grid.dataBytes),
              grid.residentKb / 1024.0, grid.residentKb * 1024.0 / double(grid.dataBytes));
  std::printf("text mode: %.2f s (%.2f x anchor), longest unhandled gap %.0f ms, data text %.1f MB, "
              "text shown %.1f MB, text store %.1f MB (%.2f x data, %.2f x shown), resident growth "
              "%.1f MB (%.2f x data)\n",
              text.seconds, text.seconds / anchorBest, text.longestGapMs, grid.dataBytes / 1e6,
              text.shownBytes / 1e6, text.structureBytes / 1e6,
              double(text.structureBytes) / double(grid.dataBytes),
              double(text.structureBytes) / double(text.shownBytes), text.residentKb / 1024.0,
              text.residentKb * 1024.0 / double(grid.dataBytes));
  SetHost(nullptr);
  CloseSettingsKey();
  return 0;
}
