#pragma once
// Runs one job once: reads the job's source (once per pre row when the job has a pre query),
// fills its destination queries with each row, marks the row on the source side, and commits
// destination and mark work together or rolls both back. Needs no window: every log line goes
// to the sink the configuration logs through. Every statement carries the database library's
// command timeout, so a step that waits for a lock held by another step of the same run (pre and
// source on one database) fails instead of waiting forever.
#include "BrokerLogLevel.h"
#include "ColumnFilters.h"
#include "JobRecords.h"
#include "QueryBinding.h"

#include <MorvelDatabase.h>

#include <QString>

class CJobExecutor {
 public:
  // `job` is read only and must outlive the executor.
  CJobExecutor(const ST_Job* job, BrokerLogSink log);
  CJobExecutor(const CJobExecutor&) = delete;
  CJobExecutor& operator=(const CJobExecutor&) = delete;

  // 1 = success, 0 = failure. Call once per object.
  int Run();
  // Closes the pre, source and destination databases, in that order; a failure is only logged.
  void CloseDatabases();

  int RunPreStep();
  int RunSourceStep(ST_BoundQuery& sourceQuery);
  int RunDbToDb(CMorvelRecordset& source);

  void SendLog(int level, const QString& text) const;

 private:
  enum class RecordsetState { Failed, Empty, HasRows };

  bool OpenDatabase(CMorvelDatabase& database, const QString& label, const QString& connection);
  RecordsetState OpenRecordset(CMorvelRecordset& recordset, CMorvelDatabase& database, const QString& label,
                               ST_BoundQuery& query);
  void CloseRecordset(CMorvelRecordset& recordset, const QString& label);
  bool ExecuteQuery(CMorvelDatabase& database, const QString& label, ST_BoundQuery& query);
  bool BeginTransaction(CMorvelDatabase& database, bool& transactionOpen, const QString& label);
  // Commits (or rolls back) each open transaction of the row in order; after a failed commit
  // the rest are rolled back. Returns whether everything was committed.
  bool EndRowTransactions(bool commit);
  bool EndTransaction(CMorvelDatabase& database, bool& transactionOpen, const QString& label, bool commit);
  // Reads the row and runs its destination queries, web-host post and mark query.
  bool RunDbRow(CMorvelRecordset& source);
  // The row's fields; false (logged) when the recordset fails while they are read.
  bool ReadRow(CMorvelRecordset& source, const QString& label, const std::vector<ST_Filter>& filters,
               RecordFields& row, FilterResults& filterResults);
  // Whether the recordset is at its end; an error ends the loop as a failure.
  bool AtEnd(CMorvelRecordset& recordset, const QString& label, bool& atEnd);
  bool MoveNext(CMorvelRecordset& recordset, const QString& label);
  // Steps served by the remote query agent or a web host are not part of this executor yet.
  int RefuseAgentStep(const QString& label);
  bool SendToWebHost(const QString& sendData);

  void LogComError(const QString& label, const QString& operation, const ado::ComError& error) const;
  QString JobLine(const QString& text) const;

  const ST_Job* job;
  int jobNumber;
  BrokerLogSink log;
  CMorvelDatabase preDatabase;
  CMorvelDatabase sourceDatabase;
  CMorvelDatabase destDatabase;
  bool preMode = false;
  bool premarkTransactionOpen = false;
  bool markTransactionOpen = false;
  bool destTransactionOpen = false;
};
