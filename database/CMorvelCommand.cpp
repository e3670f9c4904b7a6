/*
 * Wraps an ADO command bound to a database's connection: it takes that connection and its command
 * timeout at construction, collects parameters through the AddParameter overloads, and runs with
 * Execute. The typed overloads turn their value into an ado::Variant and pass it to the general
 * overload, which creates the parameter, sets its precision and scale, and appends it. Each call
 * that answers with a bool catches ADO errors, stores them as the last error text and code, and
 * returns false.
 */
#include "CMorvelCommand.h"

#include "CMorvelDatabase.h"
#include "CMorvelParameter.h"
#include "MorvelComErrorText.h"

namespace {

// A long keeps all its bits: a 4-byte integer when it fits, else an 8-byte one.
ado::Variant LongVariant(long value) {
  // For example, 5 becomes a 4-byte integer, while 3000000000 (where long is 8 bytes) becomes an
  // 8-byte one, which a 4-byte cast would wrap.
  if (value >= INT32_MIN && value <= INT32_MAX) return ado::Variant::FromI4(static_cast<std::int32_t>(value));
  return ado::Variant::FromI8(value);
}

}  // namespace

CMorvelCommand::CMorvelCommand(CMorvelDatabase* database, const QString& text, int type)
    : command_(std::make_shared<ado::Command>()) {
  text_ = text;
  command_->SetCommandText(text);
  type_ = type;
  command_->SetCommandType(type);
  if (!database) {
    // Without a database there is no connection to set, so construction fails with an ADO error
    // rather than yielding a command that cannot run.
    throw ado::ComError(ado::kInvalidPointer, QStringLiteral("MorvelCommand"), QStringLiteral("No database was given."));
  }
  command_->SetActiveConnection(database->GetActiveConnection());
  command_->SetCommandTimeout(database->GetCommandTimeout());
}

CMorvelCommand::~CMorvelCommand() {
  command_.reset();
  text_.clear();
}

void CMorvelCommand::dump_com_error(const ado::ComError& error) {
  lastErrorText_ = morvel::ErrorReport(QStringLiteral("CFerrantCommand"), error);
  lastErrorCode_ = error.Error();
}

bool CMorvelCommand::AddParameter(CMorvelParameter* parameter) {
  try {
    // A null pointer takes the same error path as an ADO failure: the error is recorded and false
    // returned.
    if (!parameter) throw ado::ComError(ado::kInvalidPointer, QStringLiteral("MorvelCommand"), QStringLiteral("No parameter was given."));
    command_->Append(parameter->GetParameter());
    return true;
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    return false;
  }
}

bool CMorvelCommand::AddParameter(const QString& name, int type, int direction, long size, const ado::Variant& value,
                                  int precision, int scale) {
  try {
    ado::ParameterPtr parameter = command_->CreateParameter(name, static_cast<ado::DataType>(type),
                                                            static_cast<ado::ParameterDirection>(direction), size, value);
    // Precision and scale are set before appending; every typed overload except the double one
    // passes 0 for both.
    parameter->SetPrecision(precision);
    parameter->SetNumericScale(scale);
    command_->Append(parameter);
    return true;
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    return false;
  }
}

bool CMorvelCommand::AddParameter(const QString& name, int type, int direction, long size, int value) {
  return AddParameter(name, type, direction, size, ado::Variant::FromI4(value), 0, 0);
}

bool CMorvelCommand::AddParameter(const QString& name, int type, int direction, long size, long value) {
  return AddParameter(name, type, direction, size, LongVariant(value), 0, 0);
}

bool CMorvelCommand::AddParameter(const QString& name, int type, int direction, long size, const QString& value) {
  return AddParameter(name, type, direction, size, ado::Variant::FromText(value), 0, 0);
}

bool CMorvelCommand::AddParameter(const QString& name, int type, int direction, long size, const QDateTime& value) {
  // An invalid QDateTime is sent as NULL rather than as a date.
  ado::Variant date = value.isValid() ? ado::Variant::FromDate(ado::DateTimeValue::FromQDateTime(value)) : ado::Variant::Null();
  return AddParameter(name, type, direction, size, date, 0, 0);
}

bool CMorvelCommand::AddParameter(const QString& name, int type, int direction, long size, double value, int precision,
                                  int scale) {
  return AddParameter(name, type, direction, size, ado::Variant::FromR8(value), precision, scale);
}

bool CMorvelCommand::Execute(int option) {
  // The affected count is cleared first, so a failed run leaves 0 rather than the previous run's
  // count.
  recordsAffected_ = 0;
  type_ = option;
  try {
    long affected = 0;
    command_->Execute(&affected, option);
    recordsAffected_ = static_cast<std::int32_t>(affected);
    return true;
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    return false;
  }
}

void CMorvelCommand::SetTimeout(long seconds) { command_->SetCommandTimeout(seconds); }

void CMorvelCommand::SetText(const QString& text) {
  text_ = text;
  command_->SetCommandText(text);
}

void CMorvelCommand::SetType(int type) {
  type_ = type;
  command_->SetCommandType(type);
}
