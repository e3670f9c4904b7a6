/*
 * Wraps one ODBC connection: opening and closing it, transactions, statement and catalog
 * execution, and a cache of prepared statements keyed by their text. Every call that reaches the
 * server gets its handle from Handle(), which rethrows the stored error once the link is noted
 * lost. Most calls run inside Guarded, which notes that loss when an error carries a
 * connection-class SQLSTATE or the driver reports the link dead. Driver facts (identifier quote,
 * DBMS name, query-timeout support) are fetched on first use and reset by each Open. BeginTrans
 * switches autocommit off, and ending a transaction switches it back on unless KeepAutocommitOff
 * was called.
 */
#include "AdoConnection.h"

#include "AdoRecordset.h"
#include "ConnectionString.h"
#include "FetchBlockRows.h"

#include <QtGlobal>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Connection");


}  // namespace

// The error is always rethrown unchanged; a noted loss only makes later calls fail at once through
// Handle(). The driver is asked only while open and not yet lost, since Handle() inside
// IsConnectionDead would otherwise throw.
template <typename Action>
auto Connection::Guarded(Action action) -> decltype(action()) {
  try {
    return action();
  } catch (const ComError& error) {
    // A connection-class SQLSTATE (08...) or a driver that now finds the link dead.
    if (error.SqlState().startsWith(QStringLiteral("08")) || (opened_ && !lost_ && IsConnectionDead())) NoteLost(error);
    throw;
  }
}

// Only the first loss while open is kept, so Handle() keeps rethrowing that first error; the
// transaction level drops to zero.
void Connection::NoteLost(const ComError& error) {
  if (!opened_ || lost_) return;
  lost_ = true;
  lostError_ = error;
  transactionLevel_ = 0;
}

// Only input texts on a PostgreSQL server (name compared case-insensitively) are checked. The
// check runs before Guarded, so this error never marks the link lost.
void Connection::RequireKeepableTexts(const std::vector<ParameterPtr>& parameters) {
  if (parameters.empty() || DbmsName().compare(u"PostgreSQL", Qt::CaseInsensitive) != 0) return;
  for (const ParameterPtr& parameter : parameters) {
    const Variant& value = parameter->Value();
    if (parameter->Direction() == adParamOutput || value.Type() != vtText || !value.ToPlainText().contains(QChar(0))) continue;
    const QString what = parameter->Name().isEmpty() ? QStringLiteral("A text value")
                                                      : QStringLiteral("The text of the parameter \"%1\"").arg(parameter->Name());
    throw ComError(kInvalidParameter, kSource,
                   what + QStringLiteral(" holds a NUL character, which PostgreSQL does not keep in a text (the driver "
                                         "would cut the text there)."));
  }
}

ResultSet Connection::Run(const QString& text, const std::vector<ParameterPtr>& parameters, long timeoutSeconds,
                          RowReading reading) {
  RequireKeepableTexts(parameters);
  return Guarded([&] {
    LimitStatementTime(timeoutSeconds);
    return RunStatement(Handle(), text, parameters, timeoutSeconds, reading, driverFetchRows_);
  });
}

// Probed once per Open with a throwaway statement. Only SQL_SUCCESS counts, so success with
// information (the driver altered the value) reads as no timeout.
bool Connection::TakesQueryTimeout() {
  if (!takesQueryTimeout_) {
    OdbcHandle probe(SQL_HANDLE_STMT, Handle(), kSource);
    // A driver that changes the value (01S02) or refuses it keeps no timeout of its own.
    takesQueryTimeout_ = SQLSetStmtAttr(probe.Get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN{30}), 0) ==
                         SQL_SUCCESS;
  }
  return *takesQueryTimeout_;
}

void Connection::LimitStatementTime(long seconds) {
  // sessionTimeLimit_ is -1 after Open, so the first call always reaches the probe; the probe
  // itself is cached.
  if (seconds == sessionTimeLimit_ || TakesQueryTimeout()) return;
  // Statements are cancelled past their time on any driver; MariaDB's server stops them first.
  if (DbmsName().contains(u"MariaDB", Qt::CaseInsensitive)) {
    RunWithoutRows(DirectStatement(), QStringLiteral("SET SESSION max_statement_time = %1").arg(seconds), 0);
  }
  // Recorded for every DBMS, so a later call with the same seconds returns at once.
  sessionTimeLimit_ = seconds;
}

// At most 16 texts stay prepared. A kept statement that no longer fits the parameters is replaced,
// and a full cache is emptied whole: with 16 kept, a 17th text leaves only itself.
long Connection::ExecutePrepared(const QString& text, const std::vector<ParameterPtr>& parameters, long timeoutSeconds) {
  constexpr size_t kMostKept = 16;
  RequireKeepableTexts(parameters);
  return Guarded([&] {
    LimitStatementTime(timeoutSeconds);
    SQLHDBC connection = Handle();
    auto kept = prepared_.find(text);
    if (kept == prepared_.end() || !kept->second->Fits(parameters)) {
      if (kept != prepared_.end()) prepared_.erase(kept);
      if (prepared_.size() >= kMostKept) prepared_.clear();
      kept = prepared_.emplace(text, std::make_unique<PreparedStatement>(connection, text, parameters)).first;
    }
    try {
      return kept->second->Execute(parameters, timeoutSeconds);
    } catch (const ComError&) {
      // What a failed execution leaves prepared is the driver's own affair: prepare afresh.
      prepared_.erase(kept);
      throw;
    }
  });
}

size_t Connection::ReadBlock(RowStream& stream, RowStore& store) {
  return Guarded([&] {
    // Called only so that a closed or lost connection throws before a block is read.
    Handle();
    return stream.ReadBlock(store);
  });
}

ResultSet Connection::Catalog(SchemaKind kind, const std::vector<QString>& restrictions) {
  return Guarded([&] { return RunCatalog(Handle(), kind, restrictions, driverFetchRows_); });
}

ConnectionPtr Connection::Create() { return ConnectionPtr(new Connection()); }

// The ODBC environment is shared with other connections, not owned by this one.
Connection::Connection() : environment_(OdbcEnvironment::Shared()) {}

Connection::~Connection() {
  try {
    Close();
  } catch (const ComError&) {
    // A connection that fails to close cleanly is released with its handle anyway.
  }
}

void Connection::SetConnectionString(const QString& text) {
  if (State() == adStateOpen) throw ComError(kObjectOpen, kSource, QStringLiteral("The connection string cannot change while the connection is open."));
  connectionString_ = text;
}

void Connection::SetConnectionTimeout(long seconds) {
  if (State() == adStateOpen) throw ComError(kObjectOpen, kSource, QStringLiteral("The login timeout cannot change while the connection is open."));
  if (seconds < 0) throw ComError(kInvalidArgument, kSource, QStringLiteral("A timeout cannot be negative."));
  connectionTimeout_ = seconds;
}

void Connection::SetCommandTimeout(long seconds) {
  if (seconds < 0) throw ComError(kInvalidArgument, kSource, QStringLiteral("A timeout cannot be negative."));
  commandTimeout_ = seconds;
}

void Connection::SetMode(ConnectMode mode) {
  if (State() == adStateOpen) throw ComError(kObjectOpen, kSource, QStringLiteral("The access mode cannot change while the connection is open."));
  mode_ = mode;
}

// A lost connection is closed first so it can reopen, and an empty string keeps the stored one.
// The new handle moves into connection_ only after SQLDriverConnect succeeds, so a failing Open
// leaves the connection closed. A login timeout of 0 and any mode but adModeRead leave the
// driver's own settings.
void Connection::Open(const QString& connectionString, const QString& user, const QString& password, int) {
  if (lost_) Close();
  if (opened_) throw ComError(kObjectOpen, kSource, QStringLiteral("The connection is already open."));
  if (!connectionString.isEmpty()) connectionString_ = connectionString;
  OdbcHandle connection(SQL_HANDLE_DBC, environment_->Handle(), kSource);
  if (connectionTimeout_ > 0) {
    CheckOdbc(SQLSetConnectAttr(connection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connectionTimeout_)), 0),
              connection, kSource);
  }
  if (mode_ == adModeRead) {
    CheckOdbc(SQLSetConnectAttr(connection.Get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0),
              connection, kSource);
  }
  QByteArray odbcText = ToOdbcText(ToOdbcConnectionString(connectionString_, user, password));
  CheckOdbc(SQLDriverConnect(connection.Get(), nullptr, OdbcChars(odbcText), SQL_NTS, nullptr, 0, nullptr,
                             SQL_DRIVER_NOPROMPT),
            connection, kSource);
  driverFetchRows_ = DriverFetchRows(connection.Get(), odbcText.toStdString());
  connection_ = std::move(connection);
  opened_ = true;
  lost_ = false;
  // Each cached driver fact and setting is reset, because the new link may reach a different data
  // source.
  lostError_.reset();
  transactionLevel_ = 0;
  autocommitKeptOff_ = false;
  identifierQuoteKnown_ = false;
  dbmsName_.clear();
  takesQueryTimeout_.reset();
  sessionTimeLimit_ = -1;
}

// Open work (a transaction or kept-off autocommit) is rolled back unless the link is lost.
// Statements are released before disconnecting, and opened_ is cleared before the result is
// checked, so a failing check still leaves the connection closed.
void Connection::Close() {
  if (!opened_) return;
  if ((transactionLevel_ > 0 || autocommitKeptOff_) && !lost_) {
    try {
      EndTransaction(SQL_ROLLBACK);
    } catch (const ComError&) {
      // Disconnecting ends the transaction anyway; the server discards its work.
    }
    transactionLevel_ = 0;
  }
  directStatement_.Reset();
  prepared_.clear();
  SQLRETURN rc = SQLDisconnect(connection_.Get());
  opened_ = false;
  OdbcHandle closing = std::move(connection_);
  // A lost link has nothing left to report on disconnecting.
  if (!lost_) CheckOdbc(rc, closing, kSource);
  lost_ = false;
}

// Lost is tested first, because a lost connection is still marked opened until Close.
SQLHDBC Connection::Handle() const {
  if (lost_) throw *lostError_;
  if (!opened_) throw ComError(kObjectClosed, kSource, QStringLiteral("The connection is closed."));
  return connection_.Get();
}

void Connection::SetAutocommit(bool on) {
  Guarded([&] {
    return CheckOdbc(SQLSetConnectAttr(Handle(), SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
                     connection_, kSource);
  });
}

bool Connection::IsConnectionDead() const {
  SQLUINTEGER dead = SQL_CD_FALSE;
  // A driver that cannot tell is taken at its word that the connection lives.
  SQLRETURN rc = SQLGetConnectAttr(Handle(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  // A failing query reads as alive.
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void Connection::EndTransaction(SQLSMALLINT completion) {
  // The driver is not asked beforehand whether the link lives (some answer with a round trip): a
  // commit on a lost link fails by itself, and where a driver would answer success, after an
  // earlier call failed on the lost link, that failure has noted the loss and Handle() throws it.
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, Handle(), completion);
  // Zeroed before the result is checked, so the transaction counts as ended even when ending it
  // fails.
  transactionLevel_ = 0;
  // Statements are dropped where the driver deletes prepared statements at this kind of
  // completion.
  if (!prepared_.empty() && !KeepsPreparedStatements(completion)) prepared_.clear();
  try {
    Guarded([&] { return CheckOdbc(rc, connection_, kSource); });
  } catch (const ComError& error) {
    if (lost_) {
      // A failed rollback on a lost link rethrows the stored error; a failed commit gets an error
      // that keeps the SQLSTATE but says its outcome is unknown.
      if (completion != SQL_COMMIT) throw;
      throw ComError(kUnspecifiedError, kSource,
                     QStringLiteral("The connection to the data source was lost during the commit: whether the "
                                    "transaction was committed is not known."),
                     error.SqlState());
    }
    // A driver may keep the transaction open after a failed commit (SQLite at a deferred foreign
    // key): end it, or the next transaction would carry the failed work along.
    if (completion == SQL_COMMIT) SQLEndTran(SQL_HANDLE_DBC, Handle(), SQL_ROLLBACK);
    throw;
  }
  // Reached only when the end succeeded.
  if (!autocommitKeptOff_) SetAutocommit(true);
}

void Connection::KeepAutocommitOff() {
  if (autocommitKeptOff_) return;
  // Inside a transaction autocommit is already off, so only the flag is set, and EndTransaction
  // then leaves it off.
  if (transactionLevel_ == 0) SetAutocommit(false);
  autocommitKeptOff_ = true;
}

bool Connection::KeepsPreparedStatements(SQLSMALLINT completion) const {
  SQLUSMALLINT behaviour = SQL_CB_DELETE;
  // The result is not checked: a failing query leaves SQL_CB_DELETE, so prepared statements are
  // dropped.
  SQLGetInfo(connection_.Get(), completion == SQL_COMMIT ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR,
             &behaviour, sizeof behaviour, nullptr);
  return behaviour != SQL_CB_DELETE;
}

bool Connection::KeepsCursorsAcrossTransactions() {
  SQLUSMALLINT onCommit = 0, onRollback = 0;
  CheckOdbc(SQLGetInfo(Handle(), SQL_CURSOR_COMMIT_BEHAVIOR, &onCommit, sizeof onCommit, nullptr), connection_, kSource);
  CheckOdbc(SQLGetInfo(Handle(), SQL_CURSOR_ROLLBACK_BEHAVIOR, &onRollback, sizeof onRollback, nullptr), connection_,
            kSource);
  // True only when cursors survive both commit and rollback.
  return onCommit == SQL_CB_PRESERVE && onRollback == SQL_CB_PRESERVE;
}

// Only one transaction level is supported: a second BeginTrans throws, and the return is always 1.
long Connection::BeginTrans() {
  // A link lost since the last call shows at the first call of the transaction that reaches the
  // server (switching autocommit off, or its first statement).
  Handle();
  if (transactionLevel_ > 0) {
    throw ComError(kTransactionExists, kSource, QStringLiteral("A transaction is already open on this connection."));
  }
  if (!autocommitKeptOff_) SetAutocommit(false);
  transactionLevel_ = 1;
  return transactionLevel_;
}

long Connection::CommitTrans() {
  // Called first so a lost link throws its stored error before the missing-transaction error.
  Handle();
  if (transactionLevel_ == 0) throw ComError(kNoTransaction, kSource, QStringLiteral("No transaction is open to commit."));
  EndTransaction(SQL_COMMIT);
  return 0;
}

long Connection::RollbackTrans() {
  Handle();
  if (transactionLevel_ == 0) throw ComError(kNoTransaction, kSource, QStringLiteral("No transaction is open to roll back."));
  EndTransaction(SQL_ROLLBACK);
  return 0;
}

RecordsetPtr Connection::Execute(const QString& text, long* recordsAffected, int options) {
  RecordsetPtr recordset = Recordset::Create();
  // Without records, the reusable direct statement runs the text and the recordset is returned
  // closed.
  if ((options & adExecuteNoRecords) != 0) {
    const long affected = Guarded([&] {
      LimitStatementTime(commandTimeout_);
      return RunWithoutRows(DirectStatement(), text, commandTimeout_);
    });
    if (recordsAffected) *recordsAffected = affected;
    return recordset;
  }
  ResultSet result = Run(text, {}, commandTimeout_, RowReading::Whole);
  if (recordsAffected) *recordsAffected = result.recordsAffected;
  // A statement with no result columns, such as an update, leaves the recordset closed.
  if (result.hasColumns) recordset->OpenResult(std::move(result), shared_from_this(), text, adLockReadOnly);
  return recordset;
}

const OdbcHandle& Connection::DirectStatement() {
  SQLHDBC connection = Handle();
  // Rebuilt when commandTimeout_ has changed, since NewStatement is given the timeout when the
  // statement is made.
  if (!directStatement_ || directStatementTimeout_ != commandTimeout_) {
    directStatement_ = NewStatement(connection, commandTimeout_, RowReading::None);
    directStatementTimeout_ = commandTimeout_;
  }
  return directStatement_;
}

RecordsetPtr Connection::OpenSchema(SchemaKind kind, const std::vector<QString>& restrictions) {
  RecordsetPtr recordset = Recordset::Create();
  recordset->OpenResult(Catalog(kind, restrictions), shared_from_this(), {}, adLockReadOnly);
  return recordset;
}

QString Connection::IdentifierQuote() {
  if (!identifierQuoteKnown_) {
    char quote[8] = {0};
    SQLSMALLINT length = 0;
    CheckOdbc(SQLGetInfo(Handle(), SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length), connection_, kSource);
    // Trimmed, so a driver answering a blank (no quoting, as ODBC defines it) gives empty text.
    identifierQuote_ = QString::fromUtf8(quote).trimmed();
    identifierQuoteKnown_ = true;
  }
  return identifierQuote_;
}

QString Connection::DbmsName() {
  // Cached only once non-empty, so an empty answer is asked for again on every call.
  if (dbmsName_.isEmpty()) {
    char name[128] = {0};
    SQLSMALLINT length = 0;
    CheckOdbc(SQLGetInfo(Handle(), SQL_DBMS_NAME, name, sizeof name, &length), connection_, kSource);
    dbmsName_ = QString::fromUtf8(name);
  }
  return dbmsName_;
}

}  // namespace ado
