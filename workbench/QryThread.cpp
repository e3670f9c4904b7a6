#include "QryThread.h"

#include "Glob.h"
#include "Host.h"
#include "Todbc.h"
#include "TodbcExecute.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr std::size_t kValueBytes = 4096;
constexpr SQLLEN kTextWidthCap = 4096;
constexpr std::size_t kGridCellLimit = 32766;

// Connections with an active run (a connection appears once per run).
std::mutex runsGuard;
std::condition_variable runsChanged;
std::vector<TDereviDB*> activeRuns;

// Runs a piece of work on the GUI thread through the host and waits for it, the way every
// hand-over of the worker reaches the window.
class TGuiCall final : public MessageReceiver {
 public:
  explicit TGuiCall(std::function<void()> work) : work_(std::move(work)) {}
  std::intptr_t HandleMessage(int, std::intptr_t, std::intptr_t) override {
    work_();
    return 0;
  }

 private:
  std::function<void()> work_;
};

void RunOnGuiThread(std::function<void()> work) {
  TGuiCall call(std::move(work));
  try {
    CurrentHost().SendMessage(call, 0, 0, 0);
  } catch (...) {
    // A failing window must not take the worker down; the run goes on.
  }
}

}  // namespace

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
      rightAlignNums_(RightAlignNums) {}

bool TQryThread::IsRunning(const TDereviDB& connection) {
  std::lock_guard lock(runsGuard);
  return std::find(activeRuns.begin(), activeRuns.end(), &connection) != activeRuns.end();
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

// ---------------------------------------------------------------- the script

void TQryThread::Execute() {
  StatementReader statements(Script, caseSensitive_, terminator_, byLine_);
  Send(WM_QUERY_STARTED);
  for (std::string statement; statements.Next(statement);) {
    if (statement.empty()) continue;
    // After a cancel every remaining statement still runs; only its results are not read.
    if (Pages)
      RunToGrid(statement);
    else
      RunToText(statement);
  }
  Send(WM_QUERY_FINISHED);
}

void TQryThread::RunToText(const std::string& statement) {
  RunStatement(statement, [this](const std::vector<TResultColumn>& columns,
                                 std::vector<char>& buffer) {
    const SQLSMALLINT count = SQLSMALLINT(columns.size());
    std::vector<int> widths;
    std::vector<bool> numeric;
    std::string heading, rule;
    for (const TResultColumn& column : columns) {
      widths.push_back(ResultColumnWidth(column, kTextWidthCap));
      numeric.push_back(rightAlignNums_ && IsNumericSqlType(column.Type));
      heading += PadRight(column.Name, widths.back(), ' ') + ' ';
      rule += std::string(std::size_t(widths.back()), '-') + ' ';
    }
    SyncOutputLine(heading);
    SyncOutputLine(rule);
    long rows = 0;
    bool cancelled = false;
    for (;;) {
      if ((cancelled = Cancelled())) break;
      SQLRETURN fetched = FetchRow();
      if (fetched != SQL_SUCCESS && fetched != SQL_SUCCESS_WITH_INFO) {
        SyncOutputLine(" ");
        SyncOutputLine(RowsAffectedText(rows));
        SyncOutputLine(" ");
        break;
      }
      std::string line;
      for (SQLSMALLINT c = 0; c < count && !cancelled; ++c) {
        if ((cancelled = Cancelled())) break;
        std::string text;
        if (!ReadValue(SQLUSMALLINT(c + 1), buffer, text)) break;
        if (text.empty()) text = "NULL";
        line += numeric[std::size_t(c)] ? PadLeft(text, widths[std::size_t(c)], ' ')
                                        : PadRight(text, widths[std::size_t(c)], ' ');
        line += ' ';
      }
      if (cancelled) break;
      SyncOutputLine(line);
      ++rows;
    }
    return !cancelled;
  });
}

void TQryThread::RunToGrid(const std::string& statement) {
  RunStatement(statement, [this](const std::vector<TResultColumn>& columns,
                                 std::vector<char>& buffer) {
    const SQLSMALLINT count = SQLSMALLINT(columns.size());
    std::vector<std::string> headings;
    std::vector<int> pixels;
    for (const TResultColumn& column : columns) {
      headings.push_back(column.Name);
      pixels.push_back(ResultColumnPixels(column));
    }
    int tag = 0;
    RunOnGuiThread([&] { tag = Pages->AddResultGrid(headings, pixels); });
    Send(WM_RESULTSET_READY);
    long rows = 0;
    bool cancelled = false;
    std::vector<std::string> cells;
    for (;;) {
      if ((cancelled = Cancelled())) break;
      SQLRETURN fetched = FetchRow();
      const bool row = fetched == SQL_SUCCESS || fetched == SQL_SUCCESS_WITH_INFO;
      if (row) {
        cells.assign(std::size_t(count), std::string());
        for (SQLSMALLINT c = 0; c < count; ++c) {
          if ((cancelled = Cancelled())) break;
          if (!ReadLongValue(SQLUSMALLINT(c + 1), buffer, cells[std::size_t(c)])) break;
        }
        if (cancelled) break;
        ++rows;
      }
      RunOnGuiThread([&] { Pages->AddResultGridRow(tag, row ? &cells : nullptr, rows); });
      if (!row) {
        SyncOutputLine(RowsAffectedText(rows));
        break;
      }
    }
    return !cancelled;
  });
}

void TQryThread::RunStatement(const std::string& statement, const ResultSetWriter& writeResultSet) {
  SQLRETURN rc = SQL_SUCCESS;
  if (ExecuteStatement(statement, rc)) {
    std::vector<char> buffer(kValueBytes);
    do {
      bool written = ReportResultWarning(rc);
      SQLSMALLINT count = 0;
      if (!CountColumns(count)) break;
      if (count == 0) {
        WriteRowCount(written);
      } else {
        std::vector<TResultColumn> columns;
        if (!DescribeColumns(count, columns)) break;
        if (!writeResultSet(columns, buffer)) break;
      }
      rc = SQLMoreResults(DereviDB.hStmt);
    } while (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO);
  }
  SQLFreeStmt(DereviDB.hStmt, SQL_CLOSE);
}

// ---------------------------------------------------------------- shared steps

bool TQryThread::ExecuteStatement(const std::string& statement, SQLRETURN& rc) {
  WriteDebugLog(statement);
  rc = SQLExecDirect(DereviDB.hStmt, SqlText(statement), SQL_NTS);
  if (Cancelled()) return false;
  // SQL_NO_DATA: a searched update or delete that touched no row; its count is read as usual.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return true;
  WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
  return false;
}

bool TQryThread::ReportResultWarning(SQLRETURN rc) {
  if (rc != SQL_SUCCESS_WITH_INFO || !showWarnings_) return false;
  DereviDB.ReportWarning(rc, SQL_HANDLE_STMT, DereviDB.hStmt);
  return true;
}

bool TQryThread::CountColumns(SQLSMALLINT& count) {
  count = 0;
  SQLRETURN rc = SQLNumResultCols(DereviDB.hStmt, &count);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
    count = 0;
  }
  return !Cancelled();
}

bool TQryThread::DescribeColumns(SQLSMALLINT count, std::vector<TResultColumn>& columns) {
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    if (Cancelled()) return false;
    columns.push_back(DescribeResultColumn(DereviDB.hStmt, SQLUSMALLINT(c)));
  }
  return true;
}

SQLRETURN TQryThread::FetchRow() {
  SQLRETURN rc = SQLFetch(DereviDB.hStmt);
  if (rc == SQL_ERROR) {
    WriteDebugLog("SQLFetch returned an error. Message is: ");
    WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
  } else if (rc == SQL_SUCCESS_WITH_INFO) {
    WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
  }
  return rc;
}

void TQryThread::WriteRowCount(bool& written) {
  SQLLEN count = -1;
  SQLRETURN rc = SQLRowCount(DereviDB.hStmt, &count);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog("SQLRowCount returned an error");
    WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
  }
  if (count > 0) {
    SyncOutputLine(" ");
    SyncOutputLine(RowsAffectedText(count));
    written = true;
  } else if (!written) {
    SyncOutputLine(kNoDataText);
  }
}

bool TQryThread::ReadValue(SQLUSMALLINT column, std::vector<char>& buffer, std::string& text) {
  std::fill(buffer.begin(), buffer.end(), '\0');
  SQLLEN indicator = 0;
  SQLRETURN rc = SQLGetData(DereviDB.hStmt, column, SQL_C_CHAR, buffer.data(),
                            SQLLEN(buffer.size()), &indicator);
  if (rc == SQL_ERROR) {
    WriteDebugLog("SQLGetData returned an error. Message is: ");
    WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
    return false;
  }
  text = SQL_SUCCEEDED(rc) ? BufferText(buffer.data(), SQLLEN(buffer.size()), indicator)
                           : std::string();
  return true;
}

bool TQryThread::ReadLongValue(SQLUSMALLINT column, std::vector<char>& buffer, std::string& text) {
  std::fill(buffer.begin(), buffer.end(), '\0');
  SQLLEN indicator = 0;
  SQLRETURN rc = SQLGetData(DereviDB.hStmt, column, SQL_C_CHAR, buffer.data(),
                            SQLLEN(buffer.size()), &indicator);
  if (rc == SQL_ERROR) {
    WriteDebugLog("SQLGetData returned an error. Message is: ");
    WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
    return false;
  }
  if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) {
    text.clear();
    return true;
  }
  text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  if (rc != SQL_SUCCESS_WITH_INFO) return true;
  // A long value comes in pieces; the cell takes them up to the first piece boundary past its
  // limit, so a cut never lands inside a character.
  WriteDebugLog(DereviDB.ReportError(rc, SQL_HANDLE_STMT, DereviDB.hStmt));
  WriteDebugLog("SQLGetData is fetching more data");
  if (DereviDB.LastSQLState != "01004") return true;
  while (rc == SQL_SUCCESS_WITH_INFO) {
    if (CharacterCount(text) > kGridCellLimit) {
      WriteDebugLog("Data is longer than 32767. Breaking the loop.");
      text = DropIncompleteTail(text);
      break;
    }
    std::fill(buffer.begin(), buffer.end(), '\0');
    rc = SQLGetData(DereviDB.hStmt, column, SQL_C_CHAR, buffer.data(), SQLLEN(buffer.size()),
                    &indicator);
    if (SQL_SUCCEEDED(rc)) text.append(buffer.data(), strnlen(buffer.data(), buffer.size()));
  }
  return true;
}

// ---------------------------------------------------------------- hand-overs

void TQryThread::SyncOutputLine(const std::string& line) {
  OutLine = line;
  if (!DereviDB.Owner) return;
  try {
    CurrentHost().SendMessage(*DereviDB.Owner, WM_QUERY_OUTPUT, 0,
                              reinterpret_cast<std::intptr_t>(OutLine.c_str()));
  } catch (...) {
    // The window's trouble with one line does not end the run.
  }
}

void TQryThread::Send(int message) {
  if (!DereviDB.Owner) return;
  try {
    CurrentHost().SendMessage(*DereviDB.Owner, message, 0, 0);
  } catch (...) {
  }
}

bool TQryThread::Cancelled() const { return DereviDB.Cancelled.load(); }
