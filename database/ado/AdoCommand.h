#pragma once
// A command: text, type, timeout, parameters and execution on a connection.
#include "AdoConnection.h"
#include "AdoEnums.h"
#include "AdoParameter.h"

#include <QString>

#include <memory>
#include <vector>

namespace ado {

class Command {
 public:
  Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const ConnectionPtr& ActiveConnection() const { return connection_; }
  void SetActiveConnection(const ConnectionPtr& connection) { connection_ = connection; }
  const QString& CommandText() const { return text_; }
  void SetCommandText(const QString& text) { text_ = text; }
  int GetCommandType() const { return type_; }
  void SetCommandType(int type);
  long CommandTimeout() const { return timeout_; }
  void SetCommandTimeout(long seconds);
  // A prepared command of text with input parameters only, executed without records, stays
  // prepared on its connection for the next command of the same text.
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool prepared) { prepared_ = prepared; }

  std::vector<ParameterPtr>& Parameters() { return parameters_; }
  ParameterPtr CreateParameter(const QString& name, DataType type, ParameterDirection direction, long size,
                               const Variant& value) const;
  void Append(const ParameterPtr& parameter);

  // options: a command type, adCmdUnspecified (-1) for the command's own, or-ed with
  // adExecuteNoRecords. Returns the rows as an open recordset, closed when there are none;
  // read as `reading` says (a forward reading makes a forward-only recordset).
  RecordsetPtr Execute(long* recordsAffected, int options, RowReading reading = RowReading::Whole);

 private:
  QString StatementText(int type) const;
  bool KeepsStatementPrepared(int type, bool noRecords) const;

  ConnectionPtr connection_;
  QString text_;
  int type_ = adCmdUnknown;
  long timeout_ = 30;
  bool prepared_ = false;
  std::vector<ParameterPtr> parameters_;
};

}  // namespace ado
