#pragma once
// One database connection: opening and closing, statements without rows, prepared statements
// with an optional output-parameter check, transactions and the error texts of all this.
#include "ST_PreparedParam.h"
#include "ado/AdoCommand.h"
#include "ado/AdoConnection.h"
#include "ado/AdoError.h"
#include "ado/AdoRecordset.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class CMorvelDatabase {
 public:
  enum cadoConnectModeEnum {
    connectModeUnknown = ado::adModeUnknown,
    connectModeRead = ado::adModeRead,
    connectModeWrite = ado::adModeWrite,
    connectModeReadWrite = ado::adModeReadWrite,
    connectModeShareDenyRead = ado::adModeShareDenyRead,
    connectModeShareDenyWrite = ado::adModeShareDenyWrite,
    connectModeShareExclusive = ado::adModeShareExclusive,
    connectModeShareDenyNone = ado::adModeShareDenyNone,
  };

  CMorvelDatabase();
  virtual ~CMorvelDatabase();
  // A copy would share, and on its destruction close, the original's connection.
  CMorvelDatabase(const CMorvelDatabase&) = delete;
  CMorvelDatabase& operator=(const CMorvelDatabase&) = delete;

  void SetConnectionString(const QString& connectionString) { connectionString_ = connectionString; }
  QString GetConnectionString() const { return connectionString_; }
  void SetDataBaseName(const QString& name) { databaseName_ = name; }
  QString GetDataBaseName() const { return databaseName_; }
  void SetConnectionTimeout(long seconds) { connectionTimeout_ = static_cast<std::int32_t>(seconds); }
  // Throws ado::ComError (for example while the connection is open).
  void SetConnectionMode(cadoConnectModeEnum mode);
  // Seconds a statement may run (30 unless set; 0 = no limit), for Execute, ExecutePrepared,
  // recordsets on this connection and commands made for it. Throws ado::ComError when negative.
  void SetCommandTimeout(long seconds);
  long GetCommandTimeout() const { return commandTimeout_; }

  // errorText receives "Description = ..., Code meaning = ..." on failure. A non-empty
  // connection string replaces the stored one.
  bool Open(QString* errorText, const QString& connectionString = {}, const QString& user = {},
            const QString& password = {});
  // Both throw ado::ComError.
  bool IsOpen();
  void Close();

  bool Execute(const QString& statement, QString& errorText);
  // Binds each element's value (empty = NULL) to the positional markers of the statement; an
  // element with out "Y" and an empty value gets an output buffer and its placeholder becomes
  // the named marker ":FIELDn". resultText receives the output check or the error text. Without
  // outputs the command and its statement are kept for the next call with the same text, which
  // only binds its values.
  bool ExecutePrepared(const QString& statement, CPreparedParamArray& params, QString& resultText);
  // Throws ado::ComError.
  std::int64_t GetRecordCount(const ado::RecordsetPtr& recordset);

  // Both throw ado::ComError; see ado::Connection.
  void KeepAutocommitOff();
  bool KeepsCursorsAcrossTransactions();

  // All three throw ado::ComError.
  long BeginTransaction();
  long CommitTransaction();
  long RollbackTransaction();

  ado::ConnectionPtr GetActiveConnection() const { return connection_; }
  int GetRecordsAffected() const { return recordsAffected_; }
  unsigned long GetLastError() const { return lastErrorCode_; }
  QString GetLastErrorString() const { return lastErrorText_; }
  QString GetErrorDescription() const { return errorDescription_; }
  // SQLSTATE of the last failed Execute or ExecutePrepared; empty after a success.
  QString GetLastSqlState() const { return lastSqlState_; }
  void dump_com_error(const ado::ComError& error);

 private:
  // The connection, or an invalid-pointer error when it could not be created.
  ado::Connection& RequireConnection() const;
  // The kept command of `statement` with that many input parameters.
  ado::Command& InputCommand(const QString& statement, size_t parameterCount);
  bool ExecuteInputs(const QString& statement, const CPreparedParamArray& params);
  bool ExecuteWithOutputs(const QString& statement, const CPreparedParamArray& params, QString& resultText);

  ado::ConnectionPtr connection_;
  // A job runs the same statements row after row: their parameters are set anew, not made anew.
  std::map<QString, std::unique_ptr<ado::Command>> inputCommands_;
  QString databaseName_;
  QString connectionString_;
  QString lastErrorText_;
  QString errorDescription_;
  QString lastSqlState_;
  std::uint32_t lastErrorCode_ = 0;
  std::int32_t recordsAffected_ = 0;
  std::int32_t connectionTimeout_ = 60;
  long commandTimeout_ = 30;
};
