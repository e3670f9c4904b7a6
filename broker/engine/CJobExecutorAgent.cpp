// The job executor's agent steps: a pre, source or destination step whose Tamsel is "Y" sends
// its filled query text to the remote query agent and reads rows out of the agent's reply.
#include "CJobExecutor.h"

#include "AgentConnectionText.h"
#include "ExecutorLabels.h"
#include "RowKey.h"

namespace {

// The connection text reaches the log only in the form MaskAgentConnectionText gives it, converted
// through std::string and back.
QString Masked(const QString& connection) {
  return QString::fromStdString(MaskAgentConnectionText(connection.toStdString()));
}

}  // namespace

// An agent whose connected flag is already 1 is reused without a new Connect, so later rows and
// steps share one connection. Only IResultConnected counts as success; any other result logs the
// agent's last error code and text and returns false, and every caller then returns 0.
bool CJobExecutor::ConnectAgent(CMorvelWebDBExecutor& agent, const QString& label, const QString& connection) {
  if (agent.connected == 1) return true;
  SendLog(Broker_Simple, JobLine(QStringLiteral("Tamsel %1 Connect String = [%2]").arg(label, Masked(connection))));
  if (agent.Connect(connection) == IResultConnected) {
    SendLog(Broker_Simple, JobLine(QStringLiteral("Tamsel %1 Initialize Success").arg(label)));
    return true;
  }
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("Tamsel %1 Initialize Fail").arg(label)));
  SendLog(Broker_Error_Only, JobLine(QStringLiteral("Tamsel %1 Initialize Error - Code %2 - %3")
                                         .arg(label, QString::number(agent.GetLastError()), agent.GetLastErrorText())));
  return false;
}

// Success depends only on a non-empty result: an error text next to a non-empty result is logged
// but still returns true. The reply is written only on success and only when `reply` is given;
// destination sends and marks pass nullptr and use only the success flag.
bool CJobExecutor::SendAgentRequest(CMorvelWebDBExecutor& agent, const QString& label, const QString& text,
                                    QString* reply) {
  if (Logs(Broker_Detail)) SendLog(Broker_Detail, JobLine(QStringLiteral("Tamsel %1 Execut XML = [%2]").arg(label, text)));
  QString errorText;
  const QString result = agent.SoapExecute(text, errorText);
  if (!errorText.isEmpty()) {
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("Tamsel %1 Execute Error - Code %2 - %3")
                                           .arg(label, QString::number(agent.GetLastError()), errorText)));
  }
  if (result.isEmpty()) {
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("Tamsel %1 Execute Error result is emppty").arg(label)));
    return false;
  }
  SendLog(Broker_Simple, JobLine(QStringLiteral("Tamsel %1 Execute Success").arg(label)));
  if (Logs(Broker_Detail)) SendLog(Broker_Detail, JobLine(QStringLiteral("Tamsel  %1 Execut result = [%2]").arg(label, result)));
  if (reply) *reply = result;
  return true;
}

// Returns nullopt when the send fails or the reply does not parse. Otherwise it returns None or
// another rows value and leaves `reader` loaded and `rowName` set by ParseAgentResponse, ready for
// the callers' FindElem loops, so the reader must stay alive for the whole row loop.
std::optional<AgentReplyRows> CJobExecutor::QueryAgent(CMorvelWebDBExecutor& agent, const QString& label,
                                                       const QString& text, CMorvelMarkup& reader, QString& rowName) {
  QString reply;
  if (!SendAgentRequest(agent, label, text, &reply)) return std::nullopt;
  const AgentReplyRows rows = ParseAgentResponse(reader, reply, rowName);
  if (rows == AgentReplyRows::Invalid) {
    // Taken for "no data", a broken reply would let the run succeed without its rows.
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("Tamsel %1 Execute Error the result is not XML: %2")
                                           .arg(label, reader.GetLoadError())));
    return std::nullopt;
  }
  if (rows == AgentReplyRows::None) SendLog(Broker_Simple, JobLine(QStringLiteral("Tamsel %1 No Data").arg(label)));
  return rows;
}

// Returns 0 on any failure and 1 when there is nothing to move. An agent destination wins when
// destTamsel is yes. Otherwise a database destination is used when at most one of character set
// and listener is set; for example a character set with an empty listener goes to RunAgentToDb.
int CJobExecutor::RunAgentSourceStep(const ST_BoundQuery& sourceQuery) {
  if (!ConnectAgent(sourceAgent, kSource, job->sourceConnection)) return 0;
  CMorvelMarkup reader;
  QString rowName;
  const std::optional<AgentReplyRows> sourceRows = QueryAgent(sourceAgent, kSource, sourceQuery.text, reader, rowName);
  if (!sourceRows) return 0;
  if (*sourceRows == AgentReplyRows::None) return 1;
  if (IsYes(job->destTamsel)) return RunAgentToAgent(reader, rowName);
  if (job->destCharacterSet.isEmpty() || job->destListener.isEmpty()) return RunAgentToDb(reader, rowName);
  SendLog(Broker_Error_Only,
          JobLine(QStringLiteral("Destination database has both a character set and a listener: no destination "
                                 "serves it, nothing is moved")));
  return 0;
}

// Each pre row fills the source query and runs the source step for it. Its transactions end with a
// commit only when everything for that row succeeded. A failed row is counted through EndRowCounts
// and the loop goes on, so the step itself still returns 1.
int CJobExecutor::RunAgentPreStep() {
  if (!ConnectAgent(preAgent, kPre, job->preConnection)) return 0;
  CMorvelMarkup reader;
  QString rowName;
  const std::optional<AgentReplyRows> preRows = QueryAgent(preAgent, kPre, job->preQuery, reader, rowName);
  if (!preRows) return 0;
  if (*preRows == AgentReplyRows::None) return 1;
  long preRowNumber = 0;
  while (!lost && !StopsHere() && reader.FindElem(rowName)) {
    // RunAgentRows also writes the member rowNumber, so it is set again from the local pre counter
    // at the start of each pre row.
    rowNumber = ++preRowNumber;
    AgentRowMap row;
    ReadAgentRows(reader, row);
    if (progress) progress->AtRow(JobProgress::RowKind::Pre, rowNumber, AgentRowKey(row, job->premarkQuery));
    ST_BoundQuery sourceQuery{job->sourceQuery, {}};
    bool succeeded = true;
    if (IsYes(job->sourceTamsel)) {
      succeeded = Filled(BindRowToAgentQuery(row, sourceQuery.text), kSource, QString());
    } else {
      // The source server's reading of backslashes decides how pre values are written.
      succeeded = OpenDatabase(source, kSource, job->sourceConnection) &&
                  BindAgentRow(row, sourceQuery, job->sourcePrepared, source, kSource);
    }
    // The source step runs only when the binding succeeded, and only its result of 1 counts as
    // success.
    succeeded = succeeded && RunSourceStep(sourceQuery) == 1;
    // The premark is only queued here, together with the row's key. SendAgentMarks sends it later,
    // and only when it is told the row committed.
    if (succeeded && !job->premarkQuery.isEmpty()) {
      QString premark = job->premarkQuery;
      succeeded = Filled(BindRowToAgentQuery(row, premark), kAgentPreMark, QString());
      if (succeeded) agentMarks.push_back({&preAgent, &kAgentPreMark, std::move(premark), AgentRowKey(row, job->premarkQuery)});
    }
    // pending is cleared so the next pre row starts its counts from zero.
    EndRowCounts(EndRowTransactions(succeeded && !lost), rows.pending);
    rows.pending = 0;
  }
  return 1;
}

// A failed connection to the destination agent ends the step with 0 before any database row is
// read.
int CJobExecutor::RunDbToAgent(CMorvelRecordset& recordset, Step& reader) {
  if (!ConnectAgent(destAgent, kDestination, job->destConnection)) return 0;
  return RunDbRows(recordset, reader);
}

int CJobExecutor::RunAgentToDb(CMorvelMarkup& reader, const QString& rowName) {
  return RunAgentRows(reader, rowName, false);
}

int CJobExecutor::RunAgentToAgent(CMorvelMarkup& reader, const QString& rowName) {
  return RunAgentRows(reader, rowName, true);
}

int CJobExecutor::RunAgentRows(CMorvelMarkup& reader, const QString& rowName, bool toAgent) {
  const bool toDatabase = !toAgent && !job->useWebHost;
  if (toAgent && !ConnectAgent(destAgent, kDestination, job->destConnection)) return 0;
  if (toDatabase && !OpenDatabase(dest, kDestination, job->destConnection)) return 0;
  if (preMode && toDatabase && !BeginTransaction(dest, destTransactionOpen, kDestination)) return 0;
  long sourceRowNumber = 0;
  while (reader.FindElem(rowName)) {
    WaitForWebHost();
    // The stop check comes after the web-host wait and before the row is read, so a stop always
    // ends the step between rows with 0.
    if (StopsHere()) return 0;
    rowNumber = ++sourceRowNumber;
    ++rows.read;
    AgentRowMap row;
    ReadAgentRows(reader, row);
    if (progress) progress->AtRow(JobProgress::RowKind::Source, rowNumber, AgentRowKey(row, job->markQuery));
    bool succeeded = preMode || !toDatabase || BeginTransaction(dest, destTransactionOpen, kDestination);
    succeeded = succeeded && RunAgentRow(row, toAgent);
    // A false result from EndSourceRow ends the whole step with 0, and the remaining rows are not
    // read.
    if (!EndSourceRow(succeeded)) return 0;
  }
  return 1;
}

// The destination queries run in order, and the first failure returns false with the rest skipped.
// An agent's reply is discarded. After the queries come the optional web-host post and then the
// queued mark.
bool CJobExecutor::RunAgentRow(const AgentRowMap& row, bool toAgent) {
  for (const ST_DestinationQuery& destination : job->destQueries) {
    if (toAgent) {
      QString request = destination.query;
      if (!Filled(BindRowToAgentQuery(row, request), kDestination, QString())) return false;
      if (!SendAgentRequest(destAgent, kDestination, request, nullptr)) return false;
      continue;
    }
    ST_BoundQuery query{destination.query, {}};
    if (!BindAgentRow(row, query, destination.prepared, dest, kDestination)) return false;
    if (!ExecuteQuery(dest, kDestination, query)) return false;
  }
  if (PostsToWebHost()) {
    QString filled = job->webHostSendData;
    if (!Filled(BindRowToFormData(row, filled), kDestination, QString())) return false;
    if (!SendToWebHost(filled)) return false;
  }
  if (job->markQuery.isEmpty()) return true;
  // The mark goes back to the agent the row came from once the destination has committed.
  QString mark = job->markQuery;
  if (!Filled(BindRowToAgentQuery(row, mark), kMark, QString())) return false;
  // The queued mark keeps pointers to sourceAgent and kMark, so both must outlive the queue.
  agentMarks.push_back({&sourceAgent, &kMark, std::move(mark), AgentRowKey(row, job->markQuery)});
  return true;
}

// The whole queue is taken in every case. Without a commit the marks are dropped and the result is
// true. Example: three marks with the second failing means all three are tried, one line is
// logged, and the result is false.
bool CJobExecutor::SendAgentMarks(bool committed) {
  const std::vector<PendingAgentMark> marks = std::move(agentMarks);
  // A moved-from vector has an unspecified state; clear() guarantees the queue is empty.
  agentMarks.clear();
  if (!committed) return true;
  bool allSent = true;
  for (const PendingAgentMark& mark : marks) {
    if (SendAgentRequest(*mark.agent, *mark.label, mark.request, nullptr)) continue;
    allSent = false;
    SendLog(Broker_Error_Only, JobLine(QStringLiteral("Tamsel %1 delivered but not marked, will be sent again: %2")
                                           .arg(*mark.label, mark.key)));
  }
  return allSent;
}

// The failure line names the row by its mark-query key, and the binding follows the step's
// dialect.
bool CJobExecutor::BindAgentRow(const AgentRowMap& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                                const Step& step, const QString& label) {
  return Filled(BindRowToQuery(row, query, prepared, step.dialect), label, AgentRowKey(row, job->markQuery));
}
