#include "MorvelValueText.h"

#include "ado/AdoRowStore.h"

#include <QDate>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace morvel {
namespace {

// `text` holding `size` units, whose values are left to the caller. Its buffer is kept where it
// is its own and has room, so that a caller reading field after field into one text allocates
// nothing; a text shared with another is left to the other whole.
char16_t* Resized(QString& text, qsizetype size) {
  // A new buffer has room for the short values of the next fields too (after a NULL, which
  // leaves the text without one).
  constexpr qsizetype kLeastRoom = 32;
  if (text.isDetached() && size <= text.capacity()) {
    text.resize(size);
  } else {
    QString fresh;
    fresh.reserve(std::max(size, kLeastRoom));
    fresh.resize(size);
    text = std::move(fresh);
  }
  return reinterpret_cast<char16_t*>(text.data());
}

char16_t* WidenedLatin1(char16_t* at, std::string_view bytes) {
  for (char c : bytes) *at++ = static_cast<unsigned char>(c);
  return at;
}

void AssignLatin1(QString& text, std::string_view bytes) {
  WidenedLatin1(Resized(text, static_cast<qsizetype>(bytes.size())), bytes);
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// As QString::fromUtf8 reads the bytes: a leading byte-order mark dropped, a faulty sequence
// replaced.
void AssignUtf8(QString& text, std::string_view bytes) {
  if (IsAscii(bytes)) return AssignLatin1(text, bytes);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  char16_t* begin = Resized(text, decoder.requiredSpace(static_cast<qsizetype>(bytes.size())));
  QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(begin), QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  text.resize(end - reinterpret_cast<QChar*>(begin));
}

// The digits of a decimal number as the real-number text shapes them: trailing zeros of the
// decimals dropped, the point kept after a whole number below ten digits.
QString JoinedDecimalText(bool negative, std::string_view whole, std::string_view decimals) {
  while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
  const bool point = !decimals.empty() || whole.size() < 10;
  QString text;
  char16_t* at = Resized(text, static_cast<qsizetype>(negative + whole.size() + point + decimals.size()));
  if (negative) *at++ = u'-';
  at = WidenedLatin1(at, whole);
  if (point) *at++ = u'.';
  WidenedLatin1(at, decimals);
  return text;
}

// ".123456" for the fraction of a second, trailing zeros dropped; empty for none.
std::string SecondFraction(int nanosecond) {
  if (nanosecond == 0) return {};
  char digits[16];
  std::snprintf(digits, sizeof digits, ".%09d", nanosecond);
  std::string fraction(digits);
  while (fraction.back() == '0') fraction.pop_back();
  return fraction;
}

}  // namespace

QString RealNumberText(double value, RealWidth width) {
  if (std::isnan(value)) return QStringLiteral("nan");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
  char scientific[64];
  // The shortest digits that read back to the same value (of a float, for 4-byte reals).
  auto [end, error] = width == RealWidth::Single
                          ? std::to_chars(scientific, scientific + sizeof scientific, std::fabs(static_cast<float>(value)), std::chars_format::scientific)
                          : std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific);
  const char* exponentAt = std::find(scientific, end, 'e');
  std::string digits;
  for (const char* at = scientific; at != exponentAt; ++at)
    if (*at != '.') digits += *at;
  const char* exponentDigits = exponentAt + 1 < end && exponentAt[1] == '+' ? exponentAt + 2 : exponentAt + 1;
  int exponent = 0;
  std::from_chars(exponentDigits, end, exponent);
  const bool negative = std::signbit(value) && value != 0.0;
  if (exponent >= -1 && exponent <= 9) {
    const auto wholeLength = static_cast<size_t>(exponent + 1);
    std::string whole = exponent >= 0 ? digits.substr(0, wholeLength) : std::string("0");
    if (whole.size() < wholeLength) whole.append(wholeLength - whole.size(), '0');
    std::string decimals = exponent >= 0 ? (digits.size() > wholeLength ? digits.substr(wholeLength) : std::string()) : digits;
    std::string text = negative ? "-" : "";
    text += whole;
    if (!decimals.empty() || whole.size() < 10) text += '.';
    text += decimals;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  }
  char text[96];
  int length = std::snprintf(text, sizeof text, "%s%c.%se%c%03d", negative ? "-" : "", digits[0], digits.c_str() + 1,
                             exponent < 0 ? '-' : '+', std::abs(exponent));
  return QString::fromLatin1(text, length);
}

QString DecimalText(const ado::Decimal& value) {
  QByteArray plain = value.ToPlainText().toLatin1();
  std::string_view digits(plain.constData(), static_cast<size_t>(plain.size()));
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  const size_t point = digits.find('.');
  if (point == std::string_view::npos) return JoinedDecimalText(negative, digits, {});
  return JoinedDecimalText(negative, digits.substr(0, point), digits.substr(point + 1));
}

namespace {

// The pattern with the fraction of a second written after every %S (and %T), so that
// "13:05:09.123456" keeps its microseconds.
QByteArray WithFraction(const QByteArray& pattern, int nanosecond) {
  if (nanosecond == 0) return pattern;
  const QByteArray fraction = QByteArray::fromStdString(SecondFraction(nanosecond));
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

// The text strftime writes for the value in the format.
QString StrftimeText(const ado::DateTimeValue& value, const QString& format) {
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

void AssignDateText(QString& text, const ado::DateTimeValue& value, const QString& format) {
  if (value.IsCalendarDate() && format.isEmpty() && value.year >= 1000) {
    // The default format without a trip through strftime: the common case of a large read.
    char plain[ado::DateTimeValue::kTextRoom];
    AssignLatin1(text, std::string_view(plain, static_cast<size_t>(value.WritePlainText(plain) - plain)));
  } else {
    text = StrftimeText(value, format);
  }
}

}  // namespace

QString DateText(const ado::DateTimeValue& value, const QString& format) {
  QString text;
  AssignDateText(text, value, format);
  return text;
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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); });
}

// Digits without a leading zero (but "0"), as every driver writes a whole number.
bool IsPlainWhole(std::string_view digits) {
  return !digits.empty() && digits.size() <= 18 && AllDigits(digits) && (digits[0] != '0' || digits.size() == 1);
}

// A plain decimal as drivers write one ("-12.50"), read in one pass: where its whole digits end
// and where its text ends once the decimals' trailing zeros are dropped.
struct PlainDecimal {
  size_t signLength = 0;
  size_t wholeEnd = 0;  // where the point is, or the end
  size_t keptEnd = 0;   // after the last decimal that is not 0; wholeEnd when none is
  size_t WholeDigits() const { return wholeEnd - signLength; }
  size_t KeptDecimals() const { return keptEnd > wholeEnd ? keptEnd - wholeEnd - 1 : 0; }
};

std::optional<PlainDecimal> ScanPlainDecimal(std::string_view bytes) {
  PlainDecimal number;
  number.signLength = !bytes.empty() && bytes.front() == '-';
  size_t at = number.signLength;
  while (at < bytes.size() && IsDigit(bytes[at])) ++at;
  number.wholeEnd = number.keptEnd = at;
  const size_t wholeDigits = number.WholeDigits();
  if (wholeDigits == 0 || (bytes[number.signLength] == '0' && wholeDigits > 1)) return std::nullopt;
  if (at == bytes.size()) return number;
  if (bytes[at] != '.') return std::nullopt;
  for (++at; at < bytes.size(); ++at) {
    if (!IsDigit(bytes[at])) return std::nullopt;
    if (bytes[at] != '0') number.keptEnd = at + 1;
  }
  return number;
}

bool IsZero(std::string_view bytes, const PlainDecimal& number) {
  return number.keptEnd == number.wholeEnd && bytes[number.signLength] == '0';
}

// The digits of a plain decimal as the real-number text shapes them, copied as they stand: the
// decimals' trailing zeros dropped, the point kept after a whole number below ten digits.
void AssignKeptDecimal(QString& text, std::string_view bytes, const PlainDecimal& number) {
  const bool addedPoint = number.keptEnd == number.wholeEnd && number.WholeDigits() < 10;
  char16_t* at = Resized(text, static_cast<qsizetype>(number.keptEnd + addedPoint));
  at = WidenedLatin1(at, bytes.substr(0, number.keptEnd));
  if (addedPoint) *at = u'.';
}

// The text of a number column's cell where the cell is a plain decimal: written from its digits,
// as DecimalText writes the decimal they stand for.
bool AssignPlainDecimal(QString& text, std::string_view bytes) {
  const std::optional<PlainDecimal> number = ScanPlainDecimal(bytes);
  // A negative zero is written without its sign.
  if (!number || (number->signLength > 0 && IsZero(bytes, *number))) return false;
  AssignKeptDecimal(text, bytes, *number);
  return true;
}

// The text of a double column's cell where the cell is a plain decimal of at most 15 significant
// digits from 0.1 to below 1e10. Such digits are the shortest that read back to the double they
// stand for, so they are written as they are, as RealNumberText writes that double.
bool AssignPlainReal(QString& text, std::string_view bytes) {
  const std::optional<PlainDecimal> number = ScanPlainDecimal(bytes);
  if (!number || IsZero(bytes, *number)) return false;
  const bool belowOne = number->WholeDigits() == 1 && bytes[number->signLength] == '0';
  if (belowOne ? bytes[number->wholeEnd + 1] == '0' : number->WholeDigits() > 10) return false;
  if ((belowOne ? 0 : number->WholeDigits()) + number->KeptDecimals() > 15) return false;
  AssignKeptDecimal(text, bytes, *number);
  return true;
}

// The plain shape of a timestamp, a digit at every '0'; a date alone is its first ten characters.
constexpr std::string_view kPlainDateTimeShape = "0000-00-00 00:00:00";

int TwoDigits(std::string_view text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" and that with a fraction of one to nine digits, as drivers
// write dates and timestamps, for a year from 1000; none for any other text.
std::optional<ado::DateTimeValue> PlainDateTime(std::string_view text) {
  const size_t shaped = text.size() == 10 ? 10 : kPlainDateTimeShape.size();
  if (text.size() < shaped || text[0] == '0') return std::nullopt;
  for (size_t i = 0; i < shaped; ++i) {
    const char shape = kPlainDateTimeShape[i];
    if (shape == '0' ? !IsDigit(text[i]) : text[i] != shape) return std::nullopt;
  }
  ado::DateTimeValue value{TwoDigits(text, 0) * 100 + TwoDigits(text, 2), TwoDigits(text, 5), TwoDigits(text, 8), 0, 0, 0, 0};
  if (shaped > 10) {
    value.hour = TwoDigits(text, 11);
    value.minute = TwoDigits(text, 14);
    value.second = TwoDigits(text, 17);
    if (text.size() > shaped) {
      const std::string_view fraction = text.substr(shaped + 1);
      if (text[shaped] != '.' || fraction.empty() || fraction.size() > 9 || !AllDigits(fraction)) return std::nullopt;
      for (const char c : fraction) value.nanosecond = value.nanosecond * 10 + (c - '0');
      for (size_t i = fraction.size(); i < 9; ++i) value.nanosecond *= 10;
    }
  }
  if (!QDate::isValid(value.year, value.month, value.day) || value.hour > 23 || value.minute > 59 || value.second > 59) {
    return std::nullopt;
  }
  return value;
}

// The default format's text of a plain date or timestamp, copied as it stands: a date alone gains
// its midnight, a fraction of a second loses its trailing zeros, and its point when all are zeros.
void AssignPlainDateText(QString& text, std::string_view plain) {
  constexpr std::string_view kMidnight = " 00:00:00";
  if (plain.size() > 19) {
    while (plain.back() == '0') plain.remove_suffix(1);
    if (plain.back() == '.') plain.remove_suffix(1);
  }
  const std::string_view added = plain.size() == 10 ? kMidnight : std::string_view();
  char16_t* at = Resized(text, static_cast<qsizetype>(plain.size() + added.size()));
  WidenedLatin1(WidenedLatin1(at, plain), added);
}

}  // namespace

bool CellText(std::string_view bytes, const ado::FieldInfo& field, const QString& dateFormat, QString& text) {
  switch (ado::VarTypeFor(field.type)) {
    case ado::vtText: AssignUtf8(text, bytes); return true;
    case ado::vtI1:
    case ado::vtI2:
    case ado::vtI4:
    case ado::vtI8:
    case ado::vtUI1:
    case ado::vtUI2:
    case ado::vtUI4:
    case ado::vtUI8: {
      // A whole number keeps its digits, also one the declared type cannot hold.
      const std::string_view digits = bytes.starts_with('-') ? bytes.substr(1) : bytes;
      if (!IsPlainWhole(digits) || bytes == "-0") break;
      AssignLatin1(text, bytes);
      return true;
    }
    case ado::vtDecimal:
      if (AssignPlainDecimal(text, bytes)) return true;
      break;
    case ado::vtR8:
      if (AssignPlainReal(text, bytes)) return true;
      break;
    case ado::vtDate:
      if (std::optional<ado::DateTimeValue> value = PlainDateTime(bytes)) {
        // The default format is the plain text itself, give or take its midnight and zeros.
        if (dateFormat.isEmpty()) {
          AssignPlainDateText(text, bytes);
        } else {
          AssignDateText(text, *value, dateFormat);
        }
        return true;
      }
      break;
    default: break;
  }
  std::optional<QString> decoded = ValueText(ado::DecodeCell(bytes, field), dateFormat, ValueTextOwner::Field);
  if (!decoded) return false;
  text = *std::move(decoded);
  return true;
}

}  // namespace morvel
