/*
 * Runs one loaded job once. Without a pre step, the source rows are read and each is sent to the
 * destination database queries, the agent or the web host, then marked on the source connection;
 * each row commits on its own. With a pre step, each pre row fills the source query and runs that
 * source step; everything for one pre row, including its premark, commits or rolls back together.
 * The first lost connection is recorded in lost and ends the run with 0. A requested stop is
 * honoured between rows, and row counters feed the closing summary line.
 */
#include "CJobExecutor.h"

#include "ConnectionStringMask.h"
#include "ExecutorLabels.h"
#include "RowKey.h"
#include "SqlDialectProbe.h"
#include "WebHostPost.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

namespace {

// Rows named in one line when a transaction of many rows could not be committed.
constexpr qsizetype kKeysPerLine = 20;

// Used only for the developer-level connect-string line, so the log never shows the raw
// credentials.
QString Masked(const QString& connection) {
  return QString::fromStdString(MaskConnectionString(connection.toStdString()));
}

// SQLSTATEs saying the connection itself is gone: class 08, and PostgreSQL's shutdown states.
bool IsConnectionState(const QString& state) {
  // "08S01" and "57P01" count as a lost connection; "23505" does not.
  return state.startsWith(QLatin1String("08")) || state == u"57P01" || state == u"57P02" || state == u"57P03";
}

// With 25 keys the result is the first 20 joined by "; " followed by "; and 5 more".
QString JoinedKeys(const QStringList& keys) {
  QString joined = keys.mid(0, kKeysPerLine).join(QLatin1String("; "));
  if (keys.size() > kKeysPerLine) joined += QStringLiteral("; and %1 more").arg(keys.size() - kKeysPerLine);
  return joined;
}

}  // namespace

// job must not be null: it is dereferenced for the number and for each step's database name and
// timeout. sourceReader takes the source's name and timeout but has its own connection, which is
// opened only when SourceReader needs it.
CJobExecutor::CJobExecutor(const ST_Job* job, BrokerLogSink log, int levelRead, const JobStop* stop,
                           JobProgress* progress)
    : job(job),
      jobNumber(job->number),
      log(std::move(log)),
      levelRead(levelRead),
      stop(stop),
      progress(progress),
      pre{{}, {}, kPre, job->preDatabaseName, job->preCommandTimeout},
      source{{}, {}, kSource, job->sourceDatabaseName, job->sourceCommandTimeout},
      sourceReader{{}, {}, kSource, job->sourceDatabaseName, job->sourceCommandTimeout},
      dest{{}, {}, kDestination, job->destDatabaseName, job->destCommandTimeout} {
  // A remote request in flight ends with the shutdown, as a database job ends at its row.
  if (stop) remoteStop = CurlStop([stop] { return stop->Requested(); });
  // Each agent gets remoteStop, which holds the stop check only when a stop was given.
  for (CMorvelWebDBExecutor* agent : {&preAgent, &sourceAgent, &destAgent}) agent->SetStop(remoteStop);
}

void CJobExecutor::SendLog(int level, const QString& text) const {
  // Lines are built and sent only when Logs admits their level.
  if (Logs(level)) log(level, text);
}

QString CJobExecutor::JobLine(const QString& text) const {
  // JobLine("Run Summary") gives "No. 3 Job Run Summary" for job 3.
  return QStringLiteral("No. ") + QString::number(jobNumber) + QStringLiteral(" Job ") + text;
}

void CJobExecutor::LogComError(const QString& label, const QString& operation, const ado::ComError& error) const {
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB %2 Error = [ %3 ]").arg(label, operation, error.Description())));
}

int CJobExecutor::Run() {
  int result;
  // BindStep leaves preConnection empty when the job names no pre database, so that means running
  // without a pre step.
  if (job->preConnection.isEmpty()) {
    ST_BoundQuery sourceQuery{job->sourceQuery, {}};
    result = RunSourceStep(sourceQuery);
  } else {
    preMode = true;
    result = RunPreStep();
  }
  // A step that failed on a request the shutdown aborted has not said so yet.
  if (result == 0) StopsHere();
  LogSummary();
  // A lost connection makes the run fail even if the step reported success.
  return lost ? 0 : result;
}

void CJobExecutor::LogSummary() const {
  SendLog(Broker_Simple, JobLine(QStringLiteral("Run Summary: rows read = %1, delivered = %2, failed = %3")
                                     .arg(QString::number(rows.read), QString::number(rows.delivered),
                                          QString::number(rows.failed))));
}

void CJobExecutor::CloseDatabases() {
  // Every step is closed, including sourceReader, which is used only for some drivers.
  for (Step* step : {&pre, &source, &sourceReader, &dest}) {
    try {
      step->database.Close();
    } catch (const ado::ComError& error) {
      // A close error on the connection already known as lost adds nothing and is not logged.
      if (!IsLost(*step)) LogComError(step->label, QStringLiteral("Close"), error);
    }
  }
}

bool CJobExecutor::ConnectionGone(Step& step, const QString& sqlState) {
  // The library asks the driver about the link after every failed call and closes a connection
  // found lost, whatever SQLSTATE the failure carried (the MariaDB driver's HY001, say).
  return IsConnectionState(sqlState) || !step.database.IsOpen();
}

void CJobExecutor::NoteFailure(Step& step, const QString& sqlState, bool duringCommit) {
  // Only the first lost connection is recorded; a failure while a connection is still up leaves
  // lost unset and the run goes on.
  if (lost || !ConnectionGone(step, sqlState)) return;
  lost = LostServer{&step, sqlState.isEmpty() ? QStringLiteral("unknown") : sqlState};
  const QString openRow = duringCommit ? QStringLiteral("the row whose commit went unanswered is named above")
                                       : QStringLiteral("the open row is rolled back");
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 database [%2] connection lost (SQLSTATE %3): the run ends, %4 "
                                                    "and the rows not yet sent stay unmarked for the next run")
                                         .arg(step.label, step.databaseName, lost->sqlState, openRow)));
}

bool CJobExecutor::OpenDatabase(Step& step, const QString& label, const QString& connection) {
  CMorvelDatabase& database = step.database;
  try {
    // A connection that is already open is reused as it is, so the pre loop opens the source once
    // and later pre rows keep its dialect.
    if (database.IsOpen()) return true;
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("IsOpen"), error);
    return false;
  }
  if (Logs(Broker_Developer)) {
    SendLog(Broker_Developer, JobLine(QStringLiteral("%1 DB Connect String = [%2]").arg(label, Masked(connection))));
  }
  database.SetConnectionString(connection);
  // A negative timeout leaves the connection's own timeout unchanged.
  if (step.commandTimeout >= 0) database.SetCommandTimeout(step.commandTimeout);
  QString errorText;
  if (!database.Open(&errorText, QString(), QString(), QString())) {
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB Open Error Message = [ %2 ]").arg(label, errorText)));
    return false;
  }
  // The dialect is read right after opening and kept in the step; Bind uses it to write values the
  // way this server reads them, so a connection whose dialect is unknown is closed and refused.
  const std::optional<SqlDialect> dialect = ReadSqlDialect(database, errorText);
  if (!dialect) {
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("%1 DB how the server reads backslashes could not be read: [ %2 ]").arg(label, errorText)));
    database.Close();
    return false;
  }
  step.dialect = *dialect;
  SendLog(Broker_Simple, JobLine(QStringLiteral("%1 DB Open Success").arg(label)));
  return true;
}

bool CJobExecutor::KeepAutocommitOff(Step& step) {
  try {
    step.database.KeepAutocommitOff();
    return true;
  } catch (const ado::ComError& error) {
    LogComError(step.label, QStringLiteral("Autocommit"), error);
    NoteFailure(step, error.SqlState());
    return false;
  }
}

bool CJobExecutor::EndReadTransaction() {
  // The driver opened the transaction on its own: the connection is told of it to commit it.
  bool open = false;
  // Starting and committing with an empty pending list only ends the transaction; LogUnmarkedRows
  // finds nothing to name.
  PendingRows none;
  return BeginTransaction(source, open, kSource) && EndTransaction(source, open, kSource, true, none);
}

CJobExecutor::Step* CJobExecutor::SourceReader() {
  bool ownConnection = false;
  try {
    // A separate reading connection is needed only when the driver drops cursors at transaction
    // end.
    ownConnection = !source.database.KeepsCursorsAcrossTransactions();
  } catch (const ado::ComError& error) {
    LogComError(kSource, QStringLiteral("Cursor Behaviour"), error);
    return nullptr;
  }
  // Only marks commit on the source: without them an implicit transaction would stay open all
  // run, holding its locks (on SQLite, the whole file). Switched before the rows are read: a
  // driver reading rows as they are asked for ends the read when autocommit changes under it.
  if (!job->markQuery.isEmpty() && !KeepAutocommitOff(source)) return nullptr;
  // When cursors survive commits, the rows and the marks share the source connection.
  if (!ownConnection) return &source;
  // A rollback of a failed row's mark would close the cursor the rows come from.
  return OpenDatabase(sourceReader, kSource, job->sourceConnection) ? &sourceReader : nullptr;
}

CJobExecutor::RecordsetState CJobExecutor::OpenRecordset(CMorvelRecordset& recordset, Step& step,
                                                         const QString& label, ST_BoundQuery& query) {
  if (Logs(Broker_Developer)) {
    SendLog(Broker_Developer, JobLine(QStringLiteral("%1 DB Record open Query = %2").arg(label, query.text)));
  }
  QString errorText;
  bool opened;
  if (!query.params.empty()) {
    if (Logs(Broker_Detail)) {
      const QString values = JoinParamValues(query);
      if (!values.isEmpty()) {
        SendLog(Broker_Detail, JobLine(QStringLiteral("%1 Record Set Dynamic Query Value = %2").arg(label, values)));
      }
    }
    // With parameters the query runs as a prepared statement; without them the text is opened as
    // written.
    opened = recordset.ExecutePrepared(step.database.GetActiveConnection(), query.text, query.params, errorText);
  } else {
    opened = recordset.Open(errorText, step.database.GetActiveConnection(), query.text, 0);
  }
  if (!opened) {
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("%1 DB Record Set Open Error Message = [ %2 ]").arg(label, errorText)));
    CloseRecordset(recordset, label);
    // No SQLSTATE is available here, so ConnectionGone judges the loss by whether the connection
    // is still open.
    NoteFailure(step, QString());
    return RecordsetState::Failed;
  }
  std::int64_t count = 0;
  bool empty = false;
  try {
    count = recordset.GetRecordCount();
    empty = recordset.IsEof();
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Record Count"), error);
    CloseRecordset(recordset, label);
    return RecordsetState::Failed;
  }
  // Rows are read a block at a time: a result longer than one block is counted only at its end.
  const QString counted =
      count < 0 ? QStringLiteral("unknown")
                : QString::number(static_cast<std::int32_t>(static_cast<std::uint32_t>(count & 0xFFFFFFFF)));
  SendLog(Broker_Simple,
          JobLine(QStringLiteral("%1 DB Recorde Set Open Success Record Count = [ %2 ]").arg(label, counted)));
  // An empty result is closed here, and Empty tells the caller that there was nothing to move and
  // the step succeeded.
  if (empty) {
    SendLog(Broker_Simple, JobLine(QStringLiteral("%1 No Data").arg(label)));
    CloseRecordset(recordset, label);
    return RecordsetState::Empty;
  }
  return RecordsetState::HasRows;
}

void CJobExecutor::CloseRecordset(CMorvelRecordset& recordset, const QString& label) {
  try {
    recordset.Close();
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Record Set Close"), error);
  }
}

bool CJobExecutor::ExecuteQuery(Step& step, const QString& label, ST_BoundQuery& query) {
  if (Logs(Broker_Detail)) {
    SendLog(Broker_Detail, JobLine(QStringLiteral(" %1 DB Execute Query = [ %2 ]").arg(label, query.text)));
  }
  QString resultText;
  bool executed;
  if (query.params.empty()) {
    executed = step.database.Execute(query.text, resultText);
  } else {
    if (Logs(Broker_Detail)) {
      const QString values = JoinParamValues(query);
      if (!values.isEmpty()) {
        SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB Execute Dynamic Query Value = %2").arg(label, values)));
      }
    }
    executed = step.database.ExecutePrepared(query.text, query.params, resultText);
    if (!resultText.isEmpty() && Logs(Broker_Detail)) {
      SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB Execute Dynamic Query %2").arg(label, resultText)));
    }
  }
  if (!executed) {
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB Execute Fail message = %2").arg(label, resultText)));
    // The last SQLSTATE of the connection decides whether this failure means the link is gone.
    NoteFailure(step, step.database.GetLastSqlState());
    return false;
  }
  if (Logs(Broker_Simple)) SendLog(Broker_Simple, ExecuteSuccessLine(label));
  return true;
}

const QString& CJobExecutor::ExecuteSuccessLine(const QString& label) {
  // The same line comes with every row of a step: it is made once a run.
  auto line = executeSuccessLines.find(label);
  if (line == executeSuccessLines.end()) {
    line = executeSuccessLines.emplace(label, JobLine(QStringLiteral("%1 DB Execute Success").arg(label))).first;
  }
  return line->second;
}

bool CJobExecutor::BeginTransaction(Step& step, bool& transactionOpen, const QString& label) {
  // The flag makes a second call within one row do nothing, so several queries share one open
  // transaction.
  if (transactionOpen) return true;
  try {
    step.database.BeginTransaction();
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Transaction"), error);
    NoteFailure(step, error.SqlState());
    return false;
  }
  transactionOpen = true;
  if (Logs(Broker_Detail)) SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB Transaction").arg(label)));
  return true;
}

bool CJobExecutor::EndTransaction(Step& step, bool& transactionOpen, const QString& label, bool commit,
                                  PendingRows& pendingRows) {
  if (!transactionOpen) return true;
  // The flag is cleared before the commit or rollback, so a failure never leaves a transaction
  // counted as open.
  transactionOpen = false;
  // Pending rows are moved out and the list cleared before the call, so the next row starts empty
  // whether or not this commit succeeds.
  const PendingRows pending = std::move(pendingRows);
  pendingRows.clear();
  const QString operation = commit ? QStringLiteral("Commit") : QStringLiteral("Rollback");
  try {
    if (commit) {
      step.database.CommitTransaction();
    } else {
      step.database.RollbackTransaction();
    }
  } catch (const ado::ComError& error) {
    // A rollback on the lost connection has nothing left to undo and nothing new to say.
    if (!commit && IsLost(step)) return false;
    // A commit whose answer was lost may or may not have been applied, so it gets its own line
    // naming the rows affected.
    if (commit && ConnectionGone(step, error.SqlState())) {
      LogUnansweredCommit(label, error, pending);
      NoteFailure(step, error.SqlState(), true);
      return false;
    }
    // A mark transaction that fails to commit after its destination committed names its rows,
    // which stay unmarked.
    if (commit && !pending.empty()) {
      // The rows' destination work is already committed: they will be sent again.
      SendLog(Broker_Error_Only,
              JobLine(QStringLiteral("%1 DB Commit Error = [ %2 ] delivered but not marked, will be sent again: %3")
                          .arg(label, error.Description(), JoinedKeys(KeysOf(pending)))));
    } else {
      LogComError(label, operation, error);
    }
    NoteFailure(step, error.SqlState());
    return false;
  }
  if (Logs(Broker_Detail)) SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB %2").arg(label, operation)));
  // Only after a successful commit are rows whose mark changed nothing reported.
  if (commit) LogUnmarkedRows(label, pending);
  return true;
}

QStringList CJobExecutor::KeysOf(const PendingRows& pending) const {
  // The destination's transaction keeps no rows of its own: they wait in the marks'.
  const bool destination = pending.empty();
  QStringList keys;
  for (const PendingRow& row : destination ? markRows : pending) keys << RowKey(row.fields, *row.query, *row.prepared);
  if (destination) {
    for (const PendingAgentMark& mark : agentMarks) keys << mark.key;
  }
  return keys;
}

void CJobExecutor::LogUnansweredCommit(const QString& label, const ado::ComError& error, const PendingRows& pending) const {
  const QStringList keys = KeysOf(pending);
  // In pre mode rowNumber belongs to the pre row, so the line names the whole pre row instead of
  // one source row.
  QString rows = preMode ? QStringLiteral("the rows of the pre row") : QStringLiteral("row %1").arg(rowNumber);
  if (!keys.isEmpty()) rows += QStringLiteral(" (%1)").arg(JoinedKeys(keys));
  // The server may have committed before the link went: no one can tell, so the line says both.
  const QString outcome =
      label == kDestination ? QStringLiteral("may have been delivered: it stays unmarked, is sent again with the next "
                                             "run and may arrive twice")
      : label == kMark      ? QStringLiteral("was delivered and may not be marked: it may be sent again with the next run")
                            : QStringLiteral("may not be marked");
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB Commit Error = [ %2 ] outcome unknown, the server did not "
                                                    "answer: %3 %4")
                                         .arg(label, error.Description(), rows, outcome)));
}

void CJobExecutor::LogUnmarkedRows(const QString& label, const PendingRows& pending) const {
  QStringList keys;
  for (const PendingRow& row : pending) {
    if (row.markedNothing) keys << RowKey(row.fields, *row.query, *row.prepared);
  }
  // Such a row (a NULL key, say) arrives again with every run.
  if (keys.isEmpty()) return;
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 delivered but not marked: the mark changed no row: %2")
                                         .arg(label, JoinedKeys(keys))));
}

bool CJobExecutor::EndRowTransactions(bool commit) {
  // Progress sees the commit phase as one span around all four ends.
  if (progress && commit) progress->Committing(true);
  // The destination first: a mark is committed only after the work it records.
  if (!EndTransaction(dest, destTransactionOpen, kDestination, commit, noRows) && commit) commit = false;
  if (!EndTransaction(source, markTransactionOpen, kMark, commit, markRows) && commit) commit = false;
  if (!SendAgentMarks(commit) && commit) commit = false;
  if (!EndTransaction(pre, premarkTransactionOpen, kPreMark, commit, premarkRows) && commit) commit = false;
  if (progress) progress->Committing(false);
  return commit;
}

// The row's count goes to delivered when everything committed, otherwise to failed.
void CJobExecutor::EndRowCounts(bool delivered, long count) {
  (delivered ? rows.delivered : rows.failed) += count;
}

bool CJobExecutor::AtEnd(CMorvelRecordset& recordset, const QString& label, bool& atEnd) {
  try {
    atEnd = recordset.IsEof();
    return true;
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("End Of Rows"), error);
    return false;
  }
}

bool CJobExecutor::MoveNext(CMorvelRecordset& recordset, Step& step) {
  try {
    recordset.MoveNext();
    return true;
  } catch (const ado::ComError& error) {
    // Moving on may read the next block of rows from the server.
    LogComError(step.label, QStringLiteral("Move Next"), error);
    NoteFailure(step, error.SqlState());
    return false;
  }
}

bool CJobExecutor::ReadRow(CMorvelRecordset& recordset, const QString& label, const std::vector<ST_Filter>& filters,
                           RecordLayout& layout, RecordFields& row, FilterResults& filterResults) {
  try {
    // The layout is read from the first row only and reused for every later row of the same
    // result.
    if (layout.empty()) layout = ReadRecordLayout(recordset);
    row = ReadRecordFields(recordset, layout);
    if (!filters.empty()) ApplyColumnFilters(recordset, filters, filterResults);
    return true;
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Field Read"), error);
    return false;
  }
}

bool CJobExecutor::Bind(const RecordFields& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                        const FilterResults* filterResults, const Step& step, const QString& label) {
  // The step's dialect decides how values are written into its query; an empty outcome means every
  // placeholder was filled.
  const FillOutcome outcome = BindRecordToQuery(row, query, prepared, filterResults, step.dialect);
  if (!outcome) return true;
  // The row is named only when it fails: naming every row would cost more than filling it.
  LogRefusal(*outcome, label, RowKey(row, job->markQuery, job->markPrepared));
  return false;
}

void CJobExecutor::LogRefusal(const FillRefusal& refusal, const QString& label, const QString& key) {
  if (refusal.unfilled) {
    // The same placeholder is missing in every row: one line says it for the run.
    if (!unfilledLogged.insert(label + refusal.placeholder).second) return;
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("%1 Placeholder %2 is filled by no column of the row: the rows are not sent")
                        .arg(label, refusal.placeholder)));
    return;
  }
  // Bytes with no text, a non-number in SQL code, or a placeholder in a sealed zone each refuse
  // only this row.
  const QString why = refusal.noText ? QStringLiteral("holds a value that has no text (bytes), which would arrive empty")
                      : refusal.zone == SqlZone::Code
                          ? QStringLiteral("holds a value that cannot stand in SQL code (only a number or NULL can)")
                          : QStringLiteral("stands in %1, where no value may be written").arg(SqlZoneName(refusal.zone));
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 Row %2%3 Field %4 %5: the row is not sent")
                                         .arg(label, QString::number(rowNumber),
                                              key.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(key),
                                              refusal.placeholder, why)));
}

bool CJobExecutor::Filled(const FillOutcome& outcome, const QString& label, const QString& key) {
  if (!outcome) return true;
  LogRefusal(*outcome, label, key);
  return false;
}

int CJobExecutor::RunSourceStep(ST_BoundQuery& sourceQuery) {
  // An agent source takes its own path and never opens a source database here.
  if (IsYes(job->sourceTamsel)) return RunAgentSourceStep(sourceQuery);
  if (!OpenDatabase(source, kSource, job->sourceConnection)) return 0;
  CMorvelRecordset recordset;
  Step* reader = &source;
  // A pre row's source rows share one transaction and are read whole, as the pre rows are.
  if (!preMode) {
    reader = SourceReader();
    if (!reader) return 0;
    recordset.SetForwardOnly(true);
  }
  const RecordsetState state = OpenRecordset(recordset, *reader, kSource, sourceQuery);
  // An empty result is a success (1); a failed open is 0.
  if (state != RecordsetState::HasRows) return state == RecordsetState::Empty ? 1 : 0;
  // The read opened a transaction where the rows come from the marks' connection: it ends now,
  // not with the first mark, so that it holds no locks through a web host's first wait.
  if (!preMode && !job->markQuery.isEmpty() && !EndReadTransaction()) {
    CloseRecordset(recordset, kSource);
    return 0;
  }
  int result = 0;
  // The agent wins when destTamsel says yes; otherwise a database destination is used unless both
  // a character set and a listener are set, in which case result stays 0.
  if (IsYes(job->destTamsel)) {
    result = RunDbToAgent(recordset, *reader);
  } else if (job->destCharacterSet.isEmpty() || job->destListener.isEmpty()) {
    result = RunDbToDb(recordset, *reader);
  } else {
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("Destination database has both a character set and a listener: no destination "
                                   "serves it, nothing is moved")));
  }
  CloseRecordset(recordset, kSource);
  return result;
}

int CJobExecutor::RunPreStep() {
  if (IsYes(job->preTamsel)) return RunAgentPreStep();
  if (!OpenDatabase(pre, kPre, job->preConnection)) return 0;
  CMorvelRecordset preRows;
  // The pre query runs unbound: nothing fills it.
  ST_BoundQuery preQuery{job->preQuery, {}};
  const RecordsetState state = OpenRecordset(preRows, pre, kPre, preQuery);
  if (state != RecordsetState::HasRows) return state == RecordsetState::Empty ? 1 : 0;
  int result = 1;
  long preRowNumber = 0;
  RecordLayout layout;
  // The loop ends at the last row, on a stop, on a read or move error, or as soon as a connection
  // is lost.
  while (!lost) {
    if (StopsHere()) {
      result = 0;
      break;
    }
    bool atEnd = false;
    if (!AtEnd(preRows, kPre, atEnd)) {
      result = 0;
      break;
    }
    if (atEnd) break;
    rowNumber = ++preRowNumber;
    RecordFields row;
    FilterResults filterResults;
    bool succeeded = ReadRow(preRows, kPre, job->preFilters, layout, row, filterResults);
    // Progress hears each pre row with its premark query, so it can name the row by its key.
    if (progress) progress->AtRow(JobProgress::RowKind::Pre, rowNumber, row, job->premarkQuery, job->premarkPrepared);
    if (succeeded) {
      ST_BoundQuery sourceQuery{job->sourceQuery, {}};
      if (IsYes(job->sourceTamsel)) {
        // The agent source query is filled from the raw row, without filter results or prepared
        // parameters.
        succeeded = Filled(BindRecordToAgentQuery(row, sourceQuery.text), kSource, QString());
      } else {
        // The source server's reading of backslashes decides how pre values are written.
        succeeded = OpenDatabase(source, kSource, job->sourceConnection) &&
                    Bind(row, sourceQuery, job->sourcePrepared, job->preFilters.empty() ? nullptr : &filterResults,
                         source, kSource);
      }
      // RunSourceStep runs in pre mode, so its source rows share this pre row's transactions and
      // add to rows.pending instead of committing one by one.
      succeeded = succeeded && RunSourceStep(sourceQuery) == 1;
    }
    if (succeeded && !job->premarkQuery.isEmpty()) {
      ST_BoundQuery premark{job->premarkQuery, {}};
      // rowNumber is set back because the source step overwrote it with its own row numbers.
      rowNumber = preRowNumber;
      succeeded = Bind(row, premark, job->premarkPrepared, nullptr, pre, kPreMark) &&
                  BeginTransaction(pre, premarkTransactionOpen, kPreMark) && ExecuteQuery(pre, kPreMark, premark);
      if (succeeded) {
        // The premark row records whether it changed nothing, for LogUnmarkedRows after the
        // commit.
        premarkRows.push_back(PendingRow{row, &job->premarkQuery, &job->premarkPrepared, pre.database.GetRecordsAffected() == 0});
      }
    }
    // Any failure in this pre row, or a lost connection, rolls back its destination work, marks
    // and premark together.
    const bool committed = EndRowTransactions(succeeded && !lost);
    // Source rows counted as pending in this pre row are moved to delivered or failed together,
    // following the commit.
    EndRowCounts(committed, rows.pending);
    rows.pending = 0;
    if (!MoveNext(preRows, pre)) {
      result = 0;
      break;
    }
  }
  CloseRecordset(preRows, kPre);
  return result;
}

bool CJobExecutor::DestinationIsDatabase() const { return !job->useWebHost && !IsYes(job->destTamsel); }

int CJobExecutor::RunDbToDb(CMorvelRecordset& recordset, Step& reader) {
  // A web host job opens no destination database.
  if (!job->useWebHost && !OpenDatabase(dest, kDestination, job->destConnection)) return 0;
  if (!job->useWebHost && !preMode && !KeepAutocommitOff(dest)) return 0;
  // In pre mode one destination transaction is begun for the whole pre row instead of one per
  // source row.
  if (preMode && !job->useWebHost && !BeginTransaction(dest, destTransactionOpen, kDestination)) return 0;
  return RunDbRows(recordset, reader);
}

int CJobExecutor::RunDbRows(CMorvelRecordset& recordset, Step& reader) {
  // In pre mode the mark transaction also spans the whole pre row, so it is begun here once.
  if (preMode && !job->markQuery.isEmpty() && !BeginTransaction(source, markTransactionOpen, kMark)) return 0;
  long sourceRowNumber = 0;
  RecordLayout layout;
  for (;;) {
    bool atEnd = false;
    if (!AtEnd(recordset, kSource, atEnd)) {
      // Outside pre mode an open row transaction is rolled back; in pre mode RunPreStep ends it.
      if (!preMode) EndRowTransactions(false);
      return 0;
    }
    if (atEnd) break;
    // The web host interval is waited before each row, including the first.
    WaitForWebHost();
    if (StopsHere()) return 0;
    rowNumber = ++sourceRowNumber;
    // rows.read counts a row before it is read, so a row whose fields fail to read still counts as
    // read.
    ++rows.read;
    RecordFields row;
    FilterResults filterResults;
    bool succeeded = ReadRow(recordset, kSource, job->sourceFilters, layout, row, filterResults);
    if (progress) progress->AtRow(JobProgress::RowKind::Source, rowNumber, row, job->markQuery, job->markPrepared);
    succeeded = succeeded && RunDbRow(row, job->sourceFilters.empty() ? nullptr : &filterResults);
    // Outside pre mode the row commits here; in pre mode the first failed row ends the source
    // step.
    if (!EndSourceRow(succeeded)) return 0;
    if (!MoveNext(recordset, reader)) {
      if (!preMode) EndRowTransactions(false);
      return 0;
    }
  }
  return 1;
}

bool CJobExecutor::EndSourceRow(bool succeeded) {
  if (preMode) {
    // In pre mode a failed row is counted at once and the step stops; successful rows wait in
    // pending until the pre row commits.
    if (!succeeded) {
      ++rows.failed;
      return false;
    }
    ++rows.pending;
  } else {
    // Each source row is committed or rolled back on its own and counted as one.
    EndRowCounts(EndRowTransactions(succeeded && !lost), 1);
  }
  return !lost;
}

bool CJobExecutor::RunDbRow(const RecordFields& row, const FilterResults* filterResults) {
  // Outside pre mode each row opens its own destination transaction; an agent or web host
  // destination has none.
  if (!preMode && DestinationIsDatabase() && !BeginTransaction(dest, destTransactionOpen, kDestination)) return false;
  // Destination queries run in file order, and the first failure stops the row.
  for (const ST_DestinationQuery& destination : job->destQueries) {
    if (IsYes(job->destTamsel)) {
      // The agent request takes values without filters or prepared parameters.
      QString request = destination.query;
      if (!Filled(BindRecordToAgentQuery(row, request), kDestination, QString())) return false;
      if (!SendAgentRequest(destAgent, kDestination, request, nullptr)) return false;
      continue;
    }
    ST_BoundQuery query{destination.query, {}};
    if (!Bind(row, query, destination.prepared, filterResults, dest, kDestination)) return false;
    if (!ExecuteQuery(dest, kDestination, query)) return false;
  }
  // The post goes out whenever a url and send data are both set, even alongside destination
  // queries.
  if (PostsToWebHost()) {
    QString filled = job->webHostSendData;
    if (!Filled(BindRecordToFormData(row, filled), kDestination, QString())) return false;
    if (!SendToWebHost(filled)) return false;
  }
  if (job->markQuery.isEmpty()) return true;
  ST_BoundQuery mark{job->markQuery, {}};
  // The mark is filled from the unfiltered row, so it finds the row by its original values.
  if (!Bind(row, mark, job->markPrepared, nullptr, source, kMark)) return false;
  // In pre mode the mark transaction is already open from RunDbRows.
  if (!preMode && !BeginTransaction(source, markTransactionOpen, kMark)) return false;
  if (!ExecuteQuery(source, kMark, mark)) return false;
  // markedNothing is true when the mark changed no row; such a row is reported after the commit.
  markRows.push_back(PendingRow{row, &job->markQuery, &job->markPrepared, source.database.GetRecordsAffected() == 0});
  return true;
}

bool CJobExecutor::PostsToWebHost() const { return !job->webHostUrl.isEmpty() && !job->webHostSendData.isEmpty(); }

void CJobExecutor::WaitForWebHost() const {
  // No wait happens without a post or with an interval of zero or less.
  if (!PostsToWebHost() || job->webHostInterval <= 0) return;
  const std::chrono::seconds interval(job->webHostInterval);
  if (stop) {
    // With a stop the wait goes through the stop object instead of a plain sleep.
    stop->WaitFor(interval);
  } else {
    std::this_thread::sleep_for(interval);
  }
}

bool CJobExecutor::StopsHere() {
  if (!stop || !stop->Requested()) return false;
  // The stop line is written once per run however often the stop is checked.
  if (!stopLogged) {
    stopLogged = true;
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("stopped for shutdown after %1 rows read (%2 delivered, %3 failed): the rows not "
                                   "yet read stay for the next run")
                        .arg(QString::number(rows.read), QString::number(rows.delivered), QString::number(rows.failed))));
  }
  return true;
}

bool CJobExecutor::SendToWebHost(const QString& sendData) {
  SendLog(Broker_Simple, JobLine(QStringLiteral("Destination Send Data URL = %1?%2")
                                     .arg(WebHostUrlForLog(job->webHostUrl), sendData)));
  // The data goes out as UTF-8, and remoteStop lets a shutdown end the request.
  const WebHostPostResult posted = PostToWebHost(job->webHostUrl, sendData.toUtf8(), remoteStop);
  if (posted.ok) {
    SendLog(Broker_Simple, JobLine(QStringLiteral("Destination Send Request Success Read File = %1").arg(posted.replyText)));
    return true;
  }
  // A failed post fails the row, so it is not marked.
  SendLog(Broker_Error_Only, JobLine(posted.failure));
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("error code = %1, message = %2")
                                         .arg(QString::number(posted.errorCode), posted.errorMessage)));
  return false;
}
