#pragma once
// The texts field and parameter values are turned into. Every rule is locale-free: the decimal
// point is always ".", whatever the runtime locale says.
#include "ado/AdoField.h"
#include "ado/AdoVariant.h"

#include <QString>

#include <optional>
#include <string_view>

namespace morvel {

enum class RealWidth { Double, Single };
// The shortest digits that read back to the same real (of that width): fixed notation for
// exponents -1 to 9 (a whole number below ten digits keeps its point), else one digit, the
// point, the other digits, "e", the sign and three exponent digits: 12 -> "12.",
// 1e10 -> "1.e+010", 12345678901 -> "1.2345678901e+010".
QString RealNumberText(double value, RealWidth width = RealWidth::Double);
// Every digit of an exact decimal: the same shape as the real-number text for the numbers
// that text writes in fixed notation, and the whole number in place of exponent notation.
QString DecimalText(const ado::Decimal& value);
// strftime codes; an empty format means "%Y-%m-%d %H:%M:%S"; a fraction of a second follows
// the seconds (trailing zeros dropped); dates outside years 100 to 9999 give "Invalid DateTime".
QString DateText(const ado::DateTimeValue& value, const QString& format);
// The amount with six decimals ("12.500000").
QString CurrencyText(ado::Currency value);

enum class ValueTextOwner { Field, Parameter };
// The text of a value as a recordset field or a command parameter renders it; no text for the
// types the owner does not convert (byte arrays; for parameters also currency, boolean and
// 4-byte unsigned values).
std::optional<QString> ValueText(const ado::Variant& value, const QString& dateFormat, ValueTextOwner owner);

// The text of a stored cell's value into `text`, as ValueText gives it for the value the cell
// decodes to, written straight from the cell's bytes where they are a driver's plain form of it,
// into the text's own buffer where it has room. False, `text` unchanged, where ValueText gives none.
bool CellText(std::string_view bytes, const ado::FieldInfo& field, const QString& dateFormat, QString& text);

}  // namespace morvel
