// Conversions of the layer's variant and the exact decimal and date values it carries.
#include "MorvelDatabase.h"
#include "QStringPrinter.h"
#include "ado/AdoVariant.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using ado::Variant;

TEST(Variant, ConvertsBetweenTypesKeepingAllDigits) {
  // The number exceeds 2^53, so a conversion through double would change its last digits.
  EXPECT_EQ(Variant::FromText("9000000000000000123").ConvertTo(ado::vtI8).IntegerValue(), 9000000000000000123LL);
  // Surrounding spaces are accepted when text becomes an integer.
  EXPECT_EQ(Variant::FromText(" 42 ").ConvertTo(ado::vtI4).IntegerValue(), 42);
  EXPECT_EQ(Variant::FromR8(2.5).ConvertTo(ado::vtI4).IntegerValue(), 2);  // to the even neighbour
  EXPECT_EQ(Variant::FromI4(7).ConvertTo(ado::vtText).TextValue(), "7");
  // Converting text to a decimal keeps its trailing zero, which DecimalText would drop.
  EXPECT_EQ(Variant::FromText("12.50").ConvertTo(ado::vtDecimal).DecimalValue().ToPlainText(), "12.50");
  // A double becomes the decimal of its shortest digits, not the long expansion of its binary
  // value.
  EXPECT_EQ(Variant::FromR8(0.1).ConvertTo(ado::vtDecimal).DecimalValue().ToPlainText(), "0.1");
  EXPECT_TRUE(Variant::FromText("true").ConvertTo(ado::vtBool).BoolValue());
  // The .25 fraction lands in the nanosecond field as 250000000.
  EXPECT_EQ(Variant::FromText("2018-01-27 13:05:09.25").ConvertTo(ado::vtDate).DateValue(),
            (ado::DateTimeValue{2018, 1, 27, 13, 5, 9, 250000000}));
  // Null converts to Null rather than failing.
  EXPECT_TRUE(Variant::Null().ConvertTo(ado::vtI4).IsNull());
}

// Each refusal is a ComError: overflow, a negative value for an unsigned type, unparseable text,
// an impossible date, and bytes to a double.
TEST(Variant, RefusesValuesTheTargetCannotHold) {
  EXPECT_THROW(Variant::FromI4(70000).ConvertTo(ado::vtI2), ado::ComError);
  EXPECT_THROW(Variant::FromI4(-1).ConvertTo(ado::vtUI4), ado::ComError);
  EXPECT_THROW(Variant::FromText("abc").ConvertTo(ado::vtI4), ado::ComError);
  EXPECT_THROW(Variant::FromText("maybe").ConvertTo(ado::vtBool), ado::ComError);
  EXPECT_THROW(Variant::FromText("2018-02-30").ConvertTo(ado::vtDate), ado::ComError);
  EXPECT_THROW(Variant::FromBytes("x").ConvertTo(ado::vtR8), ado::ComError);
}

// Numbers in text and exact decimals reach 64-bit integers digit for digit, at either edge of
// either sign, or not at all.
TEST(Variant, WholeNumbersAtTheEdgesOf64BitsConvertExactlyOrNotAtAll) {
  // A text or decimal, the integer type to convert it to, and the plain text of the result.
  // 9223372036854775809, just above the signed maximum, still fits the unsigned type, while
  // 18446744073709551616 and -1 do not. A zero fraction (.000, .00) is accepted.
  struct Case {
    Variant value;
    ado::VarType target;
    const char* expected;  // nullptr: out of range
  } cases[] = {
      {Variant::FromText("18446744073709551615"), ado::vtUI8, "18446744073709551615"},
      {Variant::FromText("18446744073709551614"), ado::vtUI8, "18446744073709551614"},
      {Variant::FromText("9223372036854775809"), ado::vtUI8, "9223372036854775809"},
      {Variant::FromText("18446744073709551616"), ado::vtUI8, nullptr},
      {Variant::FromText("-1"), ado::vtUI8, nullptr},
      {Variant::FromText("9223372036854775807"), ado::vtI8, "9223372036854775807"},
      {Variant::FromText("-9223372036854775808"), ado::vtI8, "-9223372036854775808"},
      {Variant::FromText("9223372036854775808"), ado::vtI8, nullptr},
      {Variant::FromText("-9223372036854775809"), ado::vtI8, nullptr},
      {Variant::FromText("18446744073709551615.000"), ado::vtUI8, "18446744073709551615"},
      {Variant::FromDecimal(*ado::Decimal::Parse("18446744073709551615")), ado::vtUI8, "18446744073709551615"},
      {Variant::FromDecimal(*ado::Decimal::Parse("9223372036854775807.00")), ado::vtI8, "9223372036854775807"},
      {Variant::FromDecimal(*ado::Decimal::Parse("-9223372036854775809")), ado::vtI8, nullptr},
      {Variant::FromText("4294967296"), ado::vtUI4, nullptr},
  };
  for (const Case& c : cases) {
    // Labels every failure with the source text and the number of the target type.
    SCOPED_TRACE(c.value.ToPlainText().toStdString() + " to " + std::to_string(c.target));
    if (c.expected) {
      EXPECT_EQ(c.value.ConvertTo(c.target).ToPlainText(), QString(c.expected));
    } else {
      EXPECT_THROW(c.value.ConvertTo(c.target), ado::ComError);
    }
  }
}

TEST(DateTimeValue, DayNumbersRoundTrip) {
  ado::DateTimeValue date{2018, 1, 27, 13, 5, 9, 0};
  // The integer part counts days and the fraction is the time of day: 13:05:09 is 47109 / 86400 ≈
  // 0.5452430556.
  EXPECT_NEAR(date.ToDayNumber(), 43127.5452430556, 1e-9);
  EXPECT_EQ(ado::DateTimeValue::FromDayNumber(date.ToDayNumber()), date);
  // Below zero the fraction still adds time to the day: -1.25 is day -1 at 06:00, a quarter day
  // after that day's start.
  ado::DateTimeValue before{1899, 12, 29, 6, 0, 0, 0};
  EXPECT_DOUBLE_EQ(before.ToDayNumber(), -1.25);
  EXPECT_EQ(ado::DateTimeValue::FromDayNumber(-1.25), before);
}

TEST(DateTimeValue, DayNumbersOutsideTheDatesAreConversionErrors) {
  // Huge values, NaN, infinity, and the day numbers just past 9999-12-31 and just before
  // 0100-01-01 are refused both directly and through a variant conversion.
  for (double days : {1e300, -1e300, 2958466.0, -657435.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(ado::DateTimeValue::FromDayNumber(days), ado::ComError) << days;
    EXPECT_THROW(Variant::FromR8(days).ConvertTo(ado::vtDate), ado::ComError) << days;
  }
  // The accepted bounds: noon of 9999-12-31, and the start of 0100-01-01, one day above the
  // refused -657435.
  EXPECT_EQ(ado::DateTimeValue::FromDayNumber(2958465.5), (ado::DateTimeValue{9999, 12, 31, 12, 0, 0, 0}));
  EXPECT_EQ(ado::DateTimeValue::FromDayNumber(-657434.0), (ado::DateTimeValue{100, 1, 1, 0, 0, 0, 0}));
}

struct DateTimeTextCase {
  ado::DateTimeValue value;
  const char* date;
  const char* time;
};

// Every field padded to its width, a wider one kept whole, the fraction without trailing zeros.
TEST(DateTimeValue, TextFormsPadEveryField) {
  // Years pad to four characters (100 gives 0100, -5 gives -005 with the sign counted), while
  // 12345 stays whole. Nanoseconds lose trailing zeros (120000000 gives .12, 10 gives .00000001).
  const DateTimeTextCase cases[] = {
      {{100, 1, 1, 0, 0, 0, 0}, "0100-01-01", "00:00:00"},
      {{2018, 1, 27, 13, 5, 9, 0}, "2018-01-27", "13:05:09"},
      {{9999, 12, 31, 23, 59, 59, 999999999}, "9999-12-31", "23:59:59.999999999"},
      {{2018, 10, 7, 9, 0, 0, 120000000}, "2018-10-07", "09:00:00.12"},
      {{2018, 10, 7, 9, 0, 0, 10}, "2018-10-07", "09:00:00.00000001"},
      {{12345, 1, 2, 3, 4, 5, 0}, "12345-01-02", "03:04:05"},
      {{-5, 1, 1, 0, 0, 0, 0}, "-005-01-01", "00:00:00"},
  };
  for (const DateTimeTextCase& c : cases) {
    EXPECT_EQ(c.value.ToDateText(), c.date);
    EXPECT_EQ(c.value.ToTimeText(), c.time) << c.date;
    EXPECT_EQ(c.value.ToPlainText(), QString::fromLatin1(c.date) + u' ' + QString::fromLatin1(c.time));
  }
}

TEST(Decimal, ParsesOnlyNumbers) {
  // Empty text, a bare point, two points, letters, an exponent with no digits and a doubled sign
  // are all rejected.
  for (const char* bad : {"", ".", "1.2.3", "abc", "1e", "--1"}) EXPECT_FALSE(ado::Decimal::Parse(QString::fromLatin1(bad))) << bad;
  auto parsed = ado::Decimal::Parse("-000123.4500");
  ASSERT_TRUE(parsed);
  // Leading zeros are dropped but trailing ones kept, since the scale is part of the value.
  EXPECT_EQ(parsed->ToPlainText(), "-123.4500");
  EXPECT_DOUBLE_EQ(parsed->ToDouble(), -123.45);
}

TEST(Objects, CannotBeCopiedSoNoCopyClosesTheOriginalsConnection) {
  // Checked at compile time: none of the four database classes can be copied or copy-assigned.
  static_assert(!std::is_copy_constructible_v<CMorvelDatabase> && !std::is_copy_assignable_v<CMorvelDatabase>);
  static_assert(!std::is_copy_constructible_v<CMorvelRecordset> && !std::is_copy_assignable_v<CMorvelRecordset>);
  static_assert(!std::is_copy_constructible_v<CMorvelCommand> && !std::is_copy_assignable_v<CMorvelCommand>);
  static_assert(!std::is_copy_constructible_v<CMorvelParameter> && !std::is_copy_assignable_v<CMorvelParameter>);
  CMorvelDatabase database;
  // A default-constructed database has no open connection.
  EXPECT_FALSE(database.IsOpen());
}

}  // namespace
