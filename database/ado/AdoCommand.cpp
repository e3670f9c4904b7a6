/*
 * Checks and stores a command's type and timeout, builds the SQL text sent for each command type,
 * and runs it on the command's connection. Execute first requires an open connection and non-blank
 * text, picks the type from its options or the command's own, and builds the statement with
 * StatementText. A prepared text command with input parameters only, run without records, goes
 * through the connection's kept prepared statements and returns a closed recordset. Every other
 * command runs once and opens its rows as a read-only recordset unless no records were asked for.
 */
#include "AdoCommand.h"

#include "AdoError.h"
#include "AdoRecordset.h"
#include "AdoSqlText.h"

#include <algorithm>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Command");

}  // namespace

void Command::SetCommandType(int type) {
  // Only the bits under the type mask are tested, so a type or-ed with other bits passes when its
  // kind is known; adCmdUnspecified must match whole.
  int kind = type & adCommandTypeMask;
  bool known = type == adCmdUnspecified || kind == adCmdText || kind == adCmdTable || kind == adCmdStoredProc ||
               kind == adCmdUnknown || kind == adCmdTableDirect;
  if (!known) throw ComError(kInvalidArgument, kSource, QStringLiteral("Command type %1 is not known.").arg(type));
  type_ = type;
}

void Command::SetCommandTimeout(long seconds) {
  if (seconds < 0) throw ComError(kInvalidArgument, kSource, QStringLiteral("A timeout cannot be negative."));
  timeout_ = seconds;
}

ParameterPtr Command::CreateParameter(const QString& name, DataType type, ParameterDirection direction, long size,
                                      const Variant& value) const {
  return std::make_shared<Parameter>(name, type, direction, size, value);
}

void Command::Append(const ParameterPtr& parameter) {
  if (!parameter) throw ComError(kInvalidPointer, kSource, QStringLiteral("No parameter was given."));
  parameters_.push_back(parameter);
}

QString Command::StatementText(int type) const {
  switch (type & adCommandTypeMask) {
    case adCmdTable:
    case adCmdTableDirect:
      // Only reached from Execute after the connection is checked, so connection_ is set here.
      return QStringLiteral("SELECT * FROM ") + QuoteTableReference(text_, connection_->IdentifierQuote());
    case adCmdStoredProc: {
      QString markers;
      // One marker per appended parameter: three parameters give "{call name(?,?,?)}", and none
      // gives "{call name}" without parentheses.
      for (size_t i = 0; i < parameters_.size(); ++i) markers += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
      return QStringLiteral("{call ") + text_.trimmed() + (parameters_.empty() ? QString() : u'(' + markers + u')') + u'}';
    }
    default: return text_;
  }
}

bool Command::KeepsStatementPrepared(int type, bool noRecords) const {
  // Any output parameter needs its value read back, so such a command, like one that returns
  // records, goes through Run instead.
  if (!prepared_ || !noRecords || (type & adCommandTypeMask) != adCmdText || parameters_.empty()) return false;
  return std::none_of(parameters_.begin(), parameters_.end(), [](const ParameterPtr& parameter) { return parameter->IsOutput(); });
}

RecordsetPtr Command::Execute(long* recordsAffected, int options, RowReading reading) {
  if (!connection_ || connection_->State() != adStateOpen) {
    throw ComError(kInvalidConnection, kSource, QStringLiteral("The command has no open connection."));
  }
  if (text_.trimmed().isEmpty()) throw ComError(kIllegalOperation, kSource, QStringLiteral("The command has no text."));
  // Options that are -1 or carry no type bits fall back to the command's own type; otherwise the
  // options themselves are the type.
  int type = options == adCmdUnspecified || (options & adCommandTypeMask) == 0 ? type_ : options;
  // adCmdUnspecified is -1 with every bit set, so it is excluded before the no-records bit is
  // read.
  bool noRecords = (options != adCmdUnspecified && (options & adExecuteNoRecords) != 0);
  QString statement = StatementText(type);
  if (KeepsStatementPrepared(type, noRecords)) {
    const long affected = connection_->ExecutePrepared(statement, parameters_, timeout_);
    if (recordsAffected) *recordsAffected = affected;
    return Recordset::Create();
  }
  ResultSet result = connection_->Run(statement, parameters_, timeout_, noRecords ? RowReading::None : reading);
  if (recordsAffected) *recordsAffected = result.recordsAffected;
  RecordsetPtr recordset = Recordset::Create();
  // Without records the recordset is never opened, but the affected count above is still reported.
  if (!noRecords) recordset->OpenResult(std::move(result), connection_, statement, adLockReadOnly);
  return recordset;
}

}  // namespace ado
