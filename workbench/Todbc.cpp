/*
 * Opens and manages one ODBC connection and turns driver diagnostics into logs, message boxes,
 * owner notifications and batch output. A process-wide environment is allocated once under a
 * mutex; each constructor then stores credentials and calls Connect. Connect may ask for a login,
 * then allocates the connection and the shared statement handle and reads the driver's limits and
 * type list. Report collects the diagnostic records into ErrorList, splits their text into pages
 * and shows or sends them. The batch output helpers append CR LF lines to a file and stop at the
 * first write failure, keeping the reason in outputFailure_.
 */
#include "Todbc.h"

#include "FetchBlockRows.h"
#include "Glob.h"
#include "QryThread.h"
#include "TodbcExecute.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace {

// An empty user name or password goes to the driver as none given, so that the data source's
// own entry (User=, Password=) logs in: the MariaDB driver takes an empty text as the value.
SQLCHAR* GivenOrNone(const std::string& text) { return text.empty() ? nullptr : SqlText(text); }

// Shared by every connection; the atomic lets Environment() read it without taking the allocation
// mutex.
std::atomic<SQLHENV> environment{SQL_NULL_HENV};

// Allocates the process's environment on the first construction; a failure leaves it unset so the
// next construction tries again.
void AllocODBCEnvironment() {
  // Serialises concurrent first constructions so that only one environment handle is allocated.
  static std::mutex guard;
  std::lock_guard lock(guard);
  if (environment.load() != SQL_NULL_HENV) return;
  SQLHENV env = SQL_NULL_HENV;
  if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) == SQL_SUCCESS) {
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    environment.store(env);
    return;
  }
  ShowInfoMsg(
      "Most probable cause for this error is an older version of ODBC manager. Sabrel requires "
      "version 3.x for ODBC manager");
}

// A message buffer of 511 bytes holds at most 510 bytes of text plus its terminator.
constexpr std::size_t kMessageBufferSize = 511;
constexpr std::size_t kPageLimit = 2047;

}  // namespace

// Works by line rather than by character: a line that alone exceeds the limit becomes a page of
// its own. Example: lines of 1500 and 600 characters give 1500+1+600 = 2101 > 2047, so two pages.
// No lines give one empty page, so callers may always use back().
std::vector<std::string> TDereviDB::SplitIntoPages(const std::vector<std::string>& lines) {
  std::vector<std::string> pages;
  std::string page;
  for (const std::string& line : lines) {
    if (!page.empty() && CharacterCount(page) + 1 + CharacterCount(line) > kPageLimit) {
      pages.push_back(page);
      page.clear();
    }
    page += (page.empty() ? "" : "\n") + line;
  }
  pages.push_back(page);
  return pages;
}

// The native code is cast to 32 bits before %X, so a native error of -1 prints as FFFFFFFF.
std::string TDereviDB::ErrorLine(const TDBError& error) {
  char head[96];
  std::snprintf(head, sizeof head, "SQL Error State:%s, Native Error Code: %X, ODBC Error: ",
                error.SQLState.c_str(), static_cast<std::uint32_t>(error.NativeError));
  return head + error.Message;
}

SQLHENV TDereviDB::Environment() { return environment.load(); }

// UID stays empty and EmptyUserLogin stays AskLogin, so Connect always opens the login dialog.
TDereviDB::TDereviDB(MessageReceiver* owner, bool quiet) : Quiet(quiet), Owner(owner) {
  AllocODBCEnvironment();
  Connect();
}

TDereviDB::TDereviDB(MessageReceiver* owner, const std::string& user, const std::string& password,
                     const std::string& dataSource, bool quiet, EmptyUser login)
    : Quiet(quiet), EmptyUserLogin(login), Owner(owner) {
  SetCredentials(user, password, dataSource);
  AllocODBCEnvironment();
  Connect();
}

TDereviDB::TDereviDB(const std::string& user, const std::string& password,
                     const std::string& dataSource, const std::string& outputFileName, EmptyUser login)
    : Quiet(true), EmptyUserLogin(login), failuresToStandardError_(true) {
  SetCredentials(user, password, dataSource);
  // The file is opened before Connect so that connection failures are already written to it.
  OpenOutputFile(outputFileName);
  AllocODBCEnvironment();
  Connect();
}

TDereviDB::~TDereviDB() {
  // A script still running on this connection is cancelled and waited for first.
  TQryThread::CancelAndWait(*this);
  if (OutputFile != 0) ::close(OutputFile);
  if (Connected) Disconnect();
  // Overwrites the password in place before the string's memory is released.
  std::fill(PWD.begin(), PWD.end(), '\0');
}

void TDereviDB::SetCredentials(const std::string& user, const std::string& password,
                               const std::string& dataSource) {
  // Each text goes through CutToBuffer with its buffer size; for example, a 70-character password
  // keeps 63 characters.
  UID = CutToBuffer(user, kUidBufferSize);
  PWD = CutToBuffer(password, kPwdBufferSize);
  DSN = CutToBuffer(dataSource, kDsnBufferSize);
}

bool TDereviDB::AskLogin() {
  LoginRequest request;
  GetDataSources(&request.dataSources);
  if (!CurrentHost().Login(request)) return false;
  SetCredentials(request.uid, request.pwd, request.dsn);
  // The dialog's copy of the password is wiped once it has been stored in PWD.
  std::fill(request.pwd.begin(), request.pwd.end(), '\0');
  // These dialog choices are applied by Connect after the connection is made.
  AutoCommit = request.autoCommit;
  ServerSideCursor = request.serverSideCursor;
  return true;
}

void TDereviDB::RecordFailure(const std::string& logLine, SQLRETURN rc, SQLSMALLINT handleType,
                              SQLHANDLE handle) {
  WriteDebugLog(logLine);
  std::string report = ReportError(rc, handleType, handle);
  WriteDebugLog(report);
  WriteOutput(report);
  // A driver that gives no diagnostics still leaves the failed call named.
  if (failuresToStandardError_) std::fprintf(stderr, "%s\n", (report.empty() ? logLine : report).c_str());
}

bool TDereviDB::Connect() {
  if (Connected) Disconnect();
  ConnectionLost = false;
  // Both flags are reset before a possible login; only the dialog sets them again, so the cursor
  // and autocommit steps below apply only to an interactive choice.
  AutoCommit = true;
  ServerSideCursor = false;
  // A cancelled dialog ends the attempt before any handle is allocated.
  if (UID.empty() && EmptyUserLogin == EmptyUser::AskLogin && !AskLogin()) return false;

  SQLRETURN rc = hDbc.Allocate(Environment());
  if (rc != SQL_SUCCESS) {
    // Allocation failed, so the diagnostics are read from the environment handle.
    RecordFailure("SQLAllocHandle returned an error. Message is: ", rc, SQL_HANDLE_ENV,
                  Environment());
    hDbc.Free();
    return false;
  }

  BusyCursor busy;
  rc = SQLConnect(hDbc, SqlText(DSN), SQL_NTS, GivenOrNone(UID), SQL_NTS, GivenOrNone(PWD), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    RecordFailure("SQLConnect returned an error. Message is: ", rc, SQL_HANDLE_DBC, hDbc);
    hDbc.Free();
    return false;
  }
  // Connected only once the statement handle exists; otherwise the connection is given up.
  rc = hStmt.Allocate(hDbc);
  if (!SQL_SUCCEEDED(rc)) {
    RecordFailure("SQLAllocHandle return an error. Message is: ", rc, SQL_HANDLE_DBC, hDbc);
    // The session was already opened, so it is closed before the connection handle is freed.
    SQLDisconnect(hDbc);
    hDbc.Free();
    return false;
  }
  Connected = true;
  // Computed only after Connected is set, with the handle fully usable.
  DriverRowsPerFetch = DriverFetchRows(hDbc, std::string());

  if (ServerSideCursor) {
    rc = SQLSetStmtAttr(hStmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_DYNAMIC), 0);
    if (!SQL_SUCCEEDED(rc))
      RecordFailure("SQLSetStmtAttr return an error while setting SQL_ATTR_CURSOR_TYPE. Message is: ",
                    rc, SQL_HANDLE_STMT, hStmt);
    // The server cursor is read in blocks by the block readers, which size their own row
    // arrays; the shared handle keeps one row per fetch for every row-at-a-time reader.
  }

  if (!AutoCommit) {
    rc = SQLSetConnectAttr(hDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    // Info still leaves autocommit off; it is only recorded.
    if (rc == SQL_SUCCESS_WITH_INFO) {
      RecordFailure("Info returned by SQLSetStmtAttr while setting SQL_ATTR_AUTOCOMMIT: ", rc,
                    SQL_HANDLE_DBC, hDbc);
    } else if (rc != SQL_SUCCESS) {
      RecordFailure("SQLSetStmtAttr return an error while setting SQL_ATTR_AUTOCOMMIT. Message is: ",
                    rc, SQL_HANDLE_DBC, hDbc);
      // The switch failed, so the flag is set back to match the connection.
      AutoCommit = true;
    }
  }

  ReadDriverInformation();
  return true;
}

void TDereviDB::ReadDriverInformation() {
  char ownerTerm[50] = {};
  SQLSMALLINT length = 0;
  // A failure here skips every later step, including FillTypeInfo, and is shown even on a quiet
  // connection (kForceBox).
  SQLRETURN rc = SQLGetInfo(hDbc, SQL_OWNER_TERM, ownerTerm, sizeof ownerTerm, &length);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_DBC, hDbc, kForceBox));
    return;
  }
  // An empty owner term means the driver has no owners, so qualified names are not split.
  OwnerQualified = ownerTerm[0] != '\0';
  SQLGetInfo(hDbc, SQL_MAX_TABLE_NAME_LEN, &MaxTableNameLen, sizeof MaxTableNameLen, nullptr);
  SQLGetInfo(hDbc, SQL_MAX_COLUMN_NAME_LEN, &MaxColumnNameLen, sizeof MaxColumnNameLen, nullptr);
  SQLGetInfo(hDbc, SQL_MAX_CONCURRENT_ACTIVITIES, &MaxConcurrentActivities,
             sizeof MaxConcurrentActivities, nullptr);
  SQLGetInfo(hDbc, SQL_IDENTIFIER_CASE, &IdentifierCase, sizeof IdentifierCase, nullptr);
  IdentifierQuote = GetInfoText(SQL_IDENTIFIER_QUOTE_CHAR, 31);
  Keywords = GetInfoText(SQL_KEYWORDS, 8000);
  DriverODBCVer = GetInfoText(SQL_DRIVER_ODBC_VER, 50);
  FillTypeInfo();
}

std::string TDereviDB::GetInfoText(SQLUSMALLINT infoType, SQLSMALLINT bufferSize) {
  // One byte more than the size given to the driver, all zeroed, so the text stays terminated even
  // when the driver cuts it.
  std::vector<char> buffer(std::size_t(bufferSize) + 1, '\0');
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(hDbc, infoType, buffer.data(), bufferSize, &length))) return {};
  return DropIncompleteTail(buffer.data());
}

void TDereviDB::Disconnect() {
  // The statement is freed before the connection it belongs to.
  hStmt.Free();
  if (!SQL_SUCCEEDED(SQLDisconnect(hDbc))) {
    // An open transaction blocks the disconnect; what the user did not commit is rolled back.
    SQLEndTran(SQL_HANDLE_DBC, hDbc, SQL_ROLLBACK);
    SQLDisconnect(hDbc);
  }
  hDbc.Free();
  Connected = false;
}

bool TDereviDB::EndTransaction(bool commit) {
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, hDbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
  if (!SQL_SUCCEEDED(rc)) WriteDebugLog(ReportError(rc, SQL_HANDLE_DBC, hDbc));
  return SQL_SUCCEEDED(rc);
}

bool TDereviDB::SetAutoCommitOff() {
  SQLRETURN rc = SQLSetConnectAttr(hDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  if (!SQL_SUCCEEDED(rc)) {
    RecordFailure("SQLSetStmtAttr return an error while setting SQL_ATTR_AUTOCOMMIT. Message is: ",
                  rc, SQL_HANDLE_DBC, hDbc);
    return false;
  }
  if (rc == SQL_SUCCESS_WITH_INFO)
    RecordFailure("Info returned by SQLSetStmtAttr while setting SQL_ATTR_AUTOCOMMIT: ", rc,
                  SQL_HANDLE_DBC, hDbc);
  AutoCommit = false;
  return true;
}

bool TDereviDB::IsFunctionSupported(SQLUSMALLINT functionId) {
  // The test set is checked before the driver is asked.
  if (UnsupportedFunctions.count(functionId)) return false;
  SQLUSMALLINT supported = SQL_FALSE;
  SQLRETURN rc = SQLGetFunctions(hDbc, functionId, &supported);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_DBC, hDbc));
    return false;
  }
  return supported == SQL_TRUE;
}

bool TDereviDB::GetDataSources(std::vector<std::string>* list) {
  // A missing list is reported in a box; otherwise the result is true even when no data source is
  // found.
  if (!list) {
    ShowErrorMsg("Memory is not allocated for the TStringList object");
    return false;
  }
  SQLCHAR name[255];
  SQLCHAR description[512];
  SQLSMALLINT nameLength = 0, descriptionLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLRETURN rc = SQLDataSources(Environment(), direction, name, sizeof name, &nameLength,
                                  description, sizeof description, &descriptionLength);
    // Stops on SQL_NO_DATA after the last source and on any error; names are appended, and the
    // list is not cleared first.
    if (!SQL_SUCCEEDED(rc)) break;
    list->push_back(reinterpret_cast<char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  return true;
}

std::string TDereviDB::GetDatabaseName() { return GetInfoText(SQL_DATABASE_NAME, 64); }

std::string TDereviDB::GetDBMSName() { return GetInfoText(SQL_DBMS_NAME, 64); }

bool TDereviDB::IsSqlite() { return GetDBMSName() == "SQLite"; }

bool TDereviDB::TypeListMarksAutoNumbering() { return SqlDialectOf(GetDBMSName()) != TSqlDialect::MySql; }

bool TDereviDB::DeclaredLengthsAreLimits() { return GetDBMSName() != "SQLite"; }

bool TDereviDB::ReadsBackslashEscapes() {
  if (SqlDialectOf(GetDBMSName()) != TSqlDialect::MySql) return false;
  // A mode that cannot be read is taken as the server's default, which reads escapes.
  const std::optional<std::string> mode = ProbeValue("SELECT @@SESSION.sql_mode");
  return !mode || mode->find("NO_BACKSLASH_ESCAPES") == std::string::npos;
}

std::optional<std::string> TDereviDB::ProbeValue(const std::string& sql) {
  SQLHSTMT probe = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hDbc, &probe))) return std::nullopt;
  std::optional<std::string> value;
  // An executed statement yields a value even without rows; a failed allocation or execution
  // yields none.
  if (SQL_SUCCEEDED(SQLExecDirect(probe, SqlText(sql), SQL_NTS))) {
    value.emplace();
    SQLSMALLINT columns = 0;
    char text[512] = {};
    SQLLEN length = 0;
    // A length of 0 or SQL_NULL_DATA leaves the value empty; texts longer than 511 bytes are cut
    // by the driver.
    if (SQL_SUCCEEDED(SQLNumResultCols(probe, &columns)) && columns > 0 && SQL_SUCCEEDED(SQLFetch(probe)) &&
        SQL_SUCCEEDED(SQLGetData(probe, 1, SQL_C_CHAR, text, sizeof text, &length)) && length > 0)
      value->assign(text);
  }
  // Freed on every path after allocation, so the probe never outlives the call.
  SQLFreeHandle(SQL_HANDLE_STMT, probe);
  return value;
}

bool TDereviDB::NeedLongDataLen() {
  char answer[4] = {};
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(hDbc, SQL_NEED_LONG_DATA_LEN, answer, sizeof answer, &length);
  if (!SQL_SUCCEEDED(rc)) {
    WriteDebugLog(ReportError(rc, SQL_HANDLE_DBC, hDbc));
    return false;
  }
  // The driver answers with the text "Y" or "N".
  return answer[0] == 'Y';
}

std::string TDereviDB::ReportError(SQLRETURN, SQLSMALLINT handleType, SQLHANDLE handle, int force) {
  return Report(false, handleType, handle, force);
}

std::string TDereviDB::ReportWarning(SQLRETURN, SQLSMALLINT handleType, SQLHANDLE handle,
                                     int force) {
  return Report(true, handleType, handle, force);
}

bool TDereviDB::IsConnectionState(const std::string& state) {
  // 57P01-57P03: the server shut down or is starting; the session is gone either way.
  return state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

std::string TDereviDB::Report(bool warning, SQLSMALLINT handleType, SQLHANDLE handle, int force) {
  // Cleared first, so ErrorList holds only the latest report.
  ErrorList.clear();
  const bool shown = !Quiet || force == kForceBox;
  std::vector<std::string> lines;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[kMessageBufferSize] = {};
    SQLSMALLINT length = 0;
    // A warning record reads only its message text, with no SQLSTATE or native code.
    SQLRETURN rc = warning ? SQLGetDiagField(handleType, handle, record, SQL_DIAG_MESSAGE_TEXT,
                                             message, sizeof message, &length)
                           : SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                           sizeof message, &length);
    // SQL_SUCCESS_WITH_INFO, such as a cut message, still counts as a record, and the loop goes
    // on.
    if (rc == SQL_NO_DATA || rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) break;
    TDBError error;
    error.Message = DropIncompleteTail(reinterpret_cast<char*>(message));
    error.Shown = shown;
    if (warning) {
      error.SQLState = "0000";
      lines.push_back(error.Message);
    } else {
      error.SQLState = reinterpret_cast<char*>(state);
      error.NativeError = native;
      // Overwritten on each record, so the last record's state and code remain.
      LastSQLState = error.SQLState;
      LastNativeError = native;
      // Nothing here clears the flag; Connect resets it.
      if (IsConnectionState(error.SQLState)) ConnectionLost = true;
      lines.push_back(ErrorLine(error));
    }
    ErrorList.push_back(std::move(error));
  }

  std::vector<std::string> pages = SplitIntoPages(lines);
  // One box is shown for each page, and only when at least one record was read.
  if (shown && !ErrorList.empty()) {
    for (const std::string& page : pages)
      CurrentHost().ShowMessage(MessageKind::Warning, warning ? "ODBC Warning" : "ODBC Error",
                                page, Owner);
  }
  // The owner is notified even when no record was found, and pending messages are processed so
  // that it reacts before the caller continues.
  if (Owner) {
    CurrentHost().SendMessage(*Owner, warning ? WM_ODBC_WARNING : WM_ODBC_ERROR, 0, 0);
    ProcessPendingMessages();
  }
  // Empty when there were no records, because SplitIntoPages then returns one empty page.
  return pages.back();
}

namespace {

// The batch output file opened for appending; 0 when the name is blank, -1 (errno set) when it
// cannot be opened.
int OpenOutputHandle(const std::string& fileName) {
  if (TrimText(fileName).empty()) return 0;
  // Appends so that earlier runs stay in the file; O_CLOEXEC keeps the descriptor out of child
  // processes, and 0666 is reduced by the umask.
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  return fd > 0 ? fd : -1;
}

std::string OutputFailureText(const char* action, const std::string& fileName, int error) {
  return std::string("Cannot ") + action + " the output file \"" + fileName + "\": " +
         std::strerror(error);
}

// Writes every byte: a short write goes on with the rest, an interrupted one is repeated.
// False (errno set) when the file takes no more.
bool WriteAllBytes(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(handle, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes sets errno so that the failure text still names a reason.
      if (written == 0) errno = ENOSPC;
      return false;
    }
    // Example: 10 bytes of which 4 are written leave 6 for the next write.
    bytes.remove_prefix(std::size_t(written));
  }
  return true;
}

bool WriteOutputLine(int handle, const std::string& text) {
  return WriteAllBytes(handle, text + "\r\n");
}

}  // namespace

std::string AppendOutputLine(const std::string& fileName, const std::string& text) {
  const int handle = OpenOutputHandle(fileName);
  // errno is read right after the failed open, before any other call can change it.
  if (handle < 0) return OutputFailureText("open", fileName, errno);
  if (handle == 0) return {};
  std::string failure;
  if (!WriteOutputLine(handle, text)) failure = OutputFailureText("write", fileName, errno);
  ::close(handle);
  return failure;
}

void TDereviDB::OpenOutputFile(const std::string& fileName) {
  // Reopening closes the previous file and forgets any earlier failure.
  if (OutputFile != 0) ::close(OutputFile);
  outputFileName_ = fileName;
  outputFailure_.clear();
  OutputFile = OpenOutputHandle(fileName);
  if (OutputFile < 0) {
    outputFailure_ = OutputFailureText("open", fileName, errno);
    // After a failed open no file is held, so WriteOutput writes nothing while the reason stays in
    // outputFailure_.
    OutputFile = 0;
  }
}

void TDereviDB::WriteOutput(const std::string& text) {
  if (OutputFile == 0 || !outputFailure_.empty()) return;
  if (!WriteOutputLine(OutputFile, text))
    outputFailure_ = OutputFailureText("write", outputFileName_, errno);
}
