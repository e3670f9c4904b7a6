/*
 * Wraps one ado::Parameter whose direction, name, type and size the constructor fixes. The
 * SetValue overloads build an ado::Variant and pass it to Assign, and the GetValue overloads hand
 * a conversion to Read. Both catch ado::ComError, record it in lastErrorText_ and lastErrorCode_,
 * and return false.
 */
#include "CMorvelParameter.h"

#include "MorvelComErrorText.h"
#include "MorvelValueText.h"

CMorvelParameter::CMorvelParameter(int type, long size, int direction, const QString& name)
    : parameter_(std::make_shared<ado::Parameter>()) {
  parameter_->SetDirection(static_cast<ado::ParameterDirection>(direction));
  name_ = name;
  parameter_->SetName(name);
  parameter_->SetType(static_cast<ado::DataType>(type));
  parameter_->SetSize(size);
  type_ = type;
}

CMorvelParameter::~CMorvelParameter() {
  parameter_.reset();
  name_.clear();
}

void CMorvelParameter::dump_com_error(const ado::ComError& error) {
  lastErrorText_ = morvel::ErrorReport(QStringLiteral("CFerrantParameter"), error);
  lastErrorCode_ = error.Error();
}

// A size given to the constructor is kept; only a parameter still of size 0 takes sizeWhenZero, so
// "hello" as the first text fixes the size at 5, while an empty first text sets 0 and leaves the
// next assignment to size it.
bool CMorvelParameter::Assign(const ado::Variant& value, long sizeWhenZero) {
  try {
    if (parameter_->Size() == 0) parameter_->SetSize(sizeWhenZero);
    parameter_->SetValue(value);
    return true;
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    return false;
  }
}

bool CMorvelParameter::SetValue(int value) { return Assign(ado::Variant::FromI4(value), 4); }

bool CMorvelParameter::SetValue(long value) {
  // 42 goes as a 4-byte integer (size 4 if unset), 3000000000 as an 8-byte one (size 8).
  if (value >= INT32_MIN && value <= INT32_MAX) return Assign(ado::Variant::FromI4(static_cast<std::int32_t>(value)), 4);
  return Assign(ado::Variant::FromI8(value), 8);
}

bool CMorvelParameter::SetValue(double value) { return Assign(ado::Variant::FromR8(value), 8); }

bool CMorvelParameter::SetValue(const QString& value) {
  // Sized by the UTF-8 bytes the driver receives, not by UTF-16 units.
  return Assign(value.isNull() ? ado::Variant::Null() : ado::Variant::FromText(value), static_cast<long>(value.toUtf8().size()));
}

bool CMorvelParameter::SetValue(const QDateTime& value) {
  // An invalid date binds NULL; the size is 8 either way.
  return Assign(value.isValid() ? ado::Variant::FromDate(ado::DateTimeValue::FromQDateTime(value)) : ado::Variant::Null(), 8);
}

bool CMorvelParameter::SetValue(const ado::Variant& value) { return Assign(value, 16); }

template <typename Convert>
bool CMorvelParameter::Read(Convert convert) {
  try {
    return convert(parameter_->Value());
  } catch (const ado::ComError& error) {
    dump_com_error(error);
    return false;
  }
}

bool CMorvelParameter::GetValue(int& value) {
  return Read([&](const ado::Variant& v) {
    // NULL or empty reads as 0 and true; a ComError from the conversion is recorded by Read.
    value = v.IsEmptyOrNull() ? 0 : static_cast<int>(v.ConvertTo(ado::vtI4).IntegerValue());
    return true;
  });
}

bool CMorvelParameter::GetValue(long& value) {
  return Read([&](const ado::Variant& v) {
    value = v.IsEmptyOrNull() ? 0 : static_cast<long>(v.ConvertTo(ado::vtI8).IntegerValue());
    return true;
  });
}

bool CMorvelParameter::GetValue(double& value) {
  return Read([&](const ado::Variant& v) {
    // Currency is refused with false, no error recorded and value unchanged.
    if (v.Type() == ado::vtCurrency) return false;
    value = v.IsEmptyOrNull() ? 0.0 : v.ToDouble();
    return true;
  });
}

bool CMorvelParameter::GetValue(QDateTime& value) {
  return Read([&](const ado::Variant& v) {
    if (v.IsEmptyOrNull()) {
      value = QDateTime();
      return true;
    }
    // A non-NULL value of any type other than a date is refused the same way.
    if (v.Type() != ado::vtDate) return false;
    value = v.DateValue().ToQDateTime();
    return true;
  });
}

bool CMorvelParameter::GetValue(ado::Variant& value) {
  return Read([&](const ado::Variant& v) {
    value = v;
    return true;
  });
}

bool CMorvelParameter::GetValue(QString& value, const QString& dateFormat) {
  return Read([&](const ado::Variant& v) {
    std::optional<QString> text = morvel::ValueText(v, dateFormat, morvel::ValueTextOwner::Parameter);
    // When ValueText gives nothing the result is false and value is unchanged.
    if (!text) return false;
    value = *text;
    return true;
  });
}

void CMorvelParameter::SetPrecision(int precision) { parameter_->SetPrecision(precision); }

void CMorvelParameter::SetScale(int scale) { parameter_->SetNumericScale(scale); }
