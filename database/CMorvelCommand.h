#pragma once
// A command with parameters built by hand on a database's connection; executed directly or
// handed to CMorvelRecordset::Execute for its rows.
#include "ado/AdoCommand.h"
#include "ado/AdoError.h"
#include "ado/AdoVariant.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class CMorvelDatabase;
class CMorvelParameter;

class CMorvelCommand {
 public:
  // Throws ado::ComError.
  CMorvelCommand(CMorvelDatabase* database, const QString& text, int type);
  virtual ~CMorvelCommand();
  CMorvelCommand(const CMorvelCommand&) = delete;
  CMorvelCommand& operator=(const CMorvelCommand&) = delete;

  bool AddParameter(CMorvelParameter* parameter);
  bool AddParameter(const QString& name, int type, int direction, long size, int value);
  bool AddParameter(const QString& name, int type, int direction, long size, long value);
  bool AddParameter(const QString& name, int type, int direction, long size, const QString& value);
  bool AddParameter(const QString& name, int type, int direction, long size, const QDateTime& value);
  bool AddParameter(const QString& name, int type, int direction, long size, double value, int precision, int scale);
  bool AddParameter(const QString& name, int type, int direction, long size, const ado::Variant& value, int precision,
                    int scale);
  // option: a command type or -1 for the command's own, or-ed with execute options.
  bool Execute(int option = -1);

  // These throw ado::ComError. The timeout starts as the database's; 0 means no limit.
  void SetTimeout(long seconds);
  void SetText(const QString& text);
  void SetType(int type);

  long GetTimeout() const { return command_->CommandTimeout(); }
  QString GetText() const { return text_; }
  int GetType() const { return type_; }
  int GetRecordsAffected() const { return recordsAffected_; }
  std::shared_ptr<ado::Command> GetCommand() const { return command_; }

 protected:
  void dump_com_error(const ado::ComError& error);

  // Written by dump_com_error; the class offers no accessor for them.
  QString lastErrorText_;
  std::uint32_t lastErrorCode_ = 0;

 private:
  std::shared_ptr<ado::Command> command_;
  QString text_;
  std::int32_t type_ = 0;
  std::int32_t recordsAffected_ = 0;

};
