#include "AdoConnection.h"

#include "AdoRecordset.h"
#include "ConnectionString.h"

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Connection");

}  // namespace

ConnectionPtr Connection::Create() { return ConnectionPtr(new Connection()); }

Connection::Connection() : environment_(OdbcEnvironment::Shared()) {}

Connection::~Connection() {
  try {
    Close();
  } catch (const ComError&) {
    // A connection that fails to close cleanly is released with its handle anyway.
  }
}

void Connection::SetConnectionString(const QString& text) {
  if (opened_) throw ComError(kObjectOpen, kSource, QStringLiteral("The connection string cannot change while the connection is open."));
  connectionString_ = text;
}

void Connection::SetConnectionTimeout(long seconds) {
  if (opened_) throw ComError(kObjectOpen, kSource, QStringLiteral("The login timeout cannot change while the connection is open."));
  if (seconds < 0) throw ComError(kInvalidArgument, kSource, QStringLiteral("A timeout cannot be negative."));
  connectionTimeout_ = seconds;
}

void Connection::SetMode(ConnectMode mode) {
  if (opened_) throw ComError(kObjectOpen, kSource, QStringLiteral("The access mode cannot change while the connection is open."));
  mode_ = mode;
}

void Connection::Open(const QString& connectionString, const QString& user, const QString& password, int) {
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
  connection_ = std::move(connection);
  opened_ = true;
  transactionLevel_ = 0;
  identifierQuoteKnown_ = false;
  dbmsName_.clear();
}

void Connection::Close() {
  if (!opened_) return;
  if (transactionLevel_ > 0) {
    try {
      EndTransaction(SQL_ROLLBACK);
    } catch (const ComError&) {
      // Disconnecting ends the transaction anyway; the server discards its work.
    }
    transactionLevel_ = 0;
  }
  SQLRETURN rc = SQLDisconnect(connection_.Get());
  opened_ = false;
  OdbcHandle closing = std::move(connection_);
  CheckOdbc(rc, closing, kSource);
}

SQLHDBC Connection::Handle() const {
  if (!opened_) throw ComError(kObjectClosed, kSource, QStringLiteral("The connection is closed."));
  return connection_.Get();
}

void Connection::SetAutocommit(bool on) {
  CheckOdbc(SQLSetConnectAttr(Handle(), SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
            connection_, kSource);
}

bool Connection::IsConnectionDead() const {
  SQLUINTEGER dead = SQL_CD_FALSE;
  // A driver that cannot tell is taken at its word that the connection lives.
  SQLRETURN rc = SQLGetConnectAttr(Handle(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void Connection::EndTransaction(SQLSMALLINT completion) {
  // A lost connection took its transaction with it: a commit must not look successful.
  if (completion == SQL_COMMIT && IsConnectionDead()) {
    transactionLevel_ = 0;
    throw ComError(kUnspecifiedError, kSource,
                   QStringLiteral("The connection to the data source was lost; the transaction was not committed."));
  }
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, Handle(), completion);
  transactionLevel_ = 0;
  CheckOdbc(rc, connection_, kSource);
  SetAutocommit(true);
}

long Connection::BeginTrans() {
  Handle();
  if (transactionLevel_ > 0) {
    throw ComError(kTransactionExists, kSource, QStringLiteral("A transaction is already open on this connection."));
  }
  SetAutocommit(false);
  transactionLevel_ = 1;
  return transactionLevel_;
}

long Connection::CommitTrans() {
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
  bool noRecords = (options & adExecuteNoRecords) != 0;
  ResultSet result = RunStatement(Handle(), text, {}, commandTimeout_, !noRecords);
  if (recordsAffected) *recordsAffected = result.recordsAffected;
  RecordsetPtr recordset = Recordset::Create();
  if (!noRecords && result.hasColumns) recordset->OpenResult(std::move(result), shared_from_this(), text, adLockReadOnly);
  return recordset;
}

RecordsetPtr Connection::OpenSchema(SchemaKind kind, const std::vector<QString>& restrictions) {
  RecordsetPtr recordset = Recordset::Create();
  recordset->OpenResult(RunCatalog(Handle(), kind, restrictions), shared_from_this(), {}, adLockReadOnly);
  return recordset;
}

QString Connection::IdentifierQuote() {
  if (!identifierQuoteKnown_) {
    char quote[8] = {0};
    SQLSMALLINT length = 0;
    CheckOdbc(SQLGetInfo(Handle(), SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length), connection_, kSource);
    identifierQuote_ = QString::fromUtf8(quote).trimmed();
    identifierQuoteKnown_ = true;
  }
  return identifierQuote_;
}

QString Connection::DbmsName() {
  if (dbmsName_.isEmpty()) {
    char name[128] = {0};
    SQLSMALLINT length = 0;
    CheckOdbc(SQLGetInfo(Handle(), SQL_DBMS_NAME, name, sizeof name, &length), connection_, kSource);
    dbmsName_ = QString::fromUtf8(name);
  }
  return dbmsName_;
}

}  // namespace ado
