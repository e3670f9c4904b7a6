// The texts values become, independent of the runtime locale.
#include "MorvelValueText.h"
#include "ado/AdoRowStore.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

using morvel::ValueTextOwner;

// One double and the exact text RealNumberText must give for it at the default width.
struct RealCase {
  double value;
  const char* text;
};

TEST(RealNumberText, WritesTheShortestDigitsInTheGeneralShape) {
  // The cases trace where the layout switches. Values from 0.1 up to below 1e10 are plain (0.5,
  // 9999999999.5), while 0.05 and 12345678901 take an exponent written as a sign and three digits.
  // Whole plain values of up to nine digits end in a bare point (123456789.), but ten-digit ones
  // such as 1e9 do not. Negative zero prints as 0., and 0.12345678901234567 prints the 17 digits
  // of the double that literal actually rounds to.
  const RealCase cases[] = {
      {12.0, "12."},
      {12.5, "12.5"},
      {0.5, "0.5"},
      {0.0, "0."},
      {1234567890.0, "1234567890"},
      {12345678901.0, "1.2345678901e+010"},
      {1e10, "1.e+010"},
      {0.05, "5.e-002"},
      {M_PI, "3.141592653589793"},
      {-12.5, "-12.5"},
      {0.12345678901234567, "0.12345678901234566"},
      {9999999999.5, "9999999999.5"},
      {99999999999.5, "9.99999999995e+010"},
      {1e-300, "1.e-300"},
      {-0.0, "0."},
      {1e9, "1000000000"},
      {123456789.0, "123456789."},
      {-1.5e-5, "-1.5e-005"},
      {1e100, "1.e+100"},
      {0.25, "0.25"},
      {123456.0, "123456."},
      {1000.0, "1000."},
  };
  // Streaming the value names the failing case in the test output.
  for (const RealCase& c : cases) EXPECT_EQ(morvel::RealNumberText(c.value), c.text) << c.value;
  // Widened from a float, 0.1f carries more binary digits than 0.1; at single width the text must
  // still be just 0.1.
  EXPECT_EQ(morvel::RealNumberText(static_cast<double>(0.1f), morvel::RealWidth::Single), "0.1");
}

TEST(RealNumberText, ReadsBackToTheSameValue) {
  // These values are chosen where the choice of digits matters. 9007199254740993 lies above 2^53
  // and already rounds as a double. 5e-324 is the smallest subnormal, 1.7976931348623157e308 the
  // largest finite double, and 0.30000000000000004 needs all 17 digits.
  const double values[] = {12345678901.0, 0.12345678901234567, 0.1, 1.0 / 3, 2.0 / 3 * 1e12, 123456789.123, 9007199254740993.0,
                           5e-324, 1.7976931348623157e308, -2.5e-7, 1e21, 0.30000000000000004};
  for (double value : values) {
    QByteArray text = morvel::RealNumberText(value).toLatin1();
    // With no locale set, strtod reads a point, so this checks that the text alone decides the
    // value.
    EXPECT_EQ(std::strtod(text.constData(), nullptr), value) << text.constData();
  }
  // 16777217 is not representable as a float and rounds to 16777216; 3.4e38 lies near the largest
  // float and 1e-45 is the smallest subnormal. strtof must give each float back unchanged.
  for (float value : {0.1f, 1.0f / 3, 16777217.0f, 3.4e38f, 1e-45f}) {
    QByteArray text = morvel::RealNumberText(value, morvel::RealWidth::Single).toLatin1();
    EXPECT_EQ(std::strtof(text.constData(), nullptr), value) << text.constData();
  }
}

// An input text for Decimal::Parse and the text DecimalText must make of the parsed value.
struct DecimalCase {
  const char* input;
  const char* text;
};

TEST(DecimalText, KeepsEveryDigit) {
  // Trailing fractional zeros are dropped and a whole value ends with a point (100.00 gives 100.),
  // except the ten-digit 1234567890, as in the real layout. Negative zero loses its sign, and an
  // exponent is written out (1e3 gives 1000.). Unlike doubles, all 29 significant digits of the
  // long case survive.
  const DecimalCase cases[] = {
      {"100.00", "100."},
      {"-1234.5", "-1234.5"},
      {"1234567890.12", "1234567890.12"},
      {"0.05", "0.05"},
      {"0", "0."},
      {"-0.00", "0."},
      {"12345678901234567890.123456789", "12345678901234567890.123456789"},
      {"1234567890", "1234567890"},
      {"1e3", "1000."},
  };
  for (const DecimalCase& c : cases) {
    auto decimal = ado::Decimal::Parse(QString::fromLatin1(c.input));
    ASSERT_TRUE(decimal) << c.input;
    EXPECT_EQ(morvel::DecimalText(*decimal), c.text) << c.input;
  }
  // The mantissa is built from an integer: with scale 2, 10000 stands for 10000 / 10^2 = 100, so
  // the text is 100. as for the parsed 100.00.
  ado::Decimal mantissa = ado::Decimal::FromInteger(10000);
  mantissa.scale = 2;
  EXPECT_EQ(morvel::DecimalText(mantissa), "100.");
  // Scale 1 makes -12345 read as -1234.5, which checks that the sign survives the shift.
  ado::Decimal negative = ado::Decimal::FromInteger(-12345);
  negative.scale = 1;
  EXPECT_EQ(morvel::DecimalText(negative), "-1234.5");
}

TEST(DateText, UsesTheFormatOrTheDefault) {
  // The fields in order are year, month, day, hour, minute, second and nanosecond.
  ado::DateTimeValue date{2018, 1, 27, 13, 5, 9, 0};
  // An empty format falls back to the year-month-day hour:minute:second layout.
  EXPECT_EQ(morvel::DateText(date, ""), "2018-01-27 13:05:09");
  EXPECT_EQ(morvel::DateText(date, "%Y-%m-%d"), "2018-01-27");
  // %y gives two year digits and %j the day of the year padded to three (27 gives 027).
  EXPECT_EQ(morvel::DateText(date, "%d.%m.%y %j"), "27.01.18 027");
  // Years 10000 and 99 both lie outside what DateText accepts, so each gives the fixed invalid
  // text instead of a formatted one.
  ado::DateTimeValue outOfRange{10000, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(morvel::DateText(outOfRange, ""), "Invalid DateTime");
  ado::DateTimeValue yearZero{99, 12, 31, 0, 0, 0, 0};
  EXPECT_EQ(morvel::DateText(yearZero, ""), "Invalid DateTime");
}

// Nanoseconds for a date at 2018-01-27 13:05:09, a format, and the text expected.
struct FractionCase {
  int nanosecond;
  const char* format;
  const char* text;
};

TEST(DateText, KeepsFractionsOfASecond) {
  // The fraction follows the seconds with trailing zeros dropped (500000000 gives .5, 1000 gives
  // .000001), both after %S and inside %T. A format without seconds drops the fraction. An escaped
  // %%S is literal text, so no fraction follows it.
  const FractionCase cases[] = {
      {123456000, "", "2018-01-27 13:05:09.123456"},
      {500000000, "", "2018-01-27 13:05:09.5"},
      {1000, "", "2018-01-27 13:05:09.000001"},
      {1, "", "2018-01-27 13:05:09.000000001"},
      {123456000, "%H:%M:%S", "13:05:09.123456"},
      {123456000, "%T on %d", "13:05:09.123456 on 27"},
      {123456000, "%Y-%m-%d", "2018-01-27"},
      {123456000, "100%%S %M", "100%S 05"},
  };
  for (const FractionCase& c : cases) {
    ado::DateTimeValue date{2018, 1, 27, 13, 5, 9, c.nanosecond};
    EXPECT_EQ(morvel::DateText(date, c.format), c.text) << c.format << " " << c.nanosecond;
  }
}

// A variant and the text expected for it as a field and as a parameter. nullopt means ValueText
// gives no text; a null QString means it gives a text that is null.
struct OwnerCase {
  ado::Variant value;
  std::optional<QString> field;
  std::optional<QString> parameter;
};

TEST(ValueText, EachVariantTypeForFieldsAndParameters) {
  const QString none;
  // Empty and Null variants give a present but null text, while bytes give none. Unsigned 32-bit,
  // Boolean (T/F) and currency values have field text but no parameter text. The currency 125000
  // shows as 125000 / 10^4 = 12.5 with six decimals.
  const OwnerCase cases[] = {
      {ado::Variant(), QString(), QString()},
      {ado::Variant::Null(), QString(), QString()},
      {ado::Variant::FromI2(-5), "-5", "-5"},
      {ado::Variant::FromI4(-70000), "-70000", "-70000"},
      {ado::Variant::FromUI1(200), "200", "200"},
      {ado::Variant::FromI1(-3), "-3", "-3"},
      {ado::Variant::FromI8(9000000000123), "9000000000123", "9000000000123"},
      {ado::Variant::FromUI4(4000000000u), "4000000000", std::nullopt},
      {ado::Variant::FromR8(12.0), "12.", "12."},
      {ado::Variant::FromR4(0.1f), "0.1", "0.1"},
      {ado::Variant::FromText("abc"), "abc", "abc"},
      {ado::Variant::FromGuid("A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"), "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11",
       "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
      {ado::Variant::FromBool(true), "T", std::nullopt},
      {ado::Variant::FromBool(false), "F", std::nullopt},
      {ado::Variant::FromCurrency({125000, false}), "12.500000", std::nullopt},
      {ado::Variant::FromBytes("\x01\x02"), std::nullopt, std::nullopt},
  };
  for (const OwnerCase& c : cases) {
    // Streaming the type labels a failing case.
    EXPECT_EQ(morvel::ValueText(c.value, "", ValueTextOwner::Field), c.field) << c.value.Type();
    EXPECT_EQ(morvel::ValueText(c.value, "", ValueTextOwner::Parameter), c.parameter) << c.value.Type();
  }
}

// Raw cell bytes and the ADO type they are read as.
struct CellCase {
  const char* bytes;
  ado::DataType type;
};

// The text CellText writes into a text of its own; none where it writes none.
std::optional<QString> CellTextOf(std::string_view bytes, const ado::FieldInfo& field, const char* format) {
  // CellText leaves the target untouched when it writes no text, so its false return is what tells
  // "no text" apart from an empty text.
  QString text;
  if (!morvel::CellText(bytes, field, format, text)) return std::nullopt;
  return text;
}

// A cell read as text gives the text of the value it decodes to, whether its bytes are a
// driver's plain form (written straight) or not (decoded first). Each is written into the text
// that held the case before (longer or shorter, other characters), that text its own or shared
// with a copy that must keep its characters; a cell with no text leaves the text as it was.
TEST(CellText, MatchesTheTextOfTheDecodedValue) {
  // The cases cover text cells with non-ASCII bytes and integers out of range or with signs and
  // leading zeros. They also cover decimals in and out of their plain form, malformed and
  // out-of-range dates and times, and doubles near the plain layout's edges.
  const CellCase cases[] = {
      {"name12", ado::adVarChar},          {"", ado::adVarChar},
      {"\xc3\xa9t\xc3\xa9", ado::adVarChar},  {"\xff\xfe", ado::adVarChar},
      {"\xef\xbb\xbfname", ado::adVarChar},    {"ab\xc3", ado::adVarChar},
      {"\xf0\x9f\x98\x80 smile", ado::adVarChar},
      {"42", ado::adInteger},              {"-42", ado::adInteger},
      {"0", ado::adInteger},               {"-0", ado::adInteger},
      {"007", ado::adInteger},             {"+5", ado::adInteger},
      {"1.5", ado::adInteger},             {"99999999999", ado::adInteger},
      {"-3000000000", ado::adUnsignedInt}, {"300", ado::adUnsignedTinyInt},
      {"-5", ado::adUnsignedBigInt},       {"-0", ado::adUnsignedBigInt},
      {"18446744073709551615", ado::adUnsignedBigInt},
      {"123456789012345678901234", ado::adBigInt},
      {"12.5000", ado::adNumeric},         {"-12.5000", ado::adNumeric},
      {"12", ado::adNumeric},              {"12.", ado::adNumeric},
      {"1234567890", ado::adNumeric},      {"1234567890.000", ado::adNumeric},
      {"0.0625", ado::adNumeric},          {"-0.00", ado::adNumeric},
      {"-0.10", ado::adNumeric},           {"007.5", ado::adNumeric},
      {".5", ado::adNumeric},              {"1e3", ado::adNumeric},
      {"NaN", ado::adNumeric},             {"12345678901234567890.123450", ado::adNumeric},
      {"2018-01-27", ado::adDBDate},       {"2018-01-27 13:05:09", ado::adDBTimeStamp},
      {"2018-01-27 13:05:09.120", ado::adDBTimeStamp},
      {"2018-01-27 13:05:09.000000001", ado::adDBTimeStamp},
      {"2018-01-27 13:05:09.1234567890", ado::adDBTimeStamp},
      {"2018-02-30", ado::adDBDate},       {"2018-01-27 24:00:00", ado::adDBTimeStamp},
      {"0999-01-01", ado::adDBDate},       {"0099-01-01", ado::adDBDate},
      {"2018-1-7", ado::adDBDate},         {"2018-01-27T13:05:09", ado::adDBTimeStamp},
      {" 2018-01-27", ado::adDBDate},      {"13:05:09", ado::adDBTime},
      {"2018-01-27 13:05", ado::adDBTimeStamp},
      // Dates copied as they stand where they are the default format's text, and those that
      // are not: fractions with zeros, the year's edges, zero dates and parts, a leap day.
      {"2018-01-27 13:05:09.000000", ado::adDBTimeStamp}, {"2018-01-27 13:05:09.5", ado::adDBTimeStamp},
      {"2018-01-27 13:05:09.", ado::adDBTimeStamp}, {"2018-01-27 13:05:60", ado::adDBTimeStamp},
      {"2018-01-27 13:5:09", ado::adDBTimeStamp}, {"2018-01-27 13:05:09 ", ado::adDBTimeStamp},
      {"1000-01-01", ado::adDBDate},       {"9999-12-31 23:59:59.999999", ado::adDBTimeStamp},
      {"0000-00-00", ado::adDBDate},       {"0000-00-00 00:00:00", ado::adDBTimeStamp},
      {"2018-00-00", ado::adDBDate},       {"2018-01-00", ado::adDBDate},
      {"-2018-01-27", ado::adDBDate},      {"2016-02-29", ado::adDBDate},
      {"2018-02-29", ado::adDBDate},       {"2018-01-27", ado::adDate},
      {"2018-01-27 13:05:09", ado::adDBDate},
      // Decimals copied as they stand but for their trailing zeros: signs, leading zeros, scale 0.
      {"+12.5", ado::adNumeric},           {"0012.50", ado::adNumeric},
      {"-007", ado::adNumeric},            {"0", ado::adNumeric},
      {"-0", ado::adNumeric},              {"0.000", ado::adNumeric},
      {"-7", ado::adNumeric},              {"123456789", ado::adNumeric},
      {"-123456789012345678", ado::adNumeric}, {"12.5.0", ado::adNumeric},
      {"1-2", ado::adNumeric},             {"--1", ado::adNumeric},
      {"-", ado::adNumeric},               {"", ado::adNumeric},
      {"-.5", ado::adNumeric},             {"-0.05", ado::adNumeric},
      {"-0.05", ado::adDouble},            {"0.0500", ado::adDouble},
      {"1.25", ado::adDouble},             {"750000", ado::adDouble},
      {"1,5", ado::adDouble},              {"1e300", ado::adDouble},
      {"0.1", ado::adSingle},              {"x", ado::adDouble},
      // Plain doubles at the edges of the digits written as they stand: the plain layout's
      // range, fifteen significant digits, zeros and signs.
      {"0.1", ado::adDouble},              {"0.05", ado::adDouble},
      {"-0.5", ado::adDouble},             {"125.0", ado::adDouble},
      {"125", ado::adDouble},              {"-12.50", ado::adDouble},
      {"1234567890", ado::adDouble},       {"1234567890.5", ado::adDouble},
      {"12345678901", ado::adDouble},      {"9999999999.99999", ado::adDouble},
      {"0.123456789012345", ado::adDouble}, {"0.1234567890123456", ado::adDouble},
      {"3.14159265358979", ado::adDouble}, {"0.30000000000000004", ado::adDouble},
      {"1.50000000000000000", ado::adDouble}, {"0.0", ado::adDouble},
      {"-0.0", ado::adDouble},             {"0", ado::adDouble},
      {"00.5", ado::adDouble},             {"1.", ado::adDouble},
      {".5", ado::adDouble},               {"+1.5", ado::adDouble},
      {"1.5e3", ado::adDouble},            {"0.1", ado::adNumeric},
      {"1.0000000000000001", ado::adDouble}, {"0.12345678901234567", ado::adDouble},
      {"1", ado::adBoolean},               {"12.3400", ado::adCurrency},
  };
  // The cases run once with the target unshared and once sharing its data with a copy. The shared
  // run catches a write that changes the shared buffer instead of detaching.
  for (bool shared : {false, true}) {
    // Declared outside the case loops, so each case writes over the previous case's result, longer
    // or shorter, rather than into a fresh text.
    QString text = QString::fromUtf8("a text longer than any case's, with \xc3\xa9 in it");
    // The second format differs from the default, so a cell that could be copied straight in the
    // default layout must still be reformatted under it.
    for (const char* format : {"", "%d.%m.%Y %H:%M:%S"}) {
      for (const CellCase& c : cases) {
        ado::FieldInfo field;
        field.type = c.type;
        std::string_view bytes(c.bytes);
        // The reference result decodes the cell to a variant and formats it as a field; CellText
        // must match it whatever shortcut it takes.
        std::optional<QString> expected =
            morvel::ValueText(ado::DecodeCell(bytes, field), format, ValueTextOwner::Field);
        // The round trip through std::u16string makes a deep copy that shares no data with text,
        // so it keeps the old characters whatever CellText does.
        const QString before = QString::fromStdU16String(text.toStdU16String());
        // An implicitly shared copy of text, which must still read as before after CellText
        // writes.
        const QString copy = shared ? text : QString();
        // CellText must return true exactly when the decoded value has a text.
        EXPECT_EQ(morvel::CellText(bytes, field, format, text), expected.has_value()) << c.bytes << " as " << c.type;
        // When no text is expected, the target must keep its previous value.
        EXPECT_EQ(text, expected.value_or(before)) << c.bytes << " as " << c.type << " with " << format;
        // QString equality treats null and empty as equal, so nullness is compared on its own;
        // empty and Null variants give a null text.
        EXPECT_EQ(text.isNull(), expected.value_or(before).isNull()) << c.bytes << " as " << c.type;
        if (shared) {
          EXPECT_EQ(copy, before) << c.bytes << " as " << c.type;
        }
      }
    }
  }
}

// Doubles a driver writes as plain decimals, of every magnitude around the plain layout's range
// and with too few and too many digits, read as text give the text of the double they decode to.
TEST(CellText, PlainDoublesMatchTheTextOfTheirValue) {
  ado::FieldInfo field;
  field.type = ado::adDouble;
  // Six mantissas, exponents -3 to 11 and 0 to 17 decimals give 6 × 15 × 18 = 1620 texts. For
  // example, 3.14159265358979 × 10^-3 with 5 decimals becomes 0.00314.
  for (double mantissa : {1.0, 1.5, 3.14159265358979, 2.718281828459045, 9.99999999999999, -4.25}) {
    for (int exponent = -3; exponent <= 11; ++exponent) {
      for (int decimals = 0; decimals <= 17; ++decimals) {
        char text[64];
        // %.*f writes a plain decimal with exactly that many digits after the point. Short texts
        // therefore round the value, and long ones show binary noise.
        std::snprintf(text, sizeof text, "%.*f", decimals, mantissa * std::pow(10.0, exponent));
        std::optional<QString> expected = morvel::ValueText(ado::DecodeCell(text, field), "", ValueTextOwner::Field);
        EXPECT_EQ(CellTextOf(text, field, ""), expected) << text;
      }
    }
  }
}

// A locale whose decimal separator is a comma, made for this process; empty when unavailable.
bool UseCommaLocale(const QString& folder) {
  // This uses the system's locale when it is installed. Only LC_NUMERIC changes, which is the
  // category that sets the decimal separator.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  // Otherwise the locale is compiled into the temporary folder; output is discarded, and a
  // non-zero exit means it cannot be built.
  QString command = QStringLiteral("localedef -i de_DE -f UTF-8 '%1/de_DE.UTF-8' >/dev/null 2>&1").arg(folder);
  if (std::system(command.toLocal8Bit().constData()) != 0) return false;
  // LOCPATH must point at the folder before the retry so setlocale looks there; the value replaces
  // any existing one.
  setenv("LOCPATH", folder.toLocal8Bit().constData(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(ValueText, DoesNotFollowTheLocaleDecimalSeparator) {
  QTemporaryDir folder;
  // The test is skipped rather than failed where the locale cannot be made.
  if (!UseCommaLocale(folder.path())) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5");  // the comma locale is really in force
  // Each conversion below would give a comma if it went through locale-dependent formatting or
  // parsing.
  EXPECT_EQ(morvel::RealNumberText(1234.5), "1234.5");
  EXPECT_EQ(morvel::RealNumberText(0.05), "5.e-002");
  EXPECT_EQ(morvel::DecimalText(*ado::Decimal::Parse("-12.75")), "-12.75");
  EXPECT_EQ(morvel::CurrencyText({125000, false}), "12.500000");
  // Parsing also ignores the separator, and equal values compare equal whatever their exponent
  // form.
  EXPECT_EQ(*ado::Decimal::Parse("1.5"), *ado::Decimal::Parse("15e-1"));
  EXPECT_DOUBLE_EQ(ado::Variant::FromText("2.25").ToDouble(), 2.25);
  // Restores the C numeric locale so later tests in the process see a point again.
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
