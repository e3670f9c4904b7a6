#pragma once
// TDereviDB: one ODBC connection with one statement handle: connect and login, driver
// information, transactions and the diagnostics list with its boxes and owner notifications.
// Catalog reads (TodbcCatalog.cpp) and statement execution with the query thread add their
// operations to this class. One ODBC environment, asking for ODBC 2 behaviour, serves the process.
#include "DBCatalog.h"
#include "Host.h"
#include "OdbcHandle.h"

#include <QDateTime>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Buffer sizes of the login texts; each text is cut to its size less one byte.
inline constexpr std::size_t kDsnBufferSize = 256;
inline constexpr std::size_t kUidBufferSize = 108;
inline constexpr std::size_t kPwdBufferSize = 64;

// One diagnostic record of the latest report.
struct TDBError {
  std::string SQLState;        // five characters; "0000" for warnings
  std::string Message;         // up to 510 bytes
  std::int32_t NativeError = 0;  // 0 for warnings
  bool Shown = false;          // shown in a box, so the owner does not list it again
};

// Force level of ReportError/ReportWarning that shows the box even on a quiet connection.
inline constexpr int kForceBox = 2;

class TResultPages;

// The cells of a string grid that a synchronous browse fills (the catalog page's data grid).
class TStringGridTarget {
 public:
  virtual ~TStringGridTarget() = default;
  // Every cell emptied.
  virtual void Clear() = 0;
  virtual void SetSize(int columns, int rows) = 0;
  virtual void AddRow() = 0;
  virtual void SetCell(int column, int row, const std::string& text) = 0;
  virtual void SetColumnPixels(int column, int pixels) = 0;
};

// Appends `text` and CR LF to the batch output file `fileName` (nothing when the name is blank);
// for failures that happen before a batch connection exists. Returns why the file could not be
// opened or written (naming it), or an empty text.
std::string AppendOutputLine(const std::string& fileName, const std::string& text);

class TDereviDB {
 public:
  // Interactive: always asks through the login dialog.
  TDereviDB(MessageReceiver* owner, bool quiet);
  // With credentials; the login dialog is shown only when `user` is empty, unless `login` says
  // that an empty user name is the login (a data source without users, such as SQLite's).
  enum class EmptyUser { AskLogin, IsLogin };
  TDereviDB(MessageReceiver* owner, const std::string& user, const std::string& password,
            const std::string& dataSource, bool quiet, EmptyUser login = EmptyUser::AskLogin);
  // Batch: no owner, quiet, output (when `outputFileName` is not blank) appended to that file;
  // each failure it records is also said on standard error, for whoever started the run.
  TDereviDB(const std::string& user, const std::string& password, const std::string& dataSource,
            const std::string& outputFileName, EmptyUser login = EmptyUser::AskLogin);
  virtual ~TDereviDB();
  TDereviDB(const TDereviDB&) = delete;
  TDereviDB& operator=(const TDereviDB&) = delete;

  // The process's environment handle; null until the first construction allocated it.
  static SQLHENV Environment();

  bool Connect();
  void Disconnect();
  // False (reported) when the driver refused to end it.
  bool EndTransaction(bool commit);
  bool SetAutoCommitOff();
  bool IsFunctionSupported(SQLUSMALLINT functionId);
  bool GetDataSources(std::vector<std::string>* list);
  std::string GetDatabaseName();
  std::string GetDBMSName();
  bool IsSqlite();
  // Whether the server reads a backslash in a string literal as an escape: a MySQL-family server
  // unless its session's sql_mode holds NO_BACKSLASH_ESCAPES (asked each time: a script may
  // change it).
  bool ReadsBackslashEscapes();
  // Whether AUTO_UNIQUE_VALUE in the type list marks the types that number themselves. MySQL-family
  // drivers set it on every type that may take AUTO_INCREMENT, so there it says nothing of a type.
  bool TypeListMarksAutoNumbering();
  // Whether a declared length limits a column's values; SQLite keeps any length.
  bool DeclaredLengthsAreLimits();
  bool NeedLongDataLen();

  // Replace ErrorList with the diagnostic records of `handle`, show them in an "ODBC Error" /
  // "ODBC Warning" box unless quiet (force kForceBox shows it anyway), notify the owner, and
  // return the text of the last page. `returnCode` is only passed through by callers.
  std::string ReportError(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle,
                          int force = 0);
  std::string ReportWarning(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle,
                            int force = 0);

  // Whether an SQLSTATE says that the connection itself is gone (class 08, a server shutdown).
  static bool IsConnectionState(const std::string& state);

  // "SQL Error State:%s, Native Error Code: %lX, ODBC Error: %s" with the native code as 32 bits.
  static std::string ErrorLine(const TDBError& error);
  // Lines joined with a line feed into pages of at most 2047 characters; a line is never split.
  static std::vector<std::string> SplitIntoPages(const std::vector<std::string>& lines);

  // Batch output file (CR LF after each text); nothing happens without one. Every write is
  // completed or fails; after the first failure nothing more is written, so the file never has a
  // gap, and OutputFailure says why (naming the file). Empty while all went well.
  void OpenOutputFile(const std::string& fileName);
  void WriteOutput(const std::string& text);
  const std::string& OutputFailure() const { return outputFailure_; }

  // ---- Catalog reads (TodbcCatalog.cpp) ----
  // Each read runs on a statement of its own and appends records to lists the caller owns.
  // Owners blank after trimming restrict nothing; «owner.name» texts are split only when the
  // driver has owners (OwnerQualified). Names are matched literally, never as patterns.

  // Tables and views of `typeFilter` (0 tables, 1 views, 2 tables and system tables, 3 system
  // tables, 4 tables and views) whose names match `tablePattern` (empty: all); false when the
  // driver refused the read.
  bool GetTableList(int typeFilter, TDBTableList& list, const std::string& owner,
                    const std::string& tablePattern);
  // The same read as names ("owner.name" where a row has an owner); the list is emptied first.
  bool GetTableNames(int typeFilter, std::vector<std::string>* names, const std::string& owner,
                     const std::string& tablePattern);
  // Adds each owner (schema) not listed yet.
  bool GetOwners(std::vector<std::string>& owners);
  // The record named by `qualifiedName`; none shows "Table not found".
  TDBTables* GetTableFromList(TDBTableList& list, const std::string& qualifiedName);

  // The table's columns into its FieldList (created, or emptied first).
  void FillColumnInformation(TDBTables& table);
  // The columns of a table, appended to `fieldList`.
  bool getColumnInfo(const std::string& qualifiedName, std::vector<TDBFields>* fieldList);
  bool getColumnInfo(const TObjectName& table, std::vector<TDBFields>* fieldList);
  // The column names of a table; the list is emptied first.
  bool getColumnInfo(const std::string& qualifiedName, std::vector<std::string>* names);
  bool getColumnInfo(const TObjectName& table, std::vector<std::string>* names);
  // The type-list record of one column: the type of its name, else the first of its data type.
  bool getColumnInfo(const std::string& qualifiedName, const std::string& columnName,
                     TDBTypeInfo& typeInfo);
  bool getColumnInfo(const TObjectName& table, const std::string& columnName, TDBTypeInfo& typeInfo);
  // The owner and name of «owner.name» split at its first "."; the whole text is the name unless
  // the driver has owners.
  TObjectName SplitQualifiedName(const std::string& qualifiedName) const;
  // The column named exactly `columnName` and its position (-1 when none); a name not in the list
  // shows "Field not found".
  TDBFields* GetFieldFromList(TDBTables* table, const std::string& columnName, int& index);
  // The columns of a prepared or executed statement (`statement`, or hStmt when null).
  bool GetResultColumns(std::vector<TDBFields>& list, SQLHSTMT statement);

  // The table's indexes into its IndexList (created, or emptied first).
  void FillIndexInformation(TDBTables* table);
  static bool IsIndexInList(const std::vector<TDBIndex>& list, const std::string& indexName);
  TDBIndex* GetIndexFromList(TDBTables* table, const std::string& indexName);
  // PrimaryKeys, ForeignKeys and DependentTables, read once (while KeysPending).
  void FillKeyInformation(TDBTables& table);
  // One record per foreign-key column of the table, appended to `list`.
  bool GetForeignKeyFields(const std::string& qualifiedName, std::vector<TFKField>* list);
  bool GetForeignKeyFields(const TObjectName& table, std::vector<TFKField>* list);

  // The procedures of `owner` (blank: all owners).
  bool GetProcedures(TDBProcList& list, const std::string& owner);
  // The procedure's parameters and result columns into its Fields (created, or emptied first).
  void FillProcedureDetail(TDBProcs* procedure);
  // The record named by `qualifiedName`; none shows "Procedure not found".
  TDBProcs* GetProcFromList(TDBProcList& list, const std::string& qualifiedName);

  // Reads the driver's type list into TypeInfoList (once, at connect).
  void FillTypeInfo();
  // The type of `sqlType` named `typeName` (any case), else the last type of `sqlType`, else none.
  const TDBTypeInfo* FindTypeInfo(std::int16_t sqlType, const std::string& typeName) const;
  // The type of that name (any case) in TypeInfoList, whatever its SQL type; null when none.
  const TDBTypeInfo* FindTypeInfoByName(const std::string& typeName) const;
  // The C type a column of `sqlType` is bound with.
  static std::int16_t GetCType(std::int16_t sqlType);

  // ---- Statement execution (TodbcExecute.cpp) ----
  // Starts the query thread on this connection (grid mode when `pages` is given); returns at once.
  void RunQuery(const std::string& script, TResultPages* pages);
  // From the GUI thread while a script runs: sets Cancelled, and cancels the statement in the
  // driver only while it executes (a driver may free a statement whose rows are being read).
  void Cancel();
  // The query thread around a statement's execution: false (nothing may start) once cancelled.
  bool BeginExecution();
  void EndExecution();
  bool ExecDerevi(const std::string& sql);
  // As ExecDerevi, a query read as the server's text where its driver's text is not the value
  // (RunScriptStatement).
  bool ExecQuery(const std::string& sql);
  // On `statement`, or on hStmt when it is null.
  bool Prepare(const std::string& sql, SQLHSTMT statement = SQL_NULL_HSTMT);
  int NumResultCols();
  void GetColumnName(int column, SQLLEN& displaySize, std::string& name);
  void GetColumnNameAndType(int column, SQLLEN& displaySize, std::string& name, SQLLEN& type);
  bool Fetch();
  // The value as text read through a buffer of `bufferSize` bytes; "Error" when the read failed.
  std::string GetData(int column, std::size_t bufferSize);
  // The same, with none for NULL and for a failed read (which sets `failed` when given).
  std::optional<std::string> GetNullableData(int column, std::size_t bufferSize, bool* failed = nullptr);
  // A binary value as its hexadecimal literal in at most `characters` (ShownHexLiteral); empty
  // for NULL, "Error" when the read failed.
  std::string GetHexLiteral(int column, SQLLEN characters);
  bool GetDateTime(int column, QDateTime& dateTime);
  void CloseQuery();
  void CloseCursor();
  // The catalog page's data browse: -1 when the statement fails, else the rows placed.
  int QueryToGrid(const std::string& sql, TStringGridTarget& grid, int maxRows);
  // Runs `sql` and writes every result it returns as text into the output file; false when a
  // failure was written there instead.
  bool ExecuteToFile(const std::string& sql);
  // The batch run of a whole script file: one ExecuteToFile call; on a MySQL-family server the
  // script is cut where the server cuts a list and run statement by statement until one fails.
  bool ExecuteScriptToFile(const std::string& script);
  static void DateTimeToTimestamp(const QDateTime& dateTime, SQL_TIMESTAMP_STRUCT& stamp);
  static QDateTime TimestampToDateTime(const SQL_TIMESTAMP_STRUCT& stamp);

  // Logs `logLine`, reports the diagnostics of `handle` and writes them to the debug log and the
  // output file, and a batch connection to standard error too: the one way a failed call of a
  // batch connection is recorded.
  void RecordFailure(const std::string& logLine, SQLRETURN rc, SQLSMALLINT handleType,
                     SQLHANDLE handle);

  // ---- data (public: other units read them) ----
  std::uint16_t IdentifierCase = 0;
  bool AutoCommit = true;
  bool ServerSideCursor = false;
  bool Quiet = false;
  EmptyUser EmptyUserLogin = EmptyUser::AskLogin;
  std::string DSN;
  std::string IdentifierQuote;
  // The driver's reserved words beyond ODBC's own, comma-separated (SQL_KEYWORDS).
  std::string Keywords;
  int OutputFile = 0;
  std::vector<TDBError> ErrorList;
  std::int32_t LastNativeError = 0;
  std::string LastSQLState;
  OdbcConnectionHandle hDbc;
  // The driver's own rows per round trip (DriverFetchRows), which block fetches fit.
  SQLULEN DriverRowsPerFetch = 0;
  OdbcStatementHandle hStmt;
  bool Connected = false;
  std::uint16_t MaxColumnNameLen = 0;
  std::uint16_t MaxConcurrentActivities = 0;
  std::uint16_t MaxTableNameLen = 0;
  MessageReceiver* Owner = nullptr;
  std::string PWD;  // memory only; wiped when the object goes
  std::atomic<bool> Cancelled{false};
  // A report carried a connection-class SQLSTATE: the connection is gone, a new one is needed.
  std::atomic<bool> ConnectionLost{false};
  bool OwnerQualified = false;
  std::vector<TDBTypeInfo> TypeInfoList;
  // Functions taken as missing whatever the driver reports, so the paths for drivers that lack
  // them can be reached (tests).
  std::set<SQLUSMALLINT> UnsupportedFunctions;
  std::string DriverODBCVer;
  std::string UID;

 private:
  std::mutex executionGuard_;
  bool executing_ = false;

  // A statement's result: true where it ran, its error logged where not.
  bool Executed(SQLRETURN rc);
  void SetCredentials(const std::string& user, const std::string& password,
                      const std::string& dataSource);
  bool AskLogin();
  void ReadDriverInformation();
  std::string Report(bool warning, SQLSMALLINT handleType, SQLHANDLE handle, int force);
  std::string GetInfoText(SQLUSMALLINT infoType, SQLSMALLINT bufferSize);
  // Runs `sql` on a statement handle of its own, so nothing on hStmt is touched and nothing is
  // reported: the first value of its first row ("" when it gives none), none when it failed.
  std::optional<std::string> ProbeValue(const std::string& sql);

  std::string outputFileName_;
  std::string outputFailure_;
  bool failuresToStandardError_ = false;
};
