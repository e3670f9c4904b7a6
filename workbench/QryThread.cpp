#include "QryThread.h"

#include "Glob.h"
#include "Host.h"
#include "SourceRoutes.h"
#include "BlockFetch.h"
#include "TextResultColumns.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Value buffers: a grid cell shows up to 32767 bytes of a value. Where the driver cannot read a
// cut value of a block's row again, rows come one a fetch into buffers of the column's size, at
// most kFirstGridValueBytes until longer values are seen: a driver may fill a whole buffer
// whatever the value's length.
constexpr SQLLEN kGridValueBytes = 32768;
// A binary value shows as its hexadecimal literal in as many characters as a text shows bytes.
constexpr SQLLEN kGridCharacters = kGridValueBytes - 1;
constexpr SQLLEN kGridBinaryBytes = HexLiteralBytesShown(kGridCharacters);
constexpr SQLLEN kFirstGridValueBytes = 512;
constexpr std::size_t kBlockBufferBytes = 4 << 20;
constexpr SQLULEN kMaxRowsPerBlock = 1000;
// Rows reach the window in hand-overs of at most this many rows, or after this long.
constexpr std::size_t kHandOverRows = 1000;
// Bytes of long values: the window takes a hand-over in a few milliseconds, and its first touch
// of fresh memory for them is what costs there.
constexpr std::size_t kHandOverBytes = 256 << 10;
constexpr auto kHandOverTime = std::chrono::milliseconds(50);

// Connections with an active run (a connection appears once per run).
std::mutex runsGuard;
std::condition_variable runsChanged;
std::vector<TDereviDB*> activeRuns;
// Connections held by other work, with what the user is told meanwhile.
std::vector<std::pair<const TDereviDB*, const char*>> holds;

// Bytes of result that may wait for the window before the worker waits for it.
constexpr std::size_t kMaxQueuedBytes = 8 << 20;
// The window runs queued hand-overs for at most this long before it handles other events.
constexpr auto kDrainSlice = std::chrono::milliseconds(20);

// The bytes of a value the grid reads at most: a text's, or a binary value's that its literal shows.
SQLLEN GridLimitBytes(bool bytes) { return bytes ? kGridBinaryBytes : kGridValueBytes; }

// Whether a value of the block is cut at the grid's limit.
bool CutAtLimit(const TBlockFetch& block, const std::vector<bool>& bytes) {
  for (SQLULEN r = 0; r < block.Rows(); ++r)
    for (SQLSMALLINT c = 0; c < SQLSMALLINT(bytes.size()); ++c)
      if (block.ValueBytes(c) >= GridLimitBytes(bytes[std::size_t(c)]) && block.IsCut(r, c)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- hand-overs that do not wait

// Work for the window queued by the worker and run on the GUI thread in order, in slices, so the
// window keeps answering events while a large result arrives.
class TWindowQueue {
 public:
  void Push(std::function<void()> work, std::size_t bytes) {
    std::unique_lock lock(guard_);
    changed_.wait(lock, [&] { return bytes_ <= kMaxQueuedBytes; });
    items_.emplace_back(std::move(work), bytes);
    bytes_ += bytes;
    if (!scheduled_) {
      scheduled_ = true;
      lock.unlock();
      CurrentHost().PostWork([this] { Drain(); });
    }
  }
  void WaitUntilEmpty() {
    std::unique_lock lock(guard_);
    changed_.wait(lock, [&] { return !scheduled_; });
  }

 private:
  void Drain() {
    const auto until = std::chrono::steady_clock::now() + kDrainSlice;
    std::unique_lock lock(guard_);
    while (!items_.empty()) {
      auto [work, bytes] = std::move(items_.front());
      items_.pop_front();
      lock.unlock();
      try {
        work();
      } catch (...) {
        // A failing window must not take the worker down; the run goes on.
      }
      lock.lock();
      bytes_ -= bytes;
      changed_.notify_all();
      if (!items_.empty() && std::chrono::steady_clock::now() >= until) {
        lock.unlock();
        CurrentHost().PostWork([this] { Drain(); });
        return;
      }
    }
    scheduled_ = false;
    changed_.notify_all();
  }

  std::mutex guard_;
  std::condition_variable changed_;
  std::deque<std::pair<std::function<void()>, std::size_t>> items_;
  std::size_t bytes_ = 0;
  bool scheduled_ = false;  // a drain is queued or running
};

// ---------------------------------------------------------------- buffers coming back

// The window hands back the buffers it has taken the lines or rows out of, and the worker fills
// them again: a large result then runs through a few warm buffers instead of fresh memory for
// every block, which the window would also have to give back to the system.
template <typename Buffer>
class TSpareBuffers {
 public:
  Buffer Take() {
    std::lock_guard lock(guard_);
    if (spares_.empty()) return Buffer();
    Buffer buffer = std::move(spares_.back());
    spares_.pop_back();
    return buffer;
  }
  void Give(Buffer&& buffer) {
    std::lock_guard lock(guard_);
    if (spares_.size() < kMaxSpares) spares_.push_back(std::move(buffer));
  }

 private:
  // More than this many are only seen after the window stalled; the rest go.
  static constexpr std::size_t kMaxSpares = 8;
  std::mutex guard_;
  std::vector<Buffer> spares_;
};

// ---------------------------------------------------------------- rows for a grid

void TGridRows::Add(std::string_view text, bool null) {
  bytes_.append(text);
  ends_.push_back(std::uint32_t(bytes_.size()));
  nulls_.push_back(null);
}

void TGridRows::Reset(int columns) {
  columns_ = columns;
  FirstRow = 1;
  bytes_.clear();
  ends_.clear();
  nulls_.clear();
}

std::string_view TGridRows::Cell(std::size_t row, int column) const {
  const std::size_t cell = row * std::size_t(columns_) + std::size_t(column);
  const std::uint32_t begin = cell == 0 ? 0 : ends_[cell - 1];
  return std::string_view(bytes_).substr(begin, ends_[cell] - begin);
}

bool TGridRows::IsNull(std::size_t row, int column) const {
  return nulls_[row * std::size_t(columns_) + std::size_t(column)];
}

// ---------------------------------------------------------------- the run's life

void TQryThread::Start(TDereviDB& connection, TResultPages* pages, const std::string& script) {
  {
    std::lock_guard lock(runsGuard);
    activeRuns.push_back(&connection);
  }
  TQryThread* run = new TQryThread(connection, pages, script);
  std::thread([run] {
    TDereviDB* key = &run->DereviDB;
    run->Execute();
    delete run;
    {
      std::lock_guard lock(runsGuard);
      activeRuns.erase(std::find(activeRuns.begin(), activeRuns.end(), key));
    }
    runsChanged.notify_all();
  }).detach();
}

TQryThread::TQryThread(TDereviDB& connection, TResultPages* pages, std::string script)
    : DereviDB(connection),
      Script(std::move(script)),
      Pages(pages),
      terminator_(QueryTerminator),
      byLine_(TermOnNewLine),
      caseSensitive_(TermIsCaseSensitive),
      showWarnings_(ShowWarnings),
      rightAlignNums_(RightAlignNums),
      queue_(std::make_unique<TWindowQueue>()),
      spareLines_(std::make_unique<TSpareBuffers<std::string>>()),
      spareRows_(std::make_unique<TSpareBuffers<TGridRows>>()) {}

TQryThread::~TQryThread() = default;

bool TQryThread::IsRunning(const TDereviDB& connection) {
  std::lock_guard lock(runsGuard);
  return std::find(activeRuns.begin(), activeRuns.end(), &connection) != activeRuns.end();
}

bool TQryThread::RefuseWhileRunning(const TDereviDB& connection) {
  const char* refusal = nullptr;
  if (IsRunning(connection)) {
    refusal = kRunningText;
  } else {
    std::lock_guard lock(runsGuard);
    const auto held = std::find_if(holds.begin(), holds.end(), [&](const auto& hold) { return hold.first == &connection; });
    if (held != holds.end()) refusal = held->second;
  }
  if (!refusal) return false;
  ShowInfoMsg(refusal);
  return true;
}

TQryThread::Hold::Hold(const TDereviDB& connection, const char* refusal) : connection_(connection) {
  std::lock_guard lock(runsGuard);
  holds.emplace_back(&connection, refusal);
}

TQryThread::Hold::~Hold() {
  std::lock_guard lock(runsGuard);
  holds.erase(std::find_if(holds.begin(), holds.end(), [&](const auto& hold) { return hold.first == &connection_; }));
}

void TQryThread::CancelAndWait(TDereviDB& connection) {
  if (!IsRunning(connection)) return;
  connection.Cancel();
  std::unique_lock lock(runsGuard);
  while (std::find(activeRuns.begin(), activeRuns.end(), &connection) != activeRuns.end()) {
    lock.unlock();
    CurrentHost().ProcessPendingMessages();  // the worker may be waiting for a hand-over
    lock.lock();
    runsChanged.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void TQryThread::CancelAllAndWait() {
  std::vector<TDereviDB*> running;
  {
    std::lock_guard lock(runsGuard);
    running = activeRuns;
  }
  for (TDereviDB* connection : running) connection->Cancel();
  std::unique_lock lock(runsGuard);
  while (!activeRuns.empty()) {
    lock.unlock();
    CurrentHost().ProcessPendingMessages();
    lock.lock();
    runsChanged.wait_for(lock, std::chrono::milliseconds(5));
  }
}

std::string TQryThread::CancelledText(std::size_t statement, std::size_t count) {
  const std::string where = "Run cancelled at statement " + std::to_string(statement) + " of " + std::to_string(count);
  return statement < count ? where + "; the statements after it were not run." : where + ".";
}

// ---------------------------------------------------------------- the script

std::vector<std::string> TQryThread::SplitScript() const {
  std::vector<std::string> statements;
  StatementReader reader(Script, caseSensitive_, terminator_, byLine_, SqlDialectOf(DereviDB.GetDBMSName()));
  for (std::string statement; reader.Next(statement);)
    if (!statement.empty()) statements.push_back(std::move(statement));
  return statements;
}

void TQryThread::Execute() {
  Send(WM_QUERY_STARTED);
  lastHandOver_ = std::chrono::steady_clock::now();
  const std::vector<std::string> statements = SplitScript();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    // A Stop ends the script: the statement it caught is the last one started.
    if (!Cancelled())
      RunStatement(statements[i], Pages ? &TQryThread::WriteGridResult : &TQryThread::WriteTextResult);
    if (Cancelled()) {
      AddLine(CancelledText(i + 1, statements.size()));
      break;
    }
  }
  Send(WM_QUERY_FINISHED);
}

bool TQryThread::WriteTextResult(std::vector<TResultColumn>& described) {
  TTextResultColumns columns(std::move(described), DereviDB.hStmt, DereviDB.GetDBMSName(), nulMark_);
  if (const std::string refusal = columns.Refusal(); !refusal.empty()) {
    AddLine(refusal);
    return true;
  }
  std::string heading, rule;
  columns.AppendHeadings(heading, rule);
  AddLine(heading);
  AddLine(rule);
  TBlockFetch block(DereviDB.hStmt, columns.ValueBytes(), kBlockBufferBytes, kMaxRowsPerBlock,
                    DereviDB.DriverRowsPerFetch);
  columns.ReadBytesOf(block);
  if (!Bind(block)) return true;
  long rows = 0;
  for (;;) {
    if (Cancelled()) return false;
    const SQLRETURN rc = block.Next();
    for (SQLULEN r = 0; r < block.Rows(); ++r) {
      if (pendingLineCount_ > 0) pendingLines_ += '\n';
      if (!block.RowFailed(r)) columns.AppendRow(pendingLines_, block, r, rightAlignNums_, rows + 1);
      ++pendingLineCount_;
      ++rows;
    }
    ReportFetch(rc, true);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    if (HandOverDue(pendingLineCount_, pendingLines_.size())) FlushLines();
  }
  AddLine(" ");
  AddLine(RowsAffectedText(rows));
  AddLine(" ");
  return true;
}

bool TQryThread::WriteGridResult(std::vector<TResultColumn>& columns) {
  const SQLSMALLINT count = SQLSMALLINT(columns.size());
  std::vector<std::string> headings;
  std::vector<int> pixels;
  std::vector<SQLLEN> valueBytes;
  gridBytes_.clear();
  gridRules_.clear();
  ruledGridColumns_.clear();
  const std::string dbms = DereviDB.GetDBMSName();
  for (SQLSMALLINT c = 0; c < count; ++c) {
    TResultColumn& column = columns[std::size_t(c)];
    const bool bytes = ShowsBytesAsLiteral(column, DereviDB.hStmt, SQLUSMALLINT(c + 1), dbms);
    gridBytes_.push_back(bytes);
    const TExactValueText rule(DereviDB.hStmt, SQLUSMALLINT(c + 1), dbms);
    gridRules_.push_back(rule.Refusal(column.Name).empty() ? rule : TExactValueText());
    if (!gridRules_.back().GivesValuesAsTheyAre() && !bytes) ruledGridColumns_.push_back(c);
    headings.push_back(column.Name);
    pixels.push_back(ResultColumnPixels(column));
    // A cell shows the whole value up to its limit.
    column.Width = int(column.DisplaySize > 0 ? std::min(column.DisplaySize, kGridCharacters) : kGridCharacters);
    valueBytes.push_back(bytes ? HexLiteralBytesShown(column.Width) : ShownValueBytes(column, kGridValueBytes));
  }
  const bool blocks = CanReadWholeInBlocks(DereviDB.hDbc);
  if (!blocks)
    for (SQLLEN& bytes : valueBytes) bytes = std::min(bytes, kFirstGridValueBytes);
  if (nulMark_.Marked()) valueBytes.push_back(kNulMarkBytes);
  int tag = 0;
  RunOnGuiThread([&] { tag = Pages->AddResultGrid(headings, pixels); });
  Send(WM_RESULTSET_READY);
  TBlockFetch block(DereviDB.hStmt, valueBytes, kBlockBufferBytes, blocks ? kMaxRowsPerBlock : 1,
                    DereviDB.DriverRowsPerFetch);
  for (SQLSMALLINT c = 0; c < count; ++c)
    if (gridBytes_[std::size_t(c)]) block.ReadAsBytes(c);
  if (!Bind(block)) return true;
  TGridRows pending = spareRows_->Take();
  pending.Reset(count);
  long rows = 0;
  for (;;) {
    if (Cancelled()) {
      HandOverRows(tag, pending, rows);
      return false;
    }
    const SQLRETURN rc = block.Next();
    // Read before the rows: reading a value on clears them. A value cut only to be read on is no news.
    if (rc == SQL_SUCCESS_WITH_INFO && !(OnlyValuesCutAtTheirBuffers(DereviDB.hStmt) && !CutAtLimit(block, gridBytes_)))
      ReportFetch(rc);
    // A failed block's rows are shown as they came: its diagnostics are reported after them.
    const bool readOn = SQL_SUCCEEDED(rc);
    std::vector<SQLLEN> wanted(valueBytes.size(), 0);
    for (SQLULEN r = 0; r < block.Rows(); ++r) {
      const bool failed = block.RowFailed(r);
      // A value the driver does not give as it is ends the grid where a failing row would.
      if (const std::string refusal = failed ? std::string() : GridRowRefusal(block, r, rows + 1, headings);
          !refusal.empty()) {
        HandOverRows(tag, pending, rows);
        AddLine(WriteDebugLog(refusal));
        AddLine(RowsAffectedText(rows));
        return true;
      }
      for (SQLSMALLINT c = 0; c < count; ++c) {
        std::string_view cell = failed ? std::string_view() : GridCell(block, r, c, readOn, wanted[std::size_t(c)]);
        // The row was checked: a rule here only gives a value's exact form (MariaDB's BIT(1) as 0 or 1).
        if (!failed && !block.IsNull(r, c) && !gridRules_[std::size_t(c)].GivesValuesAsTheyAre()) {
          std::string reason;
          gridRules_[std::size_t(c)].Apply(cell, exact_, reason);
        }
        pending.Add(cell, !failed && block.IsNull(r, c));
      }
      ++rows;
    }
    if (!readOn) {
      HandOverRows(tag, pending, rows);
      ReportFetch(rc);
      break;
    }
    for (SQLSMALLINT c = 0; c < count; ++c)
      if (wanted[std::size_t(c)] > block.ValueBytes(c) && !SQL_SUCCEEDED(block.Resize(c, wanted[std::size_t(c)])))
        return Bind(block);
    if (HandOverDue(pending.Rows(), pending.Bytes())) HandOverRows(tag, pending, rows);
  }
  AddLine(RowsAffectedText(rows));
  return true;
}

void TQryThread::RunStatement(const std::string& statement, ResultSetWriter writeResultSet) {
  SQLRETURN rc = SQL_SUCCESS;
  if (ExecuteStatement(statement, rc)) {
    do {
      bool written = ReportResultWarning(rc);
      SQLSMALLINT count = 0;
      if (!CountColumns(count)) break;
      if (count == 0) {
        WriteRowCount(written);
      } else {
        nulMark_ = TNulTextMark(DereviDB.hStmt, count, DereviDB.GetDBMSName());
        std::vector<TResultColumn> columns;
        if (!DescribeColumns(nulMark_.Shown(), columns)) break;
        if (!(this->*writeResultSet)(columns)) break;
      }
      rc = SQLMoreResults(DereviDB.hStmt);
    } while ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && !Cancelled());
  }
  SQLFreeStmt(DereviDB.hStmt, SQL_CLOSE);
}

// ---------------------------------------------------------------- shared steps

bool TQryThread::ExecuteStatement(const std::string& statement, SQLRETURN& rc) {
  WriteDebugLog(statement);
  FlushLines();
  // Only while the statement executes may a Stop cancel it in the driver; afterwards the worker
  // alone stops reading, so no cancel ever races a fetch.
  if (!DereviDB.BeginExecution()) return false;
  rc = RunScriptStatement(DereviDB, statement);
  DereviDB.EndExecution();
  if (Cancelled()) return false;
  // SQL_NO_DATA: a searched update or delete that touched no row; its count is read as usual.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return true;
  WriteDebugLog(Report(rc));
  return false;
}

bool TQryThread::ReportResultWarning(SQLRETURN rc) {
  if (rc != SQL_SUCCESS_WITH_INFO || !showWarnings_) return false;
  Report(rc, true);
  return true;
}

bool TQryThread::CountColumns(SQLSMALLINT& count) {
  count = 0;
  SQLRETURN rc = SQLNumResultCols(DereviDB.hStmt, &count);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(Report(rc));
    count = 0;
  }
  return !Cancelled();
}

bool TQryThread::DescribeColumns(SQLSMALLINT count, std::vector<TResultColumn>& columns) {
  const std::string dbms = DereviDB.GetDBMSName();
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    if (Cancelled()) return false;
    columns.push_back(DescribeResultColumn(DereviDB.hStmt, SQLUSMALLINT(c), dbms));
  }
  return true;
}

std::string_view TQryThread::GridCell(TBlockFetch& block, SQLULEN row, SQLSMALLINT column, bool readOn,
                                      SQLLEN& wanted) {
  const std::string_view value = readOn ? GridValue(block, row, column, wanted) : block.Value(row, column);
  if (!gridBytes_[std::size_t(column)] || block.IsNull(row, column)) return value;
  literal_ = ShownHexLiteral(value, kGridCharacters);
  return literal_;
}

std::string_view TQryThread::GridValue(TBlockFetch& block, SQLULEN row, SQLSMALLINT column, SQLLEN& wanted) {
  const SQLLEN limit = GridLimitBytes(gridBytes_[std::size_t(column)]);
  if (!block.IsCut(row, column) || block.ValueBytes(column) >= limit) return block.Value(row, column);
  std::string problem;
  if (!block.ReadWhole(row, column, chunk_, wholeValue_, problem)) {
    WriteDebugLog(problem.empty() ? Report(SQL_ERROR) : problem);
    return block.Value(row, column);
  }
  // Bytes are cut where their literal is (GridCell).
  if (!gridBytes_[std::size_t(column)] && SQLLEN(wholeValue_.size()) >= limit)
    wholeValue_ = DropIncompleteTail(wholeValue_.substr(0, std::size_t(limit - 1)));
  // Room for twice the longest value seen, so a column of growing values is seldom read twice.
  wanted = std::max(wanted, std::min(limit, SQLLEN(wholeValue_.size()) * 2 + 1));
  return wholeValue_;
}

std::string TQryThread::GridRowRefusal(const TBlockFetch& block, SQLULEN row, long number,
                                       const std::vector<std::string>& names) {
  if (std::string refusal = nulMark_.RowRefusal(block, row, number, names); !refusal.empty()) return refusal;
  for (const SQLSMALLINT column : ruledGridColumns_) {
    if (block.IsNull(row, column)) continue;
    std::string_view value = block.Value(row, column);
    const std::string_view given = value;
    std::string reason;
    if (!gridRules_[std::size_t(column)].Apply(value, exact_, reason))
      return NotTheValueText(number, names[std::size_t(column)], given, reason);
  }
  return {};
}

bool TQryThread::Bind(TBlockFetch& block) {
  const SQLRETURN rc = block.Bind();
  if (SQL_SUCCEEDED(rc)) return true;
  WriteDebugLog("SQLBindCol returned an error. Message is: ");
  WriteDebugLog(Report(rc));
  return false;
}

void TQryThread::ReportFetch(SQLRETURN rc, bool valuesCutToShown) {
  if (rc == SQL_ERROR) {
    WriteDebugLog("SQLFetch returned an error. Message is: ");
    WriteDebugLog(Report(rc));
  } else if (rc == SQL_SUCCESS_WITH_INFO && !valuesCutToShown) {
    WriteDebugLog(Report(rc));
  }
}

void TQryThread::WriteRowCount(bool& written) {
  SQLLEN count = -1;
  SQLRETURN rc = SQLRowCount(DereviDB.hStmt, &count);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog("SQLRowCount returned an error");
    WriteDebugLog(Report(rc));
  }
  if (count > 0) {
    AddLine(" ");
    AddLine(RowsAffectedText(count));
    written = true;
  } else if (!written) {
    AddLine(kNoDataText);
  }
}

std::string TQryThread::Report(SQLRETURN rc, bool warning) {
  Sync();
  return warning ? DereviDB.ReportWarning(rc, SQL_HANDLE_STMT, DereviDB.hStmt)
                 : DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt);
}

// ---------------------------------------------------------------- hand-overs

void TQryThread::AddLine(std::string_view line) {
  if (pendingLineCount_ > 0) pendingLines_ += '\n';
  pendingLines_.append(line);
  ++pendingLineCount_;
}

bool TQryThread::HandOverDue(std::size_t rows, std::size_t bytes) const {
  return rows >= kHandOverRows || bytes >= kHandOverBytes ||
         std::chrono::steady_clock::now() - lastHandOver_ >= kHandOverTime;
}

void TQryThread::FlushLines() {
  if (pendingLineCount_ == 0) return;
  if (DereviDB.Owner) {
    const std::size_t bytes = pendingLines_.size();
    queue_->Push([owner = DereviDB.Owner, spares = spareLines_.get(),
                  lines = std::move(pendingLines_)]() mutable {
      owner->HandleMessage(WM_QUERY_OUTPUT, 0, reinterpret_cast<std::intptr_t>(lines.c_str()));
      spares->Give(std::move(lines));
    }, bytes);
    pendingLines_ = spareLines_->Take();
  }
  pendingLines_.clear();
  pendingLineCount_ = 0;
  lastHandOver_ = std::chrono::steady_clock::now();
}

void TQryThread::HandOverRows(int tag, TGridRows& rows, long rowsSoFar) {
  if (rows.Rows() > 0) {
    const std::size_t bytes = rows.Bytes() + rows.Rows() * std::size_t(rows.Columns()) * 8;
    const int columns = rows.Columns();
    queue_->Push([pages = Pages, spares = spareRows_.get(), tag, block = std::move(rows)]() mutable {
      pages->AddResultGridRows(tag, block);
      spares->Give(std::move(block));
    }, bytes);
    rows = spareRows_->Take();
    rows.Reset(columns);
  }
  rows.FirstRow = rowsSoFar + 1;
  lastHandOver_ = std::chrono::steady_clock::now();
}

void TQryThread::Sync() {
  FlushLines();
  queue_->WaitUntilEmpty();
}

void TQryThread::RunOnGuiThread(std::function<void()> work) {
  FlushLines();
  queue_->Push(std::move(work), 0);
  queue_->WaitUntilEmpty();
}

void TQryThread::Send(int message) {
  Sync();
  if (!DereviDB.Owner) return;
  try {
    CurrentHost().SendMessage(*DereviDB.Owner, message, 0, 0);
  } catch (...) {
  }
}

bool TQryThread::Cancelled() const { return DereviDB.Cancelled.load(); }
