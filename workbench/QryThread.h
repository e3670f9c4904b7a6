#pragma once
// TQryThread: runs a query window's script on the window's connection, statement by statement, on
// a worker of its own, and reports to the connection's owner (a MessageReceiver) with
// WM_QUERY_STARTED, WM_QUERY_OUTPUT (lParam: the line's characters, valid during the call),
// WM_RESULTSET_READY and WM_QUERY_FINISHED, each handed to the GUI thread through the host and
// waited for. The worker never touches a widget: in grid mode it hands headings and rows to the
// window's TResultPages on the GUI thread the same way.
//
// A window that closes, or a connection that goes, while a script runs must first call
// TQryThread::CancelAndWait: it cancels the run and keeps the GUI thread serving the worker's
// hand-overs until the worker has left, so nothing is freed under it.
#include <sql.h>

#include <functional>
#include <string>
#include <vector>

class TDereviDB;
struct TResultColumn;

// A query window's result pages in grid mode. Called on the GUI thread only.
class TResultPages {
 public:
  virtual ~TResultPages() = default;
  // A new page "Resultset # n" in front of the messages page, holding a grid with one column
  // more than `columns` (column 0, 50 pixels wide, numbers the rows), the headings in row 0 and
  // each column `pixels` wide; returns n, which is also the page's and the grid's tag.
  virtual int AddResultGrid(const std::vector<std::string>& headings,
                            const std::vector<int>& pixels) = 0;
  // Adds one row to grid `tag`; when `cells` is given, the new row gets them from column 1 on and
  // `rowNumber` in column 0.
  virtual void AddResultGridRow(int tag, const std::vector<std::string>* cells, long rowNumber) = 0;
};

class TQryThread {
 public:
  // Starts a run at once; the run frees itself when its script is done. `pages`: grid mode.
  static void Start(TDereviDB& connection, TResultPages* pages, const std::string& script);

  // Whether a run is active on `connection`.
  static bool IsRunning(const TDereviDB& connection);
  // On the GUI thread: cancels the run on `connection` (if any) and waits for it to end while
  // serving its hand-overs.
  static void CancelAndWait(TDereviDB& connection);
  // The same for every active run (the program is closing).
  static void CancelAllAndWait();

  TQryThread(const TQryThread&) = delete;
  TQryThread& operator=(const TQryThread&) = delete;

 private:
  TQryThread(TDereviDB& connection, TResultPages* pages, std::string script);

  void Execute();
  void RunToText(const std::string& statement);
  void RunToGrid(const std::string& statement);
  // Writes one result set with columns; false when a cancel cut it short.
  using ResultSetWriter =
      std::function<bool(const std::vector<TResultColumn>& columns, std::vector<char>& buffer)>;
  // Executes `statement` and walks its results: row counts and warnings here, result sets with
  // columns through `writeResultSet`.
  void RunStatement(const std::string& statement, const ResultSetWriter& writeResultSet);
  // The parts both modes share; each returns false when the run was cancelled or failed.
  bool ExecuteStatement(const std::string& statement, SQLRETURN& rc);
  bool ReportResultWarning(SQLRETURN rc);
  bool CountColumns(SQLSMALLINT& count);
  bool DescribeColumns(SQLSMALLINT count, std::vector<TResultColumn>& columns);
  // SQL_SUCCESS or SQL_SUCCESS_WITH_INFO: a row; anything else ends the rows.
  SQLRETURN FetchRow();
  void WriteRowCount(bool& written);
  // A value as text (`bufferBytes` per read); false when the read failed.
  bool ReadValue(SQLUSMALLINT column, std::vector<char>& buffer, std::string& text);
  bool ReadLongValue(SQLUSMALLINT column, std::vector<char>& buffer, std::string& text);

  void SyncOutputLine(const std::string& line);
  void Send(int message);
  bool Cancelled() const;

  TDereviDB& DereviDB;
  std::string Script;
  std::string OutLine;
  TResultPages* Pages;
  // The settings as they were when the run started; the options dialog may change them meanwhile.
  std::string terminator_;
  bool byLine_;
  bool caseSensitive_;
  bool showWarnings_;
  bool rightAlignNums_;
};
