/*
 * Converts and formats the values a Variant holds: a type tag kept beside a std::variant payload,
 * with factories that set both. Decimal keeps an exact number as a digit string, a scale and a
 * sign; DateTimeValue keeps calendar fields and maps them to and from day numbers, where 30
 * December 1899 is day 0, and to fixed text. ConvertTo picks a path by target type, going through
 * text, a double, a Decimal or a long double checked against the target's integer range. It throws
 * ComError on a mismatch or an overflow, while the parse helpers return nullopt and leave the
 * error to their callers.
 */
#include "AdoVariant.h"

#include "AdoError.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ado {
namespace {

const QString kSource = QStringLiteral("ADO.Variant");

[[noreturn]] void ThrowMismatch(VarType from, VarType to) {
  throw ComError(kTypeMismatch, kSource,
                 QStringLiteral("A value of variant type %1 cannot be converted to variant type %2.").arg(from).arg(to));
}

[[noreturn]] void ThrowOverflow() {
  throw ComError(kOutOfRange, kSource, QStringLiteral("The value is out of the range of the target type."));
}

// Accepts only text that from_chars reads to its last byte after trimming, so "1.5x" or an empty
// text gives nullopt. A leading '+' is dropped first because from_chars takes no plus sign.
std::optional<double> ParseReal(QStringView text) {
  QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.startsWith('+')) bytes.remove(0, 1);
  double value = 0;
  auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
  if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size()) return std::nullopt;
  return value;
}

// Whole numbers in text keep all 64 bits of either sign instead of passing through a double: a
// long double holds each of them exactly. A fraction of zeros is no fraction.
static_assert(std::numeric_limits<long double>::digits >= 64);
std::optional<long double> ParseWholeNumber(QStringView text) {
  QByteArray bytes = text.trimmed().toLatin1();
  bool negative = bytes.startsWith('-');
  if (negative || bytes.startsWith('+')) bytes.remove(0, 1);
  if (qsizetype point = bytes.indexOf('.'); point >= 0) {
    // The zeros after the point must be every character after it, so "12.000" passes as "12" while
    // "12.50" gives nullopt and leaves the caller to round.
    if (bytes.count('0') - bytes.left(point).count('0') != bytes.size() - point - 1) return std::nullopt;
    bytes.truncate(point);
  }
  std::uint64_t magnitude = 0;
  // The magnitude is read as an unsigned 64-bit number, so anything above 18446744073709551615
  // fails here. The sign is applied afterwards in long double, so "-9223372036854775808" stays
  // exact.
  auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), magnitude);
  if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size()) return std::nullopt;
  long double number = static_cast<long double>(magnitude);
  return negative ? -number : number;
}

// Case is ignored; "-1" and "1" are true, but other numbers such as "2" are not read as a bool
// here.
std::optional<bool> ParseBool(QStringView text) {
  QString word = text.trimmed().toString().toLower();
  if (word == u"true" || word == u"t" || word == u"yes" || word == u"-1" || word == u"1") return true;
  if (word == u"false" || word == u"f" || word == u"no" || word == u"0") return false;
  return std::nullopt;
}

// Integer limits of each integer variant type.
struct IntegerRange {
  long double low;
  long double high;
};

// The limits are long doubles so that every bound, 2^64-1 included, is exact. Types without a
// range give nullopt, which ConvertTo turns into a type mismatch.
std::optional<IntegerRange> RangeOf(VarType type) {
  switch (type) {
    case vtI1: return IntegerRange{-128.0L, 127.0L};
    case vtI2: return IntegerRange{-32768.0L, 32767.0L};
    case vtI4:
    case vtInt: return IntegerRange{-2147483648.0L, 2147483647.0L};
    case vtI8: return IntegerRange{-9223372036854775808.0L, 9223372036854775807.0L};
    case vtUI1: return IntegerRange{0.0L, 255.0L};
    case vtUI2: return IntegerRange{0.0L, 65535.0L};
    case vtUI4:
    case vtUInt: return IntegerRange{0.0L, 4294967295.0L};
    case vtUI8: return IntegerRange{0.0L, 18446744073709551615.0L};
    default: return std::nullopt;
  }
}

bool IsUnsignedType(VarType type) {
  return type == vtUI1 || type == vtUI2 || type == vtUI4 || type == vtUI8 || type == vtUInt;
}

}  // namespace

// An exponent moves the point: the scale is the count of fraction digits minus the exponent, and a
// negative scale becomes trailing zeros. For example, "1.5e3" gives digits "15" at scale -2, which
// becomes "1500" at scale 0. Leading zeros are stripped and trailing fraction zeros are kept
// ("1.50" is "150" at scale 2). A zero is never negative, which Compare relies on.
std::optional<Decimal> Decimal::Parse(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
  QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  QString whole = match.captured(2);
  QString fraction = match.captured(3);
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  Decimal result;
  QByteArray digits = (whole + fraction).toLatin1();
  int scale = static_cast<int>(fraction.size()) - (match.captured(4).isEmpty() ? 0 : match.captured(4).toInt());
  if (scale < 0) {
    digits.append(QByteArray(-scale, '0'));
    scale = 0;
  }
  int firstNonZero = 0;
  while (firstNonZero < digits.size() && digits[firstNonZero] == '0') ++firstNonZero;
  digits.remove(0, firstNonZero);
  result.digits = digits.isEmpty() ? QByteArray("0") : digits;
  result.scale = scale;
  result.negative = match.captured(1) == u"-" && !result.IsZero();
  return result;
}

Decimal Decimal::FromInteger(std::int64_t value) {
  Decimal result;
  result.negative = value < 0;
  // The magnitude is negated in unsigned arithmetic, so the most negative int64 becomes
  // 9223372036854775808 without overflow.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  result.digits = QByteArray::number(static_cast<qulonglong>(magnitude));
  return result;
}

QString Decimal::ToPlainText() const {
  QByteArray padded = digits;
  // Zeros are prepended so that at least one digit stays before the point; digits "5" at scale 3
  // become "0005", then "0.005".
  if (padded.size() <= scale) padded.prepend(QByteArray(scale + 1 - padded.size(), '0'));
  if (scale > 0) padded.insert(padded.size() - scale, '.');
  if (negative) padded.prepend('-');
  return QString::fromLatin1(padded);
}

// Signs decide first. Both digit strings are then padded with trailing zeros to the larger scale
// and compared as integers, the longer one being larger and equal lengths compared byte by byte.
// For example, 1.5 ("15", scale 1) against 1.25 ("125", scale 2) compares "150" with "125" and
// gives 1. For two negatives the order is flipped.
int Decimal::Compare(const Decimal& left, const Decimal& right) {
  if (left.negative != right.negative) return left.negative ? -1 : 1;
  int scale = std::max(left.scale, right.scale);
  QByteArray a = left.digits + QByteArray(scale - left.scale, '0');
  QByteArray b = right.digits + QByteArray(scale - right.scale, '0');
  // Digits carry no leading zeros (zero is "0" with scale padding only after it).
  auto stripped = [](QByteArray& digits) {
    // Keeps the last digit, so a zero padded to "000" compares as "0".
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    digits.remove(0, first);
  };
  stripped(a);
  stripped(b);
  int order = a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : (a < b ? -1 : b < a ? 1 : 0);
  return left.negative ? -order : order;
}

// Going through the plain text lets from_chars round the whole digit string to the nearest double
// in one step.
double Decimal::ToDouble() const { return *ParseReal(ToPlainText()); }

// Accepts years 100 to 9999, the same span that FromDayNumber accepts.
bool DateTimeValue::IsCalendarDate() const {
  return year >= 100 && year <= 9999 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 &&
         minute < 60 && second >= 0 && second < 60 && nanosecond >= 0 && nanosecond < 1000000000;
}

double DateTimeValue::ToDayNumber() const {
  qint64 days = QDate(year, month, day).toJulianDay() - QDate(1899, 12, 30).toJulianDay();
  double fraction = (hour * 3600.0 + minute * 60.0 + second + nanosecond / 1e9) / 86400.0;
  // Before day 0 the time fraction is subtracted, so it keeps its size away from zero: 29 December
  // 1899 at 06:00 is -1.25, not -0.75.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

DateTimeValue DateTimeValue::FromDayNumber(double dayNumber) {
  // 1 January 100 and the end of 31 December 9999.
  constexpr double kFirstDay = -657434.0;
  constexpr double kPastLastDay = 2958466.0;
  // The lower test admits anything above kFirstDay - 1, because a negative number's fraction is a
  // time of day away from zero; -657434.5 is noon on the first day.
  if (!std::isfinite(dayNumber) || dayNumber <= kFirstDay - 1.0 || dayNumber >= kPastLastDay) {
    throw ComError(kOutOfRange, kSource,
                   QStringLiteral("The number %1 is outside the range of dates.").arg(ShortestRealText(dayNumber)));
  }
  double wholeDays = std::trunc(dayNumber);
  // The absolute fraction is rounded to milliseconds. A fraction that rounds to a whole day
  // carries into the next day away from zero, so 1.9999999999 becomes day 2 at 00:00:00.
  qint64 milliseconds = std::llround(std::fabs(dayNumber - wholeDays) * 86400000.0);
  qint64 days = static_cast<qint64>(wholeDays);
  if (milliseconds >= 86400000) {
    milliseconds -= 86400000;
    days += dayNumber < 0 ? -1 : 1;
  }
  QDate date = QDate(1899, 12, 30).addDays(days);
  DateTimeValue value;
  value.year = date.year();
  value.month = date.month();
  value.day = date.day();
  value.hour = static_cast<int>(milliseconds / 3600000);
  value.minute = static_cast<int>(milliseconds / 60000 % 60);
  value.second = static_cast<int>(milliseconds / 1000 % 60);
  value.nanosecond = static_cast<int>(milliseconds % 1000) * 1000000;
  return value;
}

// QTime carries only milliseconds, so nanosecond is always a whole number of milliseconds here.
DateTimeValue DateTimeValue::FromQDateTime(const QDateTime& dateTime) {
  DateTimeValue value;
  QDate date = dateTime.date();
  QTime time = dateTime.time();
  value.year = date.year();
  value.month = date.month();
  value.day = date.day();
  value.hour = time.hour();
  value.minute = time.minute();
  value.second = time.second();
  value.nanosecond = time.msec() * 1000000;
  return value;
}

QDateTime DateTimeValue::ToQDateTime() const {
  // Nanoseconds are truncated to milliseconds.
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, nanosecond / 1000000));
}

namespace {

// `value` as printf's "%0<width>d" writes it, at `at`; returns where it ends. Large reads write
// a date a cell, where a printf costs more than the rest of the cell.
char* PaddedNumber(char* at, int value, int width) {
  char digits[16];
  const char* first = digits;
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // A minus sign is written first and counts toward the width, as printf does: -5 at width 4 gives
  // "-005".
  if (value < 0) {
    *at++ = *first++;
    --width;
  }
  for (auto length = end - first; length < width; ++length) *at++ = '0';
  return std::copy(first, end, at);
}

char* WriteDate(char* at, const DateTimeValue& value) {
  at = PaddedNumber(at, value.year, 4);
  *at++ = '-';
  at = PaddedNumber(at, value.month, 2);
  *at++ = '-';
  return PaddedNumber(at, value.day, 2);
}

// The fraction of a second has its trailing zeros dropped, and no point when it is zero.
char* WriteTime(char* at, const DateTimeValue& value) {
  at = PaddedNumber(at, value.hour, 2);
  *at++ = ':';
  at = PaddedNumber(at, value.minute, 2);
  *at++ = ':';
  at = PaddedNumber(at, value.second, 2);
  if (value.nanosecond == 0) return at;
  *at++ = '.';
  // Nanoseconds are written as nine digits and then lose their trailing zeros, so 500000000 gives
  // ".5". The loop stops at a nonzero digit because nanosecond is nonzero at this point.
  at = PaddedNumber(at, value.nanosecond, 9);
  while (at[-1] == '0') --at;
  return at;
}

QString LatinText(const char* begin, const char* end) { return QString::fromLatin1(begin, end - begin); }

}  // namespace

// Writes no terminator and returns the end; the caller's buffer must have room for the whole text.
char* DateTimeValue::WritePlainText(char* at) const {
  at = WriteDate(at, *this);
  *at++ = ' ';
  return WriteTime(at, *this);
}

QString DateTimeValue::ToPlainText() const {
  char text[kTextRoom];
  // LatinText takes the length from the end pointer, so the unterminated buffer is enough.
  return LatinText(text, WritePlainText(text));
}

QString DateTimeValue::ToDateText() const {
  char text[kTextRoom];
  return LatinText(text, WriteDate(text, *this));
}

QString DateTimeValue::ToTimeText() const {
  char text[kTextRoom];
  return LatinText(text, WriteTime(text, *this));
}

// Either the date or the time may be missing: the "^" alternative lets a time stand alone, and a
// space or a 'T' separates it from a date. An empty text matches the all-optional pattern, so it
// is rejected separately.
std::optional<DateTimeValue> DateTimeValue::Parse(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      "^(?:(\\d{1,4})-(\\d{1,2})-(\\d{1,2}))?(?:(?:^|[ T])(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?$"));
  QString trimmed = text.trimmed();
  QRegularExpressionMatch match = pattern.match(trimmed);
  if (trimmed.isEmpty() || !match.hasMatch()) return std::nullopt;
  DateTimeValue value;
  if (match.hasCaptured(1) && !match.captured(1).isEmpty()) {
    value.year = match.captured(1).toInt();
    value.month = match.captured(2).toInt();
    value.day = match.captured(3).toInt();
  }
  if (!match.captured(4).isEmpty()) {
    value.hour = match.captured(4).toInt();
    value.minute = match.captured(5).toInt();
    value.second = match.captured(6).toInt();
    // The fraction is padded on the right to nine digits, so ".5" gives 500000000 nanoseconds.
    value.nanosecond = match.captured(7).leftJustified(9, u'0').toInt();
  }
  if (!QDate::isValid(value.year, value.month, value.day) || value.hour > 23 || value.minute > 59 || value.second > 59)
    return std::nullopt;
  return value;
}

Variant Variant::Null() {
  Variant v;
  v.type_ = vtNull;
  return v;
}

// The tag comes from the caller; the payload alternative alone decides IsSignedInteger and
// IsUnsignedInteger.
Variant Variant::Integer(VarType type, std::int64_t value) {
  Variant v;
  v.type_ = type;
  v.value_ = value;
  return v;
}

Variant Variant::Unsigned(VarType type, std::uint64_t value) {
  Variant v;
  v.type_ = type;
  v.value_ = value;
  return v;
}

Variant Variant::FromR4(float value) {
  Variant v;
  v.type_ = vtR4;
  // Stored widened to a double; ToPlainText narrows it back, so the text stays the float's
  // shortest form.
  v.value_ = static_cast<double>(value);
  return v;
}

Variant Variant::FromR8(double value) {
  Variant v;
  v.type_ = vtR8;
  v.value_ = value;
  return v;
}

Variant Variant::FromText(const QString& value) {
  Variant v;
  v.type_ = vtText;
  v.value_ = value;
  return v;
}

Variant Variant::FromBool(bool value) {
  Variant v;
  v.type_ = vtBool;
  v.value_ = value;
  return v;
}

Variant Variant::FromDecimal(const Decimal& value) {
  Variant v;
  v.type_ = vtDecimal;
  v.value_ = value;
  return v;
}

Variant Variant::FromDate(const DateTimeValue& value) {
  Variant v;
  v.type_ = vtDate;
  v.value_ = value;
  return v;
}

Variant Variant::FromCurrency(Currency value) {
  Variant v;
  v.type_ = vtCurrency;
  v.value_ = value;
  return v;
}

Variant Variant::FromGuid(const QString& value) {
  Variant v;
  v.type_ = vtGuid;
  v.value_ = value;
  return v;
}

Variant Variant::FromBytes(const QByteArray& value) {
  Variant v;
  v.type_ = vtBytes;
  v.value_ = value;
  return v;
}

bool Variant::IsSignedInteger() const { return std::holds_alternative<std::int64_t>(value_); }
bool Variant::IsUnsignedInteger() const { return std::holds_alternative<std::uint64_t>(value_); }
bool Variant::IsNumeric() const {
  return IsSignedInteger() || IsUnsignedInteger() || type_ == vtR4 || type_ == vtR8 || type_ == vtDecimal ||
         type_ == vtCurrency;
}

// Without a format argument, to_chars writes the shortest text that reads back to the same double.
// A failure gives an empty QString.
QString ShortestRealText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? QString::fromLatin1(buffer, static_cast<int>(end - buffer)) : QString();
}

// Returns a Decimal only for plain digit text, with at most a point and a leading sign, whose
// value a double cannot hold. Up to 15 significant digits stop early. Longer texts are compared
// with their double round trip: "0.1000000000000000" has 16 significant digits but round-trips to
// "0.1", which compares equal, so it gives nullopt. An exponent or any letter gives nullopt.
std::optional<Decimal> DecimalBeyondDouble(std::string_view text) {
  // Any 15 significant digits survive a double; most texts stop here, unparsed.
  constexpr int kDigitsAlwaysExact = 15;
  int significant = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (significant > 0 || c != '0') ++significant;
    } else if (c != '.' && !((c == '-' || c == '+') && i == 0)) {
      return std::nullopt;
    }
  }
  if (significant <= kDigitsAlwaysExact) return std::nullopt;
  std::optional<Decimal> exact = Decimal::Parse(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  if (!exact) return std::nullopt;
  std::optional<Decimal> rounded = Decimal::Parse(ShortestRealText(exact->ToDouble()));
  if (rounded && Decimal::Compare(*exact, *rounded) == 0) return std::nullopt;
  return exact;
}

QString Variant::ToPlainText() const {
  switch (type_) {
    case vtEmpty:
    case vtNull: return {};
    // The cast selects to_chars' float overload, so 0.1f prints as "0.1" and not as the widened
    // double's longer digits.
    case vtR4: return ShortestRealText(static_cast<float>(RealValue()));
    case vtR8: return ShortestRealText(RealValue());
    case vtText:
    case vtGuid: return TextValue();
    case vtBool: return BoolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case vtDecimal: return DecimalValue().ToPlainText();
    case vtDate: return DateValue().ToPlainText();
    case vtCurrency: {
      // Currency is a count of ten-thousandths, so scaled 12345 prints as "1.2345".
      Decimal amount = Decimal::FromInteger(CurrencyValue().scaled);
      amount.scale = 4;
      return amount.ToPlainText();
    }
    // Bytes are shown as uppercase hexadecimal, two characters per byte.
    case vtBytes: return QString::fromLatin1(BytesValue().toHex().toUpper());
    default:
      return IsSignedInteger() ? QString::number(IntegerValue()) : QString::number(UnsignedValue());
  }
}

// True is -1 here. Text must parse completely, and any other type (bytes, guid, empty, null)
// throws a mismatch toward vtR8.
double Variant::ToDouble() const {
  if (IsSignedInteger()) return static_cast<double>(IntegerValue());
  if (IsUnsignedInteger()) return static_cast<double>(UnsignedValue());
  switch (type_) {
    case vtR4:
    case vtR8: return RealValue();
    case vtDecimal: return DecimalValue().ToDouble();
    case vtCurrency: return static_cast<double>(CurrencyValue().scaled) / 10000.0;
    case vtBool: return BoolValue() ? -1.0 : 0.0;
    case vtDate: return DateValue().ToDayNumber();
    case vtText:
      if (auto parsed = ParseReal(TextValue())) return *parsed;
      break;
    default: break;
  }
  ThrowMismatch(type_, vtR8);
}

std::optional<Decimal> Variant::ToExactNumber() const {
  if (IsSignedInteger()) return Decimal::FromInteger(IntegerValue());
  // Goes through text because FromInteger takes only signed 64-bit values.
  if (IsUnsignedInteger()) return Decimal::Parse(QString::number(UnsignedValue()));
  switch (type_) {
    case vtDecimal: return DecimalValue();
    case vtCurrency: {
      Decimal amount = Decimal::FromInteger(CurrencyValue().scaled);
      amount.scale = 4;
      return amount;
    }
    case vtText: return Decimal::Parse(TextValue());
    default: return std::nullopt;
  }
}

Variant Variant::ConvertTo(VarType target) const {
  // A null or empty value is returned unchanged for any target, keeping its own tag.
  if (target == type_ || IsEmptyOrNull()) return *this;
  switch (target) {
    case vtText: return FromText(ToPlainText());
    case vtGuid: return FromGuid(ToPlainText());
    case vtR4: return FromR4(static_cast<float>(ToDouble()));
    case vtR8: return FromR8(ToDouble());
    case vtBool:
      if (type_ == vtText) {
        if (auto parsed = ParseBool(TextValue())) return FromBool(*parsed);
        ThrowMismatch(type_, target);
      }
      return FromBool(ToDouble() != 0.0);
    case vtDecimal: {
      if (IsSignedInteger()) return FromDecimal(Decimal::FromInteger(IntegerValue()));
      // Reals go through their shortest text, so the double 0.1 becomes the decimal 0.1 and not
      // its full binary expansion. Dates and bytes are rejected even when their text would parse.
      std::optional<Decimal> parsed =
          Decimal::Parse(type_ == vtR4 || type_ == vtR8 ? ShortestRealText(RealValue()) : ToPlainText());
      if (!parsed || type_ == vtDate || type_ == vtBytes) ThrowMismatch(type_, target);
      return FromDecimal(*parsed);
    }
    case vtCurrency: {
      double amount = ToDouble() * 10000.0;
      // The bound keeps llround within int64; llround rounds halves away from zero.
      if (std::fabs(amount) > 9.2e18) ThrowOverflow();
      return FromCurrency(Currency{std::llround(amount)});
    }
    case vtDate: {
      if (type_ == vtText) {
        if (auto parsed = DateTimeValue::Parse(TextValue())) return FromDate(*parsed);
        ThrowMismatch(type_, target);
      }
      // Non-text values go through the day number, so 1.5 becomes 31 December 1899 at noon.
      return FromDate(DateTimeValue::FromDayNumber(ToDouble()));
    }
    case vtBytes:
      if (type_ == vtText) return FromBytes(TextValue().toUtf8());
      ThrowMismatch(type_, target);
    default: break;
  }
  // The only targets left are integer types; any other target throws a mismatch.
  std::optional<IntegerRange> range = RangeOf(target);
  if (!range || type_ == vtBytes) ThrowMismatch(type_, target);
  long double number;
  if (type_ == vtBool) {
    number = BoolValue() ? 1 : 0;  // a column of numbers holds true as 1, as SQL writes TRUE
  } else if (IsSignedInteger()) {
    number = static_cast<long double>(IntegerValue());
  } else if (IsUnsignedInteger()) {
    number = static_cast<long double>(UnsignedValue());
  } else if (std::optional<long double> whole =
                 type_ == vtText || type_ == vtDecimal ? ParseWholeNumber(ToPlainText()) : std::nullopt) {
    number = *whole;
  } else {
    number = std::nearbyint(static_cast<long double>(ToDouble()));
  }
  // Range is checked in long double before any cast, so neither cast below can overflow, and a
  // negative value never reaches an unsigned target.
  if (number < range->low || number > range->high) ThrowOverflow();
  if (IsUnsignedType(target)) {
    // Integer payloads keep their own bits instead of the long double copy.
    std::uint64_t value = IsUnsignedInteger() ? UnsignedValue() : static_cast<std::uint64_t>(number);
    return Unsigned(target, value);
  }
  std::int64_t value = IsSignedInteger() ? IntegerValue() : static_cast<std::int64_t>(number);
  return Integer(target, value);
}

}  // namespace ado
