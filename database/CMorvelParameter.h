#pragma once
// One parameter of a CMorvelCommand.
#include "ado/AdoError.h"
#include "ado/AdoParameter.h"
#include "ado/AdoVariant.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class CMorvelParameter {
 public:
  // Throws ado::ComError.
  CMorvelParameter(int type, long size, int direction, const QString& name);
  virtual ~CMorvelParameter();
  CMorvelParameter(const CMorvelParameter&) = delete;
  CMorvelParameter& operator=(const CMorvelParameter&) = delete;

  bool SetValue(int value);
  bool SetValue(long value);
  bool SetValue(double value);
  // A null text (QString()) is NULL; the empty text stays the empty text.
  bool SetValue(const QString& value);
  bool SetValue(const char* value) { return SetValue(QString::fromUtf8(value)); }
  bool SetValue(const QDateTime& value);
  bool SetValue(const ado::Variant& value);

  bool GetValue(int& value);
  bool GetValue(long& value);
  bool GetValue(double& value);
  bool GetValue(QDateTime& value);
  bool GetValue(ado::Variant& value);
  // The value as text, as a recordset field gives it, except currency, boolean and 4-byte
  // unsigned values (false, the text unchanged).
  bool GetValue(QString& value, const QString& dateFormat);

  // These throw ado::ComError.
  void SetPrecision(int precision);
  void SetScale(int scale);

  // Changes only the name this object reports, not the one the data source sees.
  void SetName(const QString& name) { name_ = name; }
  QString GetName() const { return name_; }
  int GetType() const { return type_; }
  ado::ParameterPtr GetParameter() const { return parameter_; }

 protected:
  void dump_com_error(const ado::ComError& error);

  // Written by dump_com_error; the class offers no accessor for them.
  QString lastErrorText_;
  std::uint32_t lastErrorCode_ = 0;

 private:
  bool Assign(const ado::Variant& value, long sizeWhenZero);
  template <typename Convert>
  bool Read(Convert convert);

  ado::ParameterPtr parameter_;
  QString name_;
  std::int32_t type_ = 0;
};
