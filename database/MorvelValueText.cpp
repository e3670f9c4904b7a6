#include "MorvelValueText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace morvel {
namespace {

QString TrimmedDecimals(QString digits) {
  while (digits.endsWith(u'0')) digits.chop(1);
  return digits;
}

}  // namespace

QString RealNumberText(double value, RealWidth width) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  char buffer[64];
  // The shortest digits that read back to the same value (of a float, for 4-byte reals).
  auto [end, error] = width == RealWidth::Single
                          ? std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<float>(value)), std::chars_format::scientific)
                          : std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  QString scientific = QString::fromLatin1(buffer, static_cast<int>(end - buffer));
  qsizetype exponentAt = scientific.indexOf(u'e');
  QString digits = scientific.left(exponentAt).remove(u'.');
  int exponent = scientific.mid(exponentAt + 1).toInt();
  QString sign = std::signbit(value) && value != 0.0 ? QStringLiteral("-") : QString();
  if (exponent >= -1 && exponent <= 9) {
    QString whole = exponent >= 0 ? digits.left(exponent + 1).leftJustified(exponent + 1, u'0') : QStringLiteral("0");
    QString decimals = exponent >= 0 ? digits.mid(exponent + 1) : digits;
    if (decimals.isEmpty()) return sign + whole + (whole.size() < 10 ? QStringLiteral(".") : QString());
    return sign + whole + u'.' + decimals;
  }
  QString exponentText = QString::number(std::abs(exponent)).rightJustified(3, u'0');
  return sign + digits.left(1) + u'.' + digits.mid(1) + u'e' + (exponent < 0 ? u'-' : u'+') + exponentText;
}

QString DecimalText(const ado::Decimal& value) {
  QString plain = value.ToPlainText();
  QString sign = plain.startsWith(u'-') ? QStringLiteral("-") : QString();
  if (!sign.isEmpty()) plain.remove(0, 1);
  qsizetype point = plain.indexOf(u'.');
  QString whole = point < 0 ? plain : plain.left(point);
  QString decimals = point < 0 ? QString() : TrimmedDecimals(plain.mid(point + 1));
  if (decimals.isEmpty() && whole.size() >= 10) return sign + whole;
  return sign + whole + u'.' + decimals;
}

namespace {

// The pattern with the fraction of a second written after every %S (and %T), so that
// "13:05:09.123456" keeps its microseconds.
QByteArray WithFraction(const QByteArray& pattern, int nanosecond) {
  if (nanosecond == 0) return pattern;
  QByteArray fraction = QByteArray::number(nanosecond).rightJustified(9, '0');
  while (fraction.endsWith('0')) fraction.chop(1);
  fraction.prepend('.');
  QByteArray out;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    out += pattern[i];
    if (pattern[i] != '%' || i + 1 >= pattern.size()) continue;
    char code = pattern[++i];
    out += code;
    if (code == 'S' || code == 'T') out += fraction;
  }
  return out;
}

}  // namespace

QString DateText(const ado::DateTimeValue& value, const QString& format) {
  if (!value.IsCalendarDate()) return QStringLiteral("Invalid DateTime");
  std::tm fields{};
  fields.tm_year = value.year - 1900;
  fields.tm_mon = value.month - 1;
  fields.tm_mday = value.day;
  fields.tm_hour = value.hour;
  fields.tm_min = value.minute;
  fields.tm_sec = value.second;
  fields.tm_isdst = -1;
  // Fills in the day of the week and of the year for %a, %j and the like.
  std::tm normalised = fields;
  timegm(&normalised);
  fields.tm_wday = normalised.tm_wday;
  fields.tm_yday = normalised.tm_yday;
  QByteArray pattern = WithFraction((format.isEmpty() ? QStringLiteral("%Y-%m-%d %H:%M:%S") : format).toUtf8(), value.nanosecond);
  for (size_t size = 256; size <= 65536; size *= 4) {
    QByteArray out(static_cast<int>(size), '\0');
    size_t written = std::strftime(out.data(), size, pattern.constData(), &fields);
    if (written > 0) return QString::fromUtf8(out.constData(), static_cast<int>(written));
  }
  return {};
}

QString CurrencyText(ado::Currency value) {
  ado::Decimal amount = ado::Decimal::FromInteger(value.scaled);
  amount.scale = 4;
  return amount.ToPlainText() + QStringLiteral("00");
}

std::optional<QString> ValueText(const ado::Variant& value, const QString& dateFormat, ValueTextOwner owner) {
  bool forParameter = owner == ValueTextOwner::Parameter;
  switch (value.Type()) {
    case ado::vtEmpty:
    case ado::vtNull: return QString();
    case ado::vtR4: return RealNumberText(value.RealValue(), RealWidth::Single);
    case ado::vtR8: return RealNumberText(value.RealValue());
    case ado::vtDecimal: return DecimalText(value.DecimalValue());
    case ado::vtDate: return DateText(value.DateValue(), dateFormat);
    case ado::vtText:
    case ado::vtGuid: return value.TextValue();
    case ado::vtCurrency:
      if (forParameter) return std::nullopt;
      return CurrencyText(value.CurrencyValue());
    case ado::vtBool:
      if (forParameter) return std::nullopt;
      return value.BoolValue() ? QStringLiteral("T") : QStringLiteral("F");
    case ado::vtUI4:
      if (forParameter) return std::nullopt;
      return QString::number(value.UnsignedValue());
    case ado::vtBytes: return std::nullopt;
    default:
      if (value.IsSignedInteger()) return QString::number(value.IntegerValue());
      if (value.IsUnsignedInteger()) return QString::number(value.UnsignedValue());
      return std::nullopt;
  }
}

}  // namespace morvel
