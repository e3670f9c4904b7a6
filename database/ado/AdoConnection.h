#pragma once
// An ODBC connection with ADO's connection contract: open with an ADO-style connection string,
// login timeout, access mode, transactions (autocommit off, SQLEndTran, autocommit on) and
// closing that rolls back an open transaction first.
#include "AdoEnums.h"
#include "AdoStatement.h"
#include "OdbcHandle.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;
class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  static ConnectionPtr Create();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Closed too once a call failed with a connection-class SQLSTATE (08...): the link is gone.
  ObjectState State() const { return opened_ && !lost_ ? adStateOpen : adStateClosed; }
  const QString& ConnectionString() const { return connectionString_; }
  void SetConnectionString(const QString& text);
  long ConnectionTimeout() const { return connectionTimeout_; }
  void SetConnectionTimeout(long seconds);
  long CommandTimeout() const { return commandTimeout_; }
  // 0 means no limit.
  void SetCommandTimeout(long seconds);
  ConnectMode Mode() const { return mode_; }
  void SetMode(ConnectMode mode);
  CursorLocation GetCursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(CursorLocation location) { cursorLocation_ = location; }

  void Open(const QString& connectionString, const QString& user, const QString& password, int options = 0);
  void Close();

  // Returns the nesting level (always 1: ODBC has one transaction per connection).
  long BeginTrans();
  long CommitTrans();
  long RollbackTrans();
  bool InTransaction() const { return transactionLevel_ > 0; }
  // Whether statements run now belong to a transaction the caller ends (one begun, or autocommit
  // kept off).
  bool AutocommitOff() const { return transactionLevel_ > 0 || autocommitKeptOff_; }
  // For a caller that runs one transaction after another (a row at a time): autocommit goes off
  // now and stays off until the connection closes, so no transaction pays for switching it;
  // statements run between transactions belong to the next one.
  void KeepAutocommitOff();
  // Whether the driver keeps the cursors of open statements when a transaction is committed
  // and when it is rolled back.
  bool KeepsCursorsAcrossTransactions();

  // Runs a statement; unless options hold adExecuteNoRecords the rows come back as an open,
  // read-only recordset (closed when the statement returned none).
  RecordsetPtr Execute(const QString& text, long* recordsAffected, int options);
  RecordsetPtr OpenSchema(SchemaKind kind, const std::vector<QString>& restrictions);
  // RunStatement and RunCatalog on this connection, noting a lost connection.
  ResultSet Run(const QString& text, const std::vector<ParameterPtr>& parameters, long timeoutSeconds, RowReading reading);
  // Executes `text` with input `parameters` on a statement prepared at its first execution on
  // this connection and kept for the next ones with values of the same parameters, until the
  // connection closes or an execution fails; any rows are discarded. Returns the rows affected,
  // -1 when the statement returned a result set.
  long ExecutePrepared(const QString& text, const std::vector<ParameterPtr>& parameters, long timeoutSeconds);
  // The stream's next block into `store`, noting a lost connection.
  size_t ReadBlock(RowStream& stream, RowStore& store);
  ResultSet Catalog(SchemaKind kind, const std::vector<QString>& restrictions);

  // The open ODBC connection; throws when closed, and the loss itself once it was lost.
  SQLHDBC Handle() const;
  // The driver's identifier quote character (empty when it has none).
  QString IdentifierQuote();
  // The database product's name as the driver gives it ("PostgreSQL", "SQLite").
  QString DbmsName();

 private:
  Connection();
  void SetAutocommit(bool on);
  bool IsConnectionDead() const;
  void EndTransaction(SQLSMALLINT completion);
  // Whether statements stay prepared when a transaction ends so; a driver that cannot tell is
  // taken to drop them.
  bool KeepsPreparedStatements(SQLSMALLINT completion) const;
  // Runs `action`; a failure with a connection-class SQLSTATE marks the connection lost.
  template <typename Action>
  auto Guarded(Action action) -> decltype(action());
  void NoteLost(const ComError& error);
  // The handle statements without rows and parameters run on, one after another: a handle per
  // statement costs more than many short statements themselves.
  const OdbcHandle& DirectStatement();
  // Where the driver does not take the query timeout (the MariaDB driver answers 01S02 and runs
  // on), the server's own time limit for statements is set for the session instead; drivers
  // that have neither get one warning per connection.
  void LimitStatementTime(long seconds);
  bool TakesQueryTimeout();
  // Throws for an input text the server would not keep whole: PostgreSQL holds no NUL in a text.
  void RequireKeepableTexts(const std::vector<ParameterPtr>& parameters);

  std::shared_ptr<OdbcEnvironment> environment_;
  OdbcHandle connection_;
  OdbcHandle directStatement_;
  // Statements kept prepared by their text; a few at most, as one run of a job uses them.
  std::map<QString, std::unique_ptr<PreparedStatement>> prepared_;
  long directStatementTimeout_ = 0;
  std::optional<bool> takesQueryTimeout_;
  long sessionTimeLimit_ = -1;  // not set yet
  bool opened_ = false;
  bool lost_ = false;
  std::optional<ComError> lostError_;
  QString connectionString_;
  SQLULEN driverFetchRows_ = 0;  // DriverFetchRows, read once per opening
  long connectionTimeout_ = 15;
  long commandTimeout_ = 30;
  ConnectMode mode_ = adModeUnknown;
  CursorLocation cursorLocation_ = adUseServer;
  long transactionLevel_ = 0;
  bool autocommitKeptOff_ = false;
  QString identifierQuote_;
  bool identifierQuoteKnown_ = false;
  QString dbmsName_;
};

}  // namespace ado
