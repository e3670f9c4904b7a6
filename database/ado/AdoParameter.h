/*
 * Holds a command parameter's settings as plain fields behind getters and setters. Only SetSize
 * checks its argument. IsOutput is derived from the direction, not stored. Precision and scale are
 * not constructor arguments: they stay 0 until set. Commands share parameters through
 * ParameterPtr.
 */
#pragma once
// One parameter of a command: name, type, direction, size, precision, scale and value.
#include "AdoEnums.h"
#include "AdoVariant.h"

#include <QString>

#include <memory>

namespace ado {

class Parameter {
 public:
  // With every default, the parameter has type adEmpty, is an input, has size 0 and holds an empty
  // value.
  Parameter(QString name = {}, DataType type = adEmpty, ParameterDirection direction = adParamInput, long size = 0,
            Variant value = {});

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  DataType Type() const { return type_; }
  void SetType(DataType type) { type_ = type; }
  ParameterDirection Direction() const { return direction_; }
  void SetDirection(ParameterDirection direction) { direction_ = direction; }
  long Size() const { return size_; }
  void SetSize(long size);
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }
  int NumericScale() const { return numericScale_; }
  void SetNumericScale(int scale) { numericScale_ = scale; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value) { value_ = value; }
  // A parameter whose direction is adParamUnknown is treated as input only, like adParamInput.
  bool IsOutput() const { return direction_ != adParamInput && direction_ != adParamUnknown; }

 private:
  QString name_;
  DataType type_;
  ParameterDirection direction_;
  long size_;
  int precision_ = 0;
  int numericScale_ = 0;
  Variant value_;
};

using ParameterPtr = std::shared_ptr<Parameter>;

}  // namespace ado
