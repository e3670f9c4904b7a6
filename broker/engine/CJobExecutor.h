#pragma once
// Runs one job once: reads the job's source (once per pre row when the job has a pre query),
// fills its destination queries with each row, marks the row on the source side, and commits
// destination and mark work together or rolls both back. Needs no window: every log line goes
// to the sink the configuration logs through. Every statement carries the database's command
// timeout (the library's 30 seconds unless the database list sets one), so a step that waits for
// a lock held by another step of the same run (pre and source on one database) fails instead of
// waiting forever.
//
// What it guarantees: a row value never becomes SQL of its own (each is written in the form the
// text around its placeholder and the server's reading of backslashes need, or the row fails);
// a server lost mid-run ends the run at once with the open row rolled back and the rest
// unmarked; a row delivered but not marked is named in the log, since it will arrive again, and
// so is a row whose commit the server did not answer, whose outcome no one knows.
// Delivery is therefore at least once. Each run ends with one summary line.
//
// A step whose Tamsel is "Y" goes to the remote query agent instead (CJobExecutorAgent.cpp):
// its request is the filled query text, its rows are read from the agent's XML reply. Agent
// requests and web-host posts already sent are not undone when a row is rolled back.
//
// Without a pre query the source rows are read a block at a time as the run goes, so a run of
// any length holds one block of them: on the source connection when its driver keeps cursors
// open across commits and rollbacks, else on a connection of their own that never ends a
// transaction while reading. The destination, and the source when it takes marks, switch
// autocommit off once per run.
#include "AgentReply.h"
#include "BrokerLogLevel.h"
#include "CMorvelWebDBExecutor.h"
#include "ColumnFilters.h"
#include "JobProgress.h"
#include "JobRecords.h"
#include "JobStop.h"
#include "QueryBinding.h"

#include <MorvelDatabase.h>

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

class CJobExecutor {
 public:
  // `job` is read only and must outlive the executor. Lines above `levelRead` are neither made
  // nor sent (the main dialog reads up to the configured level, and always levels 2 and 3).
  // Once `stop` (when given) is requested, the run ends at the next row boundary: the row in
  // work is committed or rolled back first, and the rows after it stay for the next run.
  // `progress` (when given) hears of every row and commit, for a shutdown that cannot wait.
  CJobExecutor(const ST_Job* job, BrokerLogSink log, int levelRead = Broker_Developer, const JobStop* stop = nullptr,
               JobProgress* progress = nullptr);
  CJobExecutor(const CJobExecutor&) = delete;
  CJobExecutor& operator=(const CJobExecutor&) = delete;

  // 1 = success, 0 = failure (also when a server was lost). Call once per object.
  int Run();
  // Closes the pre, source and destination databases, in that order; a failure is only logged.
  void CloseDatabases();

  void SendLog(int level, const QString& text) const;

 private:
  enum class RecordsetState { Failed, Empty, HasRows };
  // One connection of the run with what the run knows about it.
  struct Step {
    CMorvelDatabase database;
    SqlDialect dialect;
    const QString& label;
    const QString& databaseName;
    long commandTimeout;  // from the database list; -1 keeps the library's default
  };
  struct LostServer {
    const Step* step;
    QString sqlState;
  };
  // Rows whose work waits in open transactions, and the values naming them.
  struct RowCounts {
    long read = 0;
    long delivered = 0;
    long failed = 0;
    long pending = 0;  // rows done inside the open pre row
  };

  int RunPreStep();
  int RunSourceStep(ST_BoundQuery& sourceQuery);
  // The connection the source rows are read on (see above); null when it cannot be opened.
  Step* SourceReader();
  // `reader` is the connection `source` reads on.
  int RunDbToDb(CMorvelRecordset& source, Step& reader);
  int RunDbToAgent(CMorvelRecordset& source, Step& reader);
  int RunAgentToDb(CMorvelMarkup& reader, const QString& rowName);
  int RunAgentToAgent(CMorvelMarkup& reader, const QString& rowName);

  bool Logs(int level) const { return log && level <= levelRead; }
  bool OpenDatabase(Step& step, const QString& label, const QString& connection);
  // Commits come a row at a time on this connection: autocommit goes off once.
  bool KeepAutocommitOff(Step& step);
  // Commits what the source's read opened on the marks' connection.
  bool EndReadTransaction();
  RecordsetState OpenRecordset(CMorvelRecordset& recordset, Step& step, const QString& label, ST_BoundQuery& query);
  void CloseRecordset(CMorvelRecordset& recordset, const QString& label);
  bool ExecuteQuery(Step& step, const QString& label, ST_BoundQuery& query);
  const QString& ExecuteSuccessLine(const QString& label);
  bool BeginTransaction(Step& step, bool& transactionOpen, const QString& label);
  // Commits (or rolls back) each open transaction of the row in order; after a failed commit
  // the rest are rolled back. Returns whether everything was committed.
  bool EndRowTransactions(bool commit);
  // A row whose mark waits in an open transaction; it is named (by the fields its mark query
  // uses) only when that commit fails.
  struct PendingRow {
    RecordFields fields;
    const QString* query;
    const std::vector<ST_Prepared>* prepared;
    bool markedNothing = false;  // its mark changed no row: said once the work is committed
  };
  using PendingRows = std::vector<PendingRow>;
  bool EndTransaction(Step& step, bool& transactionOpen, const QString& label, bool commit, PendingRows& pendingRows);
  // Names the committed rows whose mark changed nothing.
  void LogUnmarkedRows(const QString& label, const PendingRows& pending) const;
  // The keys of the rows a transaction holds: its `pending` rows, or (none: the destination's)
  // those waiting in the mark transaction and the agent marks.
  QStringList KeysOf(const PendingRows& pending) const;
  // A commit whose connection was lost before the server answered: it may have been committed
  // or not. Names the rows and what each outcome means for them.
  void LogUnansweredCommit(const QString& label, const ado::ComError& error, const PendingRows& pending) const;
  // The source rows' loop behind RunDbToDb and RunDbToAgent, once the destination is reached.
  int RunDbRows(CMorvelRecordset& recordset, Step& reader);
  // Settles one source row: in pre mode a failed row ends the pre row's run and a good one waits
  // for the pre row's commit; otherwise the row is committed or rolled back now. False when the
  // row loop must end.
  bool EndSourceRow(bool succeeded);
  // Reads nothing: fills and runs the row's destination queries, web-host post and mark query.
  bool RunDbRow(const RecordFields& row, const FilterResults* filterResults);
  // Whether destination queries run on the destination database (not the agent, not only a post).
  bool DestinationIsDatabase() const;

  // Agent steps.
  int RunAgentPreStep();
  int RunAgentSourceStep(const ST_BoundQuery& sourceQuery);
  // The rows of an agent reply, to the destination database or the destination agent.
  int RunAgentRows(CMorvelMarkup& reader, const QString& rowName, bool toAgent);
  bool RunAgentRow(const AgentRowMap& row, bool toAgent);
  bool ConnectAgent(CMorvelWebDBExecutor& agent, const QString& label, const QString& connection);
  // Sends a filled request; false when no reply came. `reply` may be null when only success counts.
  bool SendAgentRequest(CMorvelWebDBExecutor& agent, const QString& label, const QString& text, QString* reply);
  // Sends the request and reads its rows; nullopt when the request or its reply failed.
  std::optional<AgentReplyRows> QueryAgent(CMorvelWebDBExecutor& agent, const QString& label, const QString& text,
                                           CMorvelMarkup& reader, QString& rowName);
  // An agent request that records a row as moved; it waits until the row's destination work is
  // committed, so a failed commit leaves the row unmarked on the agent.
  struct PendingAgentMark {
    CMorvelWebDBExecutor* agent;
    const QString* label;
    QString request;
    QString key;  // how a log line names the row
  };
  // Sends the waiting marks after a commit, drops them otherwise; false when one was not sent.
  bool SendAgentMarks(bool committed);
  // Fills a database query from an agent row; a refusal is logged and fails the row.
  bool BindAgentRow(const AgentRowMap& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
                    const Step& step, const QString& label);
  // A refusal names its row; a placeholder no field fills is named once a run.
  void LogRefusal(const FillRefusal& refusal, const QString& label, const QString& key);
  // Whether a fill went through; a refusal is logged and fails the row.
  bool Filled(const FillOutcome& outcome, const QString& label, const QString& key);
  // Fills `query` for `step`; a value that may not stand where its placeholder is fails the row.
  bool Bind(const RecordFields& row, ST_BoundQuery& query, const std::vector<ST_Prepared>& prepared,
            const FilterResults* filterResults, const Step& step, const QString& label);
  // The row's fields; false (logged) when the recordset fails while they are read. `layout` is
  // read with the first row and serves the recordset's other rows.
  bool ReadRow(CMorvelRecordset& source, const QString& label, const std::vector<ST_Filter>& filters,
               RecordLayout& layout, RecordFields& row, FilterResults& filterResults);
  // Whether the recordset is at its end; an error ends the loop as a failure.
  bool AtEnd(CMorvelRecordset& recordset, const QString& label, bool& atEnd);
  bool MoveNext(CMorvelRecordset& recordset, Step& step);
  bool PostsToWebHost() const;
  // The web host's interval before a row's post, waited before the row's transactions begin.
  void WaitForWebHost() const;
  bool SendToWebHost(const QString& sendData);
  // Whether the run ends here for a shutdown; says so once, with how far the run came.
  bool StopsHere();

  // Whether a failure with `sqlState` left the step's connection lost.
  static bool ConnectionGone(Step& step, const QString& sqlState);
  // Records the first connection-class failure of the run and logs it once; `duringCommit`: the
  // row's commit was in flight, so its rollback is not sure either.
  void NoteFailure(Step& step, const QString& sqlState, bool duringCommit = false);
  bool IsLost(const Step& step) const { return lost && lost->step == &step; }
  void EndRowCounts(bool delivered, long rows);
  void LogSummary() const;

  void LogComError(const QString& label, const QString& operation, const ado::ComError& error) const;
  QString JobLine(const QString& text) const;

  const ST_Job* job;
  int jobNumber;
  BrokerLogSink log;
  int levelRead;
  const JobStop* stop;
  JobProgress* progress;
  CurlStop remoteStop;
  bool stopLogged = false;
  Step pre;
  Step source;
  Step sourceReader;
  Step dest;
  CMorvelWebDBExecutor preAgent;
  CMorvelWebDBExecutor sourceAgent;
  CMorvelWebDBExecutor destAgent;
  bool preMode = false;
  bool premarkTransactionOpen = false;
  bool markTransactionOpen = false;
  bool destTransactionOpen = false;
  std::optional<LostServer> lost;
  long rowNumber = 0;  // the source row being worked on, from 1
  PendingRows markRows;     // rows in the open mark transaction
  PendingRows premarkRows;  // the pre row in the open premark transaction
  PendingRows noRows;
  std::vector<PendingAgentMark> agentMarks;  // mark and premark requests of the open row
  RowCounts rows;
  std::set<QString> unfilledLogged;  // step label + placeholder
  std::map<QString, QString> executeSuccessLines;  // step label -> line
};
