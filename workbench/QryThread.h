#pragma once
// TQryThread: runs a query window's script on the window's connection, statement by statement, on
// a worker of its own, and reports to the connection's owner (a MessageReceiver) with
// WM_QUERY_STARTED, WM_QUERY_OUTPUT (lParam: the characters of one or more lines joined with line
// feeds, valid during the call), WM_RESULTSET_READY and WM_QUERY_FINISHED. Rows are fetched in
// blocks and reach the window in blocks of lines or grid rows that the worker queues without
// waiting; the messages and diagnostics, which wait, keep their order with them. The worker never
// touches a widget: in grid mode it hands headings and rows to the window's TResultPages on the
// GUI thread.
//
// A Stop ends the script: the statement it caught is cancelled in the driver while it executes,
// or its rows are no longer read; no later statement starts, and the last line says where the run
// stopped.
//
// A window that closes, or a connection that goes, while a script runs must first call
// TQryThread::CancelAndWait: it cancels the run and keeps the GUI thread serving the worker's
// hand-overs until the worker has left, so nothing is freed under it.
#include "ExactValueText.h"
#include "NulTextMark.h"

#include <sql.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBlockFetch;
class TDereviDB;
struct TResultColumn;

// Rows of text cells on their way to a grid, kept compact: the cells' bytes one after another.
class TGridRows {
 public:
  explicit TGridRows(int columns = 0) : columns_(columns) {}
  int Columns() const { return columns_; }
  std::size_t Rows() const { return columns_ ? ends_.size() / std::size_t(columns_) : 0; }
  // The number of the first row (rows count from 1 in a result).
  long FirstRow = 1;
  void Add(std::string_view text, bool null);
  // Empties the rows for a result of `columns` columns; the memory is kept for the next rows.
  void Reset(int columns);
  std::string_view Cell(std::size_t row, int column) const;
  bool IsNull(std::size_t row, int column) const;
  std::size_t Bytes() const { return bytes_.size(); }

 private:
  int columns_;
  std::string bytes_;
  std::vector<std::uint32_t> ends_;  // the end of each cell in bytes_, row after row
  std::vector<bool> nulls_;
};

// A query window's result pages in grid mode. Called on the GUI thread only.
class TResultPages {
 public:
  virtual ~TResultPages() = default;
  // A new page "Resultset # n" in front of the messages page, holding a grid with one column
  // more than `columns` (column 0, 50 pixels wide, numbers the rows), the headings in row 0 and
  // each column `pixels` wide; returns n, which is also the page's and the grid's tag.
  virtual int AddResultGrid(const std::vector<std::string>& headings,
                            const std::vector<int>& pixels) = 0;
  // Appends `rows` to grid `tag`, each with its number in column 0.
  virtual void AddResultGridRows(int tag, const TGridRows& rows) = 0;
};

class TWindowQueue;
template <typename Buffer>
class TSpareBuffers;

class TQryThread {
 public:
  // Starts a run at once; the run frees itself when its script is done. `pages`: grid mode.
  static void Start(TDereviDB& connection, TResultPages* pages, const std::string& script);

  // Whether a run is active on `connection`.
  static bool IsRunning(const TDereviDB& connection);
  // What the user is told when a command that needs the connection meets a running script.
  static constexpr const char* kRunningText =
      "A query is running in this window. Stop it or wait until it has finished.";
  // For work on the GUI thread that would use the connection beside the run (its statement,
  // its diagnostics): true, after telling the user, while a run is active on `connection` or a
  // Hold holds it.
  static bool RefuseWhileRunning(const TDereviDB& connection);

  // Work other than a run that needs the connection to itself while the window reacts (a catalog
  // read on a worker): while it lives, RefuseWhileRunning refuses with `refusal`.
  class Hold {
   public:
    Hold(const TDereviDB& connection, const char* refusal);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    const TDereviDB& connection_;
  };
  // On the GUI thread: cancels the run on `connection` (if any) and waits for it to end while
  // serving its hand-overs.
  static void CancelAndWait(TDereviDB& connection);
  // The same for every active run (the program is closing).
  static void CancelAllAndWait();

  // "Run cancelled at statement 2 of 5; ..." as the window shows it.
  static std::string CancelledText(std::size_t statement, std::size_t count);

  TQryThread(const TQryThread&) = delete;
  TQryThread& operator=(const TQryThread&) = delete;
  ~TQryThread();

 private:
  TQryThread(TDereviDB& connection, TResultPages* pages, std::string script);

  void Execute();
  std::vector<std::string> SplitScript() const;
  // Writes one result set with columns; false when a cancel cut it short.
  using ResultSetWriter = bool (TQryThread::*)(std::vector<TResultColumn>& columns);
  bool WriteTextResult(std::vector<TResultColumn>& columns);
  bool WriteGridResult(std::vector<TResultColumn>& columns);
  // Executes `statement` and walks its results: row counts and warnings here, result sets with
  // columns through `writeResultSet`.
  void RunStatement(const std::string& statement, ResultSetWriter writeResultSet);
  // The parts both modes share; each returns false when the run was cancelled or failed.
  bool ExecuteStatement(const std::string& statement, SQLRETURN& rc);
  bool ReportResultWarning(SQLRETURN rc);
  bool CountColumns(SQLSMALLINT& count);
  bool DescribeColumns(SQLSMALLINT count, std::vector<TResultColumn>& columns);
  // Binds the result's columns; a failure is reported and the result's rows are not read.
  bool Bind(TBlockFetch& block);
  // A grid cell's value: one cut at a buffer below the grid's limit is read on to that limit,
  // and `wanted` learns the buffer the column's values need.
  std::string_view GridValue(TBlockFetch& block, SQLULEN row, SQLSMALLINT column, SQLLEN& wanted);
  // What a grid cell shows of a value (GridValue where `readOn`, else the block's): bytes as their
  // hexadecimal literal, as text mode shows them.
  std::string_view GridCell(TBlockFetch& block, SQLULEN row, SQLSMALLINT column, bool readOn, SQLLEN& wanted);
  // Why row `row` of `block` (the result's row `number`) is not shown: a text with a NUL, or a
  // value whose driver's text is not the value; empty where it is shown.
  std::string GridRowRefusal(const TBlockFetch& block, SQLULEN row, long number, const std::vector<std::string>& names);
  // Fetch diagnostics as the run lists them. `valuesCutToShown`: the buffers hold only what is
  // shown, so a value cut to them is no news, as in the batch output.
  void ReportFetch(SQLRETURN rc, bool valuesCutToShown = false);
  void WriteRowCount(bool& written);
  // The connection's diagnostics of the statement; lines waiting for the window go first.
  std::string Report(SQLRETURN rc, bool warning = false);

  // Lines and grid rows reach the window in blocks: every kHandOverRows rows, kHandOverBytes or
  // kHandOverTime, whichever comes first, queued without waiting for the window, in buffers the
  // window hands back for the next blocks; everything that waits for the
  // window (messages, diagnostics, a new grid) first lets the queue empty, so order is kept.
  void AddLine(std::string_view line);
  bool HandOverDue(std::size_t rows, std::size_t bytes) const;
  void FlushLines();
  void HandOverRows(int tag, TGridRows& rows, long rowsSoFar);
  // Before a hand-over that waits: the queued lines and rows have reached the window.
  void Sync();
  void RunOnGuiThread(std::function<void()> work);
  void Send(int message);
  bool Cancelled() const;

  TDereviDB& DereviDB;
  std::string Script;
  TResultPages* Pages;
  // The settings as they were when the run started; the options dialog may change them meanwhile.
  std::string terminator_;
  bool byLine_;
  bool caseSensitive_;
  bool showWarnings_;
  bool rightAlignNums_;
  // Lines not handed over yet, joined with line feeds.
  std::string pendingLines_;
  std::size_t pendingLineCount_ = 0;
  std::chrono::steady_clock::time_point lastHandOver_;
  std::unique_ptr<TWindowQueue> queue_;
  std::unique_ptr<TSpareBuffers<std::string>> spareLines_;
  std::unique_ptr<TSpareBuffers<TGridRows>> spareRows_;
  // A long grid value read whole, and the pieces it is read in.
  std::string wholeValue_;
  std::vector<char> chunk_;
  // How the current result tells a SQLite text holding a NUL.
  TNulTextMark nulMark_;
  // Which columns of the grid's result are read as bytes, and the literal of the latest one.
  std::vector<bool> gridBytes_;
  std::string literal_;
  // How each grid column's exact text comes from its driver's (none for a column text mode
  // refuses whole: the grid shows its driver's text), and a value made exact.
  std::vector<TExactValueText> gridRules_;
  std::vector<SQLSMALLINT> ruledGridColumns_;  // the columns whose rule is not the driver's text
  std::string exact_;
};
