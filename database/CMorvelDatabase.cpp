/*
 * Wraps one ADO connection and runs statements on it, turning each ado::ComError into short error
 * text and, for Execute and ExecutePrepared, a stored SQLSTATE. Most uses of the connection pass
 * through RequireConnection, so a connection that could not be created in the constructor shows up
 * later as an invalid-pointer error. ExecutePrepared picks its path by the elements' out column.
 * Input-only statements reuse a command kept per statement text in inputCommands_ and only rebind
 * values. Statements with outputs get a fresh command whose text may have placeholders rewritten,
 * and can compare one returned value with an expected success text.
 */
#include "CMorvelDatabase.h"

#include "ado/AdoCommand.h"
#include "MorvelComErrorText.h"

#include <algorithm>
#include <utility>

namespace {

const QString kOutputMarkerPrefix = QStringLiteral(":");
// Output parameters get a buffer of this many characters.
constexpr int kOutputBufferLength = 100;

}  // namespace

CMorvelDatabase::CMorvelDatabase() {
  try {
    connection_ = ado::Connection::Create();
  } catch (const ado::ComError&) {
    // Without an ODBC environment every later call reports an invalid-pointer error.
  }
}

CMorvelDatabase::~CMorvelDatabase() {
  try {
    Close();
  } catch (const ado::ComError&) {
    // The connection is released below whatever its close reported.
  }
  // The kept commands are released first, while this object still holds the connection they were
  // given as active.
  inputCommands_.clear();
  connection_.reset();
}

// Callers that catch ComError turn this into error text and a false result; the setters and the
// transaction methods pass it on to their caller.
ado::Connection& CMorvelDatabase::RequireConnection() const {
  if (!connection_) {
    throw ado::ComError(ado::kInvalidPointer, QStringLiteral("MorvelDatabase"),
                        QStringLiteral("The connection object could not be created."));
  }
  return *connection_;
}

void CMorvelDatabase::SetConnectionMode(cadoConnectModeEnum mode) {
  RequireConnection().SetMode(static_cast<ado::ConnectMode>(mode));
}

void CMorvelDatabase::SetCommandTimeout(long seconds) {
  // The connection is set first, so a value it rejects throws before commandTimeout_ changes.
  RequireConnection().SetCommandTimeout(seconds);
  commandTimeout_ = seconds;
}

bool CMorvelDatabase::Open(QString* errorText, const QString& connectionString, const QString& user,
                           const QString& password) {
  // Reopening closes first; this Close runs outside the try, so a ComError from it reaches the
  // caller instead of errorText.
  if (connection_ && connection_->State() != ado::adStateClosed) Close();
  if (!connectionString.isEmpty()) connectionString_ = connectionString;
  try {
    ado::Connection& connection = RequireConnection();
    // A stored timeout of 0 is not passed on and the connection keeps its own; the member starts
    // at 60.
    if (connectionTimeout_ != 0) connection.SetConnectionTimeout(connectionTimeout_);
    connection.Open(connectionString_, user, password, 0);
    return true;
  } catch (const ado::ComError& error) {
    if (errorText) *errorText = morvel::ShortErrorText(error);
    return false;
  }
}

bool CMorvelDatabase::IsOpen() { return connection_ && connection_->State() != ado::adStateClosed; }

void CMorvelDatabase::Close() {
  if (connection_ && connection_->State() != ado::adStateClosed) connection_->Close();
}

bool CMorvelDatabase::Execute(const QString& statement, QString& errorText) {
  recordsAffected_ = 0;
  lastSqlState_.clear();
  try {
    ado::Connection& connection = RequireConnection();
    connection.SetCursorLocation(ado::adUseClient);
    long affected = 0;
    connection.Execute(statement, &affected, ado::adExecuteNoRecords);
    recordsAffected_ = static_cast<std::int32_t>(affected);
    return true;
  } catch (const ado::ComError& error) {
    errorText = morvel::ShortErrorText(error);
    lastSqlState_ = error.SqlState();
    return false;
  }
}

namespace {

// Names are 1-based: index 0 gives "FIELD1" and index 4 gives "FIELD5".
QString ParameterName(size_t index) { return QStringLiteral("FIELD%1").arg(index + 1); }

bool HasOutput(const CPreparedParamArray& params) {
  return std::any_of(params.begin(), params.end(), [](const ST_PreparedParam& param) { return std::get<kOut>(param) == u"Y"; });
}

// The value bound for an element's text (empty = NULL, an output buffer binds the empty text) and
// the parameter's size for it.
std::pair<ado::Variant, long> BoundValue(const QString& value) {
  // Empty text binds NULL with size 2. Otherwise the text is cut at its first NUL while the size
  // still counts all of it: a buffer of 100 NUL characters binds the empty text with size 200, and
  // "é", two UTF-8 bytes, binds with size 4.
  if (value.isEmpty()) return {ado::Variant::Null(), 2 * 1};
  const qsizetype end = value.indexOf(QChar(0));
  // Sized by UTF-8 bytes, which the driver receives, not by UTF-16 units.
  return {ado::Variant::FromText(end < 0 ? value : value.left(end)), 2 * static_cast<long>(value.toUtf8().size())};
}

void SetBoundValue(ado::Parameter& parameter, const QString& value) {
  auto [bound, size] = BoundValue(value);
  // The size is set on each call before the value, because a kept parameter otherwise carries the
  // size of the previous row's value.
  parameter.SetSize(size);
  parameter.SetValue(bound);
}

}  // namespace

ado::Command& CMorvelDatabase::InputCommand(const QString& statement, size_t parameterCount) {
  // As many as the connection keeps statements prepared: a job's few queries, run row after row.
  constexpr size_t kMostKept = 16;
  auto kept = inputCommands_.find(statement);
  // A kept command is reused only when its parameter count matches: the same text run with 3
  // values after 2 is rebuilt.
  if (kept == inputCommands_.end() || kept->second->Parameters().size() != parameterCount) {
    if (kept != inputCommands_.end()) inputCommands_.erase(kept);
    // At the limit the whole cache is emptied, not just one entry, so the 17th distinct statement
    // starts again from one kept command.
    if (inputCommands_.size() >= kMostKept) inputCommands_.clear();
    auto command = std::make_unique<ado::Command>();
    command->SetCommandType(ado::adCmdText);
    command->SetCommandText(statement);
    command->SetPrepared(true);
    command->SetActiveConnection(connection_);
    for (size_t i = 0; i < parameterCount; ++i) {
      // Made with size 0 and no value; SetBoundValue sizes and fills each one before every
      // execution.
      command->Append(command->CreateParameter(ParameterName(i), ado::adVarChar, ado::adParamInput, 0, {}));
    }
    kept = inputCommands_.emplace(statement, std::move(command)).first;
  }
  // Copied on every call, so a later SetCommandTimeout also reaches commands kept before it.
  kept->second->SetCommandTimeout(RequireConnection().CommandTimeout());
  return *kept->second;
}

bool CMorvelDatabase::ExecutePrepared(const QString& statement, CPreparedParamArray& params, QString& resultText) {
  // Starts at -1; only the input path writes a count, so after the output path or a failure it
  // stays -1.
  recordsAffected_ = -1;
  lastSqlState_.clear();
  try {
    if (!HasOutput(params)) {
      resultText.clear();
      return ExecuteInputs(statement, params);
    }
    return ExecuteWithOutputs(statement, params, resultText);
  } catch (const ado::ComError& error) {
    resultText = morvel::ShortErrorText(error);
    lastSqlState_ = error.SqlState();
    return false;
  }
}

bool CMorvelDatabase::ExecuteInputs(const QString& statement, const CPreparedParamArray& params) {
  ado::Command& command = InputCommand(statement, params.size());
  for (size_t i = 0; i < params.size(); ++i) SetBoundValue(*command.Parameters()[i], std::get<kValue>(params[i]));
  long affected = -1;
  command.Execute(&affected, ado::adCmdText | ado::adExecuteNoRecords);
  recordsAffected_ = static_cast<std::int32_t>(affected);
  return true;
}

bool CMorvelDatabase::ExecuteWithOutputs(const QString& statement, const CPreparedParamArray& params,
                                         QString& resultText) {
  // Made anew on each call, because whether a placeholder is rewritten depends on each output
  // element's value being empty, so the statement text can differ between calls with the same
  // input.
  ado::Command command;
  command.SetCommandType(ado::adCmdText);
  command.SetCommandText(statement);
  command.SetPrepared(true);
  command.SetCommandTimeout(RequireConnection().CommandTimeout());
  command.SetActiveConnection(connection_);
  resultText.clear();
  QString workingStatement = statement;
  QString checkName, checkPlaceholder, checkSuccess;
  for (size_t i = 0; i < params.size(); ++i) {
    const auto& [placeholder, givenValue, out, success, failure] = params[i];
    QString name = ParameterName(i);
    QString value = givenValue;
    ado::ParameterDirection direction = ado::adParamInput;
    if (out == u"Y") {
      // Only an output element with an empty value gets the buffer and the rewrite; one that has a
      // value is sent as input-output with that value and the statement unchanged.
      if (value.isEmpty()) {
        value = QString(kOutputBufferLength, QChar(0));
        // An empty placeholder would put the marker between every two characters.
        if (!placeholder.isEmpty()) workingStatement.replace(placeholder, kOutputMarkerPrefix + name);
        // The text is set again after each rewrite; QString::replace changes every occurrence, so
        // a placeholder "@RC" of the second element becomes ":FIELD2" wherever it appears.
        command.SetCommandText(workingStatement);
      }
      // Only an element with both a success and a failure text is checked, and when several
      // qualify the last one wins; the failure text itself is never compared.
      if (!success.isEmpty() && !failure.isEmpty()) {
        checkName = name;
        checkPlaceholder = placeholder;
        checkSuccess = success;
      }
      direction = ado::adParamInputOutput;
    }
    auto [bound, size] = BoundValue(value);
    ado::ParameterPtr parameter = command.CreateParameter(name, ado::adVarChar, direction, size, bound);
    command.Append(parameter);
  }
  // What a procedure's call changed is not the statement's to say: records affected stay -1.
  command.Execute(nullptr, ado::adCmdUnspecified);
  // Without a checked element the call succeeds once Execute has not thrown, and resultText stays
  // empty.
  if (checkName.isEmpty()) return true;
  for (const ado::ParameterPtr& parameter : command.Parameters()) {
    if (parameter->Name() != checkName) continue;
    QString returned = parameter->Value().ToPlainText();
    resultText = QStringLiteral("Procedure out parameter %1 value %2").arg(checkPlaceholder, returned);
    // Only an exact match with the success text gives true; any other value gives false with
    // resultText set, for example "Procedure out parameter @RC value 0" when "@RC" returned "0".
    if (returned == checkSuccess) return true;
  }
  return false;
}

std::int64_t CMorvelDatabase::GetRecordCount(const ado::RecordsetPtr& recordset) {
  if (!recordset) {
    throw ado::ComError(ado::kInvalidPointer, QStringLiteral("MorvelDatabase"), QStringLiteral("No recordset was given."));
  }
  // A client-side recordset always knows its count; it is never the unknown -1.
  return recordset->RecordCount();
}

void CMorvelDatabase::KeepAutocommitOff() { RequireConnection().KeepAutocommitOff(); }

bool CMorvelDatabase::KeepsCursorsAcrossTransactions() { return RequireConnection().KeepsCursorsAcrossTransactions(); }

long CMorvelDatabase::BeginTransaction() { return RequireConnection().BeginTrans(); }

long CMorvelDatabase::CommitTransaction() { return RequireConnection().CommitTrans(); }

long CMorvelDatabase::RollbackTransaction() { return RequireConnection().RollbackTrans(); }

void CMorvelDatabase::dump_com_error(const ado::ComError& error) {
  errorDescription_ = error.Description();
  lastErrorText_ = QStringLiteral("Connection String = ") + morvel::MaskedConnectionString(connectionString_) + u'\n' +
                   morvel::ErrorReport(QStringLiteral("CFerrantDatabase"), error);
  lastErrorCode_ = error.Error();
}
