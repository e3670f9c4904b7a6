#pragma once
// The value carried by fields and parameters: an ADO-like variant with exact decimals and dates
// kept as calendar fields (so no value passes through a lossy double on its way to text).
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace ado {

enum VarType : unsigned short {
  vtEmpty = 0,
  vtNull = 1,
  vtI2 = 2,
  vtI4 = 3,
  vtR4 = 4,
  vtR8 = 5,
  vtCurrency = 6,
  vtDate = 7,
  vtText = 8,
  vtBool = 11,
  vtDecimal = 14,
  vtI1 = 16,
  vtUI1 = 17,
  vtUI2 = 18,
  vtUI4 = 19,
  vtI8 = 20,
  vtUI8 = 21,
  vtInt = 22,
  vtUInt = 23,
  vtGuid = 72,
  vtBytes = 0x2011,  // an array of unsigned bytes
};

// An exact decimal number: sign, digits without leading zeros ("0" for zero) and the count of
// digits after the point.
struct Decimal {
  bool negative = false;
  QByteArray digits = "0";
  int scale = 0;

  // Accepts an optional sign, digits, an optional "." and digits, and an optional exponent.
  static std::optional<Decimal> Parse(const QString& text);
  static Decimal FromInteger(std::int64_t value);
  // Plain text with every digit of the scale ("-1234.50").
  QString ToPlainText() const;
  double ToDouble() const;
  bool IsZero() const { return digits == "0"; }
  // Orders two numbers by value, digit by digit (1.50 equals 1.5).
  static int Compare(const Decimal& left, const Decimal& right);
  bool operator==(const Decimal&) const = default;
};

// Calendar fields of a date and time value.
struct DateTimeValue {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int nanosecond = 0;

  // The date counts as splittable into calendar fields within years 100 to 9999.
  bool IsCalendarDate() const;
  // Day number since 30 December 1899 with the time as the fraction.
  double ToDayNumber() const;
  // Throws ComError (out of range) for a day number outside years 100 to 9999 or not finite.
  static DateTimeValue FromDayNumber(double days);
  static DateTimeValue FromQDateTime(const QDateTime& value);
  QDateTime ToQDateTime() const;
  // "yyyy-mm-dd hh:mm:ss" with a fraction when there is one.
  QString ToPlainText() const;
  // Room for any date and time text: seven numbers of at most 11 characters and their separators.
  static constexpr std::size_t kTextRoom = 96;
  // ToPlainText's characters at `at`, which has kTextRoom; returns where they end. A large read
  // writes them into a text it reuses.
  char* WritePlainText(char* at) const;
  // "hh:mm:ss" with a fraction when there is one: the time of day alone.
  QString ToTimeText() const;
  // yyyy-mm-dd: the date alone.
  QString ToDateText() const;
  static std::optional<DateTimeValue> Parse(const QString& text);
  bool operator==(const DateTimeValue&) const = default;
  auto operator<=>(const DateTimeValue&) const = default;
};

// A fixed-point money amount in units of 1/10000; `isNull` marks an amount read from a null.
struct Currency {
  std::int64_t scaled = 0;
  bool isNull = false;
  bool operator==(const Currency&) const = default;
};

class Variant {
 public:
  Variant() = default;
  static Variant Null();
  static Variant FromI1(std::int8_t value) { return Integer(vtI1, value); }
  static Variant FromI2(std::int16_t value) { return Integer(vtI2, value); }
  static Variant FromI4(std::int32_t value) { return Integer(vtI4, value); }
  static Variant FromI8(std::int64_t value) { return Integer(vtI8, value); }
  static Variant FromInt(int value) { return Integer(vtInt, value); }
  static Variant FromUI1(std::uint8_t value) { return Unsigned(vtUI1, value); }
  static Variant FromUI2(std::uint16_t value) { return Unsigned(vtUI2, value); }
  static Variant FromUI4(std::uint32_t value) { return Unsigned(vtUI4, value); }
  static Variant FromUI8(std::uint64_t value) { return Unsigned(vtUI8, value); }
  static Variant FromR4(float value);
  static Variant FromR8(double value);
  static Variant FromText(const QString& value);
  static Variant FromBool(bool value);
  static Variant FromDecimal(const Decimal& value);
  static Variant FromDate(const DateTimeValue& value);
  static Variant FromCurrency(Currency value);
  static Variant FromGuid(const QString& value);
  static Variant FromBytes(const QByteArray& value);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == vtEmpty; }
  bool IsNull() const { return type_ == vtNull; }
  bool IsEmptyOrNull() const { return type_ == vtEmpty || type_ == vtNull; }
  bool IsSignedInteger() const;
  bool IsUnsignedInteger() const;
  bool IsNumeric() const;

  // Raw accessors; each expects the matching type.
  std::int64_t IntegerValue() const { return std::get<std::int64_t>(value_); }
  std::uint64_t UnsignedValue() const { return std::get<std::uint64_t>(value_); }
  double RealValue() const { return std::get<double>(value_); }
  const QString& TextValue() const { return std::get<QString>(value_); }
  bool BoolValue() const { return std::get<bool>(value_); }
  const Decimal& DecimalValue() const { return std::get<Decimal>(value_); }
  const DateTimeValue& DateValue() const { return std::get<DateTimeValue>(value_); }
  Currency CurrencyValue() const { return std::get<Currency>(value_); }
  const QByteArray& BytesValue() const { return std::get<QByteArray>(value_); }

  // Locale-free text of the value: what is bound to a text parameter, persisted and compared.
  QString ToPlainText() const;
  // The value coerced to another type; throws ComError (type mismatch, out of range).
  Variant ConvertTo(VarType target) const;
  // The number a numeric, boolean, date or numeric-text value stands for; throws on others.
  double ToDouble() const;
  // The exact number of an integer, decimal, currency or decimal-text value; none for others.
  std::optional<Decimal> ToExactNumber() const;

  bool operator==(const Variant& other) const { return type_ == other.type_ && value_ == other.value_; }

 private:
  static Variant Integer(VarType type, std::int64_t value);
  static Variant Unsigned(VarType type, std::uint64_t value);

  VarType type_ = vtEmpty;
  std::variant<std::monostate, std::int64_t, std::uint64_t, double, QString, bool, Decimal, DateTimeValue,
               Currency, QByteArray>
      value_;
};

// Text of a double with the shortest digits that read back to the same value, locale-free.
QString ShortestRealText(double value);
// The exact number of a plain decimal text ("12345678901234567", "-0.25", no exponent) that a
// double would round; none for any other text and for numbers a double holds exactly.
std::optional<Decimal> DecimalBeyondDouble(std::string_view text);

}  // namespace ado
