#include "CJobExecutor.h"

#include "ConnectionStringMask.h"

#include <cstdint>
#include <utility>

namespace {

const QString kPre = QStringLiteral("Pre");
const QString kSource = QStringLiteral("Source");
const QString kDestination = QStringLiteral("Destination");
const QString kMark = QStringLiteral("Mark");
const QString kPreMark = QStringLiteral("Pre Mark");

QString Masked(const QString& connection) {
  return QString::fromStdString(MaskConnectionString(connection.toStdString()));
}

}  // namespace

CJobExecutor::CJobExecutor(const ST_Job* job, BrokerLogSink log)
    : job(job), jobNumber(job->number), log(std::move(log)) {}

void CJobExecutor::SendLog(int level, const QString& text) const {
  if (log) log(level, text);
}

QString CJobExecutor::JobLine(const QString& text) const {
  return QStringLiteral("No. ") + QString::number(jobNumber) + QStringLiteral(" Job ") + text;
}

void CJobExecutor::LogComError(const QString& label, const QString& operation, const ado::ComError& error) const {
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB %2 Error = [ %3 ]").arg(label, operation, error.Description())));
}

int CJobExecutor::Run() {
  if (job->preConnection.isEmpty()) {
    ST_BoundQuery source{job->sourceQuery, {}};
    return RunSourceStep(source);
  }
  preMode = true;
  return RunPreStep();
}

void CJobExecutor::CloseDatabases() {
  const std::pair<CMorvelDatabase*, const QString*> databases[] = {
      {&preDatabase, &kPre}, {&sourceDatabase, &kSource}, {&destDatabase, &kDestination}};
  for (const auto& [database, label] : databases) {
    try {
      database->Close();
    } catch (const ado::ComError& error) {
      LogComError(*label, QStringLiteral("Close"), error);
    }
  }
}

bool CJobExecutor::OpenDatabase(CMorvelDatabase& database, const QString& label, const QString& connection) {
  try {
    if (database.IsOpen()) return true;
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("IsOpen"), error);
    return false;
  }
  SendLog(Broker_Developer, JobLine(QStringLiteral("%1 DB Connect String = [%2]").arg(label, Masked(connection))));
  database.SetConnectionString(connection);
  QString errorText;
  if (!database.Open(&errorText, QString(), QString(), QString())) {
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB Open Error Message = [ %2 ]").arg(label, errorText)));
    return false;
  }
  SendLog(Broker_Simple, JobLine(QStringLiteral("%1 DB Open Success").arg(label)));
  return true;
}

CJobExecutor::RecordsetState CJobExecutor::OpenRecordset(CMorvelRecordset& recordset, CMorvelDatabase& database,
                                                         const QString& label, ST_BoundQuery& query) {
  SendLog(Broker_Developer, JobLine(QStringLiteral("%1 DB Record open Query = %2").arg(label, query.text)));
  QString errorText;
  bool opened;
  if (!query.params.empty()) {
    const QString values = JoinParamValues(query);
    if (!values.isEmpty()) {
      SendLog(Broker_Detail, JobLine(QStringLiteral("%1 Record Set Dynamic Query Value = %2").arg(label, values)));
    }
    opened = recordset.ExecutePrepared(database.GetActiveConnection(), query.text, query.params, errorText);
  } else {
    opened = recordset.Open(errorText, database.GetActiveConnection(), query.text, 0);
  }
  if (!opened) {
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("%1 DB Record Set Open Error Message = [ %2 ]").arg(label, errorText)));
    CloseRecordset(recordset, label);
    return RecordsetState::Failed;
  }
  std::int64_t count = 0;
  try {
    count = recordset.GetRecordCount();
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Record Count"), error);
    CloseRecordset(recordset, label);
    return RecordsetState::Failed;
  }
  const auto logged = static_cast<std::int32_t>(static_cast<std::uint32_t>(count & 0xFFFFFFFF));
  SendLog(Broker_Simple, JobLine(QStringLiteral("%1 DB Recorde Set Open Success Record Count = [ %2 ]")
                                     .arg(label, QString::number(logged))));
  if (logged <= 0) {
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

bool CJobExecutor::ExecuteQuery(CMorvelDatabase& database, const QString& label, ST_BoundQuery& query) {
  SendLog(Broker_Detail, JobLine(QStringLiteral(" %1 DB Execute Query = [ %2 ]").arg(label, query.text)));
  QString resultText;
  bool executed;
  if (query.params.empty()) {
    executed = database.Execute(query.text, resultText);
  } else {
    const QString values = JoinParamValues(query);
    if (!values.isEmpty()) {
      SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB Execute Dynamic Query Value = %2").arg(label, values)));
    }
    executed = database.ExecutePrepared(query.text, query.params, resultText);
    if (!resultText.isEmpty()) {
      SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB Execute Dynamic Query %2").arg(label, resultText)));
    }
  }
  if (!executed) {
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("%1 DB Execute Fail message = %2").arg(label, resultText)));
    return false;
  }
  SendLog(Broker_Simple, JobLine(QStringLiteral("%1 DB Execute Success").arg(label)));
  return true;
}

bool CJobExecutor::BeginTransaction(CMorvelDatabase& database, bool& transactionOpen, const QString& label) {
  if (transactionOpen) return true;
  try {
    database.BeginTransaction();
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Transaction"), error);
    return false;
  }
  transactionOpen = true;
  SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB Transaction").arg(label)));
  return true;
}

bool CJobExecutor::EndTransaction(CMorvelDatabase& database, bool& transactionOpen, const QString& label,
                                  bool commit) {
  if (!transactionOpen) return true;
  transactionOpen = false;
  try {
    if (commit) {
      database.CommitTransaction();
    } else {
      database.RollbackTransaction();
    }
  } catch (const ado::ComError& error) {
    LogComError(label, commit ? QStringLiteral("Commit") : QStringLiteral("Rollback"), error);
    return false;
  }
  SendLog(Broker_Detail, JobLine(QStringLiteral("%1 DB %2").arg(label, commit ? QStringLiteral("Commit")
                                                                              : QStringLiteral("Rollback"))));
  return true;
}

bool CJobExecutor::EndRowTransactions(bool commit) {
  const std::pair<CMorvelDatabase*, std::pair<bool*, const QString*>> transactions[] = {
      {&destDatabase, {&destTransactionOpen, &kDestination}},
      {&sourceDatabase, {&markTransactionOpen, &kMark}},
      {&preDatabase, {&premarkTransactionOpen, &kPreMark}}};
  for (const auto& [database, flagAndLabel] : transactions) {
    const auto& [flag, label] = flagAndLabel;
    // After a failed commit the rest of the row's work is rolled back.
    if (!EndTransaction(*database, *flag, *label, commit) && commit) commit = false;
  }
  return commit;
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

bool CJobExecutor::MoveNext(CMorvelRecordset& recordset, const QString& label) {
  try {
    recordset.MoveNext();
    return true;
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Move Next"), error);
    return false;
  }
}

bool CJobExecutor::ReadRow(CMorvelRecordset& source, const QString& label, const std::vector<ST_Filter>& filters,
                           RecordFields& row, FilterResults& filterResults) {
  try {
    row = ReadRecordFields(source);
    if (!filters.empty()) ApplyColumnFilters(source, filters, filterResults);
    return true;
  } catch (const ado::ComError& error) {
    LogComError(label, QStringLiteral("Field Read"), error);
    return false;
  }
}

int CJobExecutor::RunSourceStep(ST_BoundQuery& sourceQuery) {
  if (IsYes(job->sourceTamsel)) return RefuseAgentStep(kSource);
  if (!OpenDatabase(sourceDatabase, kSource, job->sourceConnection)) return 0;
  CMorvelRecordset source;
  const RecordsetState state = OpenRecordset(source, sourceDatabase, kSource, sourceQuery);
  if (state != RecordsetState::HasRows) return state == RecordsetState::Empty ? 1 : 0;
  int result = 0;
  if (IsYes(job->destTamsel)) {
    result = RefuseAgentStep(kDestination);
  } else if (job->destCharacterSet.isEmpty() || job->destListener.isEmpty()) {
    result = RunDbToDb(source);
  } else {
    SendLog(Broker_Error_Only,
            JobLine(QStringLiteral("Destination database has both a character set and a listener: no destination "
                                   "serves it, nothing is moved")));
  }
  CloseRecordset(source, kSource);
  return result;
}

int CJobExecutor::RunPreStep() {
  if (IsYes(job->preTamsel)) return RefuseAgentStep(kPre);
  if (!OpenDatabase(preDatabase, kPre, job->preConnection)) return 0;
  CMorvelRecordset pre;
  ST_BoundQuery preQuery{job->preQuery, {}};
  const RecordsetState state = OpenRecordset(pre, preDatabase, kPre, preQuery);
  if (state != RecordsetState::HasRows) return state == RecordsetState::Empty ? 1 : 0;
  int result = 1;
  for (;;) {
    bool atEnd = false;
    if (!AtEnd(pre, kPre, atEnd)) {
      result = 0;
      break;
    }
    if (atEnd) break;
    RecordFields row;
    FilterResults filterResults;
    bool succeeded = ReadRow(pre, kPre, job->preFilters, row, filterResults);
    if (succeeded) {
      ST_BoundQuery source{job->sourceQuery, {}};
      if (IsYes(job->sourceTamsel)) {
        BindRecordToAgentQuery(row, source.text);
      } else {
        BindRecordToQuery(row, source, job->sourcePrepared, job->preFilters.empty() ? nullptr : &filterResults);
      }
      succeeded = RunSourceStep(source) == 1;
    }
    if (succeeded && !job->premarkQuery.isEmpty()) {
      ST_BoundQuery premark{job->premarkQuery, {}};
      BindRecordToQuery(row, premark, job->premarkPrepared, nullptr);
      succeeded = BeginTransaction(preDatabase, premarkTransactionOpen, kPreMark) &&
                  ExecuteQuery(preDatabase, kPreMark, premark);
    }
    EndRowTransactions(succeeded);
    if (!MoveNext(pre, kPre)) {
      result = 0;
      break;
    }
  }
  CloseRecordset(pre, kPre);
  return result;
}

int CJobExecutor::RunDbToDb(CMorvelRecordset& source) {
  if (!job->useWebHost && !OpenDatabase(destDatabase, kDestination, job->destConnection)) return 0;
  if (preMode) {
    if (!job->useWebHost && !BeginTransaction(destDatabase, destTransactionOpen, kDestination)) return 0;
    if (!job->markQuery.isEmpty() && !BeginTransaction(sourceDatabase, markTransactionOpen, kMark)) return 0;
  }
  for (;;) {
    bool atEnd = false;
    if (!AtEnd(source, kSource, atEnd) ) {
      if (!preMode) EndRowTransactions(false);
      return 0;
    }
    if (atEnd) break;
    const bool succeeded = RunDbRow(source);
    if (preMode && !succeeded) return 0;
    if (!preMode) EndRowTransactions(succeeded);
    if (!MoveNext(source, kSource)) {
      if (!preMode) EndRowTransactions(false);
      return 0;
    }
  }
  return 1;
}

bool CJobExecutor::RunDbRow(CMorvelRecordset& source) {
  const QString sendData =
      !job->webHostUrl.isEmpty() && !job->webHostSendData.isEmpty() ? job->webHostSendData : QString();
  if (!preMode && !job->useWebHost && !BeginTransaction(destDatabase, destTransactionOpen, kDestination)) {
    return false;
  }
  RecordFields row;
  FilterResults filterResults;
  if (!ReadRow(source, kSource, job->sourceFilters, row, filterResults)) return false;
  const FilterResults* filters = job->sourceFilters.empty() ? nullptr : &filterResults;
  for (const ST_DestinationQuery& destination : job->destQueries) {
    ST_BoundQuery query{destination.query, {}};
    BindRecordToQuery(row, query, destination.prepared, filters);
    if (!ExecuteQuery(destDatabase, kDestination, query)) return false;
  }
  if (!sendData.isEmpty()) {
    QString filled = sendData;
    BindRecordToText(row, filled);
    if (!SendToWebHost(filled)) return false;
  }
  if (job->markQuery.isEmpty()) return true;
  ST_BoundQuery mark{job->markQuery, {}};
  BindRecordToQuery(row, mark, job->markPrepared, nullptr);
  if (!preMode && !BeginTransaction(sourceDatabase, markTransactionOpen, kMark)) return false;
  return ExecuteQuery(sourceDatabase, kMark, mark);
}

int CJobExecutor::RefuseAgentStep(const QString& label) {
  SendLog(Broker_Error_Only,
          JobLine(QStringLiteral("Tamsel %1 agent steps are not available in this build of the broker").arg(label)));
  return 0;
}

bool CJobExecutor::SendToWebHost(const QString&) {
  SendLog(Broker_Error_Only,
          JobLine(QStringLiteral("Destination web host posts are not available in this build of the broker")));
  return false;
}
