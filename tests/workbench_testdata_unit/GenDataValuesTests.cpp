// The value rules with fixed seeds and a fixed today: random draws, masks, unique sequences,
// numbers and dates.
#include "GenData.h"

#include "Glob.h"
#include "ScriptedHost.h"

#include <QRegularExpression>

#include <set>

#include <gtest/gtest.h>

namespace {

// An engine with `parameters` sequence states, seeded with `seed`, its pool filled.
struct Engine {
  // SeedSource and Today replace the clock and the random seed, so every draw and every "today"
  // repeats. seedRandom runs before fillRandomPool so the pool comes from the fixed seed. Each
  // sequence state starts empty, which means no starting value.
  explicit Engine(std::uint32_t seed = 7, int parameters = 1) {
    gen.SeedSource = [seed] { return seed; };
    gen.Today = [] { return QDate(2024, 2, 29); };
    gen.seedRandom();
    gen.fillRandomPool();
    gen.SequenceState.assign(std::size_t(parameters), std::string());
  }
  TGenData gen;
};

// The pattern is anchored, so the whole text must match, not just a part of it.
bool Matches(const std::string& text, const char* pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
      .match(QString::fromStdString(text))
      .hasMatch();
}

// The fraction is left out, so comparisons use whole seconds.
QDateTime DateOf(const SQL_TIMESTAMP_STRUCT& s) {
  return QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second));
}

TEST(TestDataRandom, FollowsTheLinearRuleAndRepeatsWithItsSeed) {
  TTestDataRandom random;
  random.Seed(0);  // state 1 after the dropped draw
  // Seed(0) leaves the state at 1, so the next state is 22695478. Shifted right by 16 that is 346,
  // and 346 & 0x7FFF is still 346.
  EXPECT_EQ(random.Next(), int(((1u * 22695477u + 1u) >> 16) & 0x7FFF));
  TTestDataRandom a, b;
  a.Seed(12345);
  b.Seed(12345);
  for (int i = 0; i < 1000; ++i) {
    const int value = a.Next();
    ASSERT_EQ(value, b.Next());
    ASSERT_GE(value, 0);
    // The mask keeps 15 bits, so every draw lies in 0..32767.
    ASSERT_LE(value, 32767);
  }
}

TEST(TestDataValues, PoolHoldsCodes49To122AndTheSameSeedRepeatsIt) {
  Engine one(99), two(99), other(100);
  // The pool holds 1024 characters, each code from 49 to 122, that is '1' to 'z'.
  ASSERT_EQ(one.gen.RandomPool.size(), 1024u);
  for (char c : one.gen.RandomPool) {
    ASSERT_GE(int(c), 49);
    ASSERT_LE(int(c), 122);
  }
  EXPECT_EQ(one.gen.RandomPool, two.gen.RandomPool);
  // A different seed must give a different pool.
  EXPECT_NE(one.gen.RandomPool, other.gen.RandomPool);
}

TEST(TestDataValues, ChanceHonoursItsBounds) {
  Engine e;
  int hits = 0;
  for (int i = 0; i < 10000; ++i) {
    ASSERT_FALSE(e.gen.chance(0));
    ASSERT_TRUE(e.gen.chance(100));
    ASSERT_TRUE(e.gen.chance(250));
    // chance(0) never hits, while 100 and anything above always hit. chance(30) hits on a draw of
    // 0..30 out of 0..99, about 3100 in 10000.
    hits += e.gen.chance(30);
  }
  // "at most 30" of 0..99: 31 in 100.
  EXPECT_GT(hits, 2800);
  EXPECT_LT(hits, 3400);
}

TEST(TestDataValues, RandomTextsComeFromThePoolAtFiveTo99PercentOfTheirLength) {
  Engine e;
  for (int i = 0; i < 500; ++i) {
    const std::string full = e.gen.generateRandomString(40, true);
    ASSERT_LE(full.size(), 40u);
    // Each text is a stretch of the pool, not characters chosen one by one.
    ASSERT_NE(e.gen.RandomPool.find(full), std::string::npos);
    const std::string part = e.gen.generateRandomString(100, false);
    // With false, a text is at most 99 % of the length asked for, so 100 gives 99.
    ASSERT_LE(part.size(), 99u);
    ASSERT_NE(e.gen.RandomPool.find(part), std::string::npos);
  }
  // The length is capped at 1023, one less than the pool's size.
  EXPECT_LE(e.gen.generateRandomString(5000, true).size(), 1023u);
}

TEST(TestDataValues, MasksExpandCharacterByCharacter) {
  struct Case {
    const char* mask;
    int maxLength;
    const char* pattern;
  } cases[] = {
      {"###-##-####", 20, R"(\d{3}-\d{2}-\d{4})"},
      {"(###) ###-####", 20, R"(\(\d{3}\) \d{3}-\d{4})"},
      {"\\#$", 20, "#[A-Z]"},
      {"^^^%%@@", 20, "[a-z]{3}[a-z0-9]{2}[A-Z0-9]{2}"},
      {"~~~~~~~~", 20, "[0-9A-Za-z]{8}"},
      {"x*y\\\\", 20, R"(x\*y\\)"},
      {"é$ü", 20, "é[A-Z]ü"},
      {"####", 2, R"(\d{2})"},
      {"$é#", 2, "[A-Z]é"},
  };
  // # gives a digit, $ an upper-case letter, ^ a lower-case letter, % a lower-case letter or a
  // digit, @ an upper-case letter or a digit, and ~ any letter or digit. A backslash makes the
  // next character a literal. Other characters, multibyte ones included, are copied as they are.
  // maxLength counts characters, so "$é#" with 2 gives a letter and é.
  Engine e;
  for (const Case& c : cases)
    for (int i = 0; i < 50; ++i) {
      const std::string value = e.gen.expandFormat(c.mask, c.maxLength);
      ASSERT_TRUE(Matches(value, c.pattern)) << c.mask << " gave " << value;
    }
}

TEST(TestDataValues, ATrailingStarFillsTheColumnFromThePool) {
  Engine e;
  std::set<std::size_t> lengths;
  for (int i = 0; i < 300; ++i) {
    // The arguments after "AB*" are the state index, the column length, unique, numeric key, full
    // length and the 64-bit flag.
    const std::string full = e.gen.generateFormattedString("AB*", 0, 10, false, false, true, false);
    ASSERT_EQ(full.size(), 10u) << full;
    ASSERT_EQ(full.substr(0, 2), "AB");
    const std::string part = e.gen.generateFormattedString("AB*", 0, 10, false, false, false, false);
    ASSERT_EQ(part.substr(0, 2), "AB");
    lengths.insert(part.size());
  }
  // 5 % to 99 % of 8 characters, integer division: none to seven of them.
  EXPECT_EQ(*lengths.begin(), 2u);
  EXPECT_EQ(*lengths.rbegin(), 9u);
  // A star that is not last, or on a value already as long as the column, stays.
  EXPECT_EQ(e.gen.generateFormattedString("A*B", 0, 10, false, false, true, false), "A*B");
  EXPECT_EQ(e.gen.generateFormattedString("ABC*", 0, 4, false, false, true, false), "ABC*");
}

TEST(TestDataValues, UniqueMasksCountLikeAnOdometer) {
  struct Case {
    const char* mask;
    const char* from;
    const char* next;
  } cases[] = {
      {"$$#", "AZ9", "BA0"}, {"$$#", "BA0", "BA1"}, {"$$#", "ZZ9", "AA0"},
      {"$$#", "az9", "ba0"}, {"@@", "09", "1A"},    {"@@", "1A", "1B"},
      {"@@", "1Z", "2A"},    {"@@", "ZZ", "AA"},    {"AB#*", "AB9", "AB0"},
      {"x-#", "x-4", "x-5"}, {"#\\#", "19", "29"},  {"###", "9", "0"},
      {"#", "", ""},
      // Escaped places are literals and take no place of the value of their own.
      {"\\A##", "A00", "A01"}, {"\\A##", "A09", "A10"}, {"\\A##", "A99", "A00"},
      {"$\\-#", "A-9", "B-0"}, {"\\\xC3\x84#", "\xC3\x84" "9", "\xC3\x84" "0"},
      {"#\\\xC3\x84#", "1\xC3\x84" "9", "2\xC3\x84" "0"}, {"##\\", "19", "20"},
  };
  // Places count like an odometer: "$$#" from AZ9 turns 9 into 0 and carries, Z into A and
  // carries, and A into B, giving BA0. From ZZ9 every place wraps, giving AA0, because no new
  // place is added. Literals and the star keep the characters they hold, so AB9 under "AB#*"
  // becomes AB0 with no carry.
  for (const Case& c : cases)
    EXPECT_EQ(TGenData::nextUniqueValue(c.from, c.mask), c.next) << c.mask << " from " << c.from;
}

TEST(TestDataValues, AnEscapedMaskStepsThroughEveryValueOfItsPlaces) {
  std::set<std::string> seen;
  std::string value = "A00";
  // Starting after A00, 99 steps give A01 through A99, all distinct.
  for (int i = 0; i < 99; ++i) seen.insert(value = TGenData::nextUniqueValue(value, "\\A##"));
  EXPECT_EQ(seen.size(), 99u);
  EXPECT_EQ(*seen.rbegin(), "A99");
}

TEST(TestDataValues, OnlyAMaskWithAnUnescapedCounterCanMakeUniqueValues) {
  // Whether a unique sequence can step the mask, and how many characters the mask makes (what a
  // starting value is measured against).
  struct Case {
    const char* mask;
    bool steps;
    std::size_t characters;
  } cases[] = {{"###", true, 3},  {"\\A##", true, 3}, {"x$", true, 2},         {"@*", true, 2},
               {"ABC", false, 3}, {"\\#\\$\\@", false, 3}, {"^%~", false, 3}, {"", false, 0},
               {"\\", false, 0}, {"\\\xC3\x84-#", true, 3}, {"\xC3\xA4#", true, 2}};
  for (const Case& c : cases) {
    // A mask can step only if at least one counting place is unescaped.
    EXPECT_EQ(MaskCanStep(c.mask), c.steps) << c.mask;
    // MaskCharacters counts UTF-8 characters, and an escape with its character counts as one, so
    // "\\Ä-#" gives 3. A lone trailing backslash counts as nothing.
    EXPECT_EQ(MaskCharacters(c.mask), c.characters) << c.mask;
  }
}

TEST(TestDataValues, UniqueTextsStartAfterTheirStartingValue) {
  Engine e(7, 2);
  e.gen.SequenceState = {"AZ9", ""};
  // State 0 holds AZ9, so the first value is its successor BA0, and the value after that is BA1.
  EXPECT_EQ(e.gen.generateFormattedString("$$#", 0, 10, true, false, false, false), "BA0");
  EXPECT_EQ(e.gen.generateFormattedString("$$#", 0, 10, true, false, false, false), "BA1");
  // No starting value: the successor of a random expansion of the mask.
  const std::string first = e.gen.generateFormattedString("$$##", 1, 10, true, false, false, false);
  EXPECT_TRUE(Matches(first, "[A-Z]{2}[0-9]{2}"));
  EXPECT_EQ(e.gen.generateFormattedString("$$##", 1, 10, true, false, false, false),
            TGenData::nextUniqueValue(first, "$$##"));
}

TEST(TestDataValues, NumericCharacterKeysCountFromTheSeedAndPad) {
  struct Case {
    const char* padding;
    int size;
    std::vector<std::string> values;
  } cases[] = {
      {"0", 5, {"00002", "00003", "00004"}},
      {"", 5, {"2", "3", "4"}},
      {"xy", 6, {"xyxyx2", "xyxyx3", "xyxyx4"}},
      {"0", 1, {"2", "3", "4"}},
      {"\xC3\xA9", 3, {"\xC3\xA9\xC3\xA9" "2", "\xC3\xA9\xC3\xA9" "3", "\xC3\xA9\xC3\xA9" "4"}},
      // Bytes that start no character pad nothing, and the padding ends.
      {"\xA4\xA4", 5, {"2", "3", "4"}},
  };
  for (const Case& c : cases) {
    Engine e;
    e.gen.SequenceState = {"1"};
    for (const std::string& expected : c.values)
      EXPECT_EQ(e.gen.generateFormattedString("", 0, c.size, true, true, false, true, c.padding),
                expected);
  }
}

TEST(TestDataValues, SequencesGrowByTheirIncrement) {
  Engine e;
  e.gen.SequenceState = {"4"};  // start 5, less one
  for (const char* expected : {"14", "24", "34"})
    EXPECT_EQ(e.gen.generateNumber(0, 0, 0, false, true, 10), expected);
  e.gen.SequenceState = {"2147483647"};
  // The sequence passes 2^31 - 1 without wrapping at 32 bits.
  EXPECT_EQ(e.gen.generateNumber(0, 0, 0, false, true, 1), "2147483648");
}

TEST(TestDataValues, SequencesStopAtTheLimitOfA64BitInteger) {
  // The value stays at the limit (the run stops with a message); it never wraps to negatives.
  Engine e(7, 2);
  e.gen.SequenceState = {"9223372036854775806", "-9223372036854775807"};
  // 9223372036854775806 + 1 reaches INT64_MAX, and the next step stays there rather than wrapping.
  EXPECT_EQ(e.gen.generateFormattedString("", 0, 20, true, false, false, true), "9223372036854775807");
  EXPECT_EQ(e.gen.generateFormattedString("", 0, 20, true, false, false, true), "9223372036854775807");
  // With increment -1, the state reaches INT64_MIN and holds it.
  EXPECT_EQ(e.gen.generateNumber(0, 0, 1, false, true, -1), "-9223372036854775808");
  EXPECT_EQ(e.gen.generateNumber(0, 0, 1, false, true, -1), "-9223372036854775808");
}

TEST(TestDataValues, RowCountsAreDigitsWithBlanksAroundThem) {
  struct Case {
    const char* text;
    std::optional<int> rows;
  } cases[] = {{"1000", 1000},      {" 20 ", 20},         {"\t7\n", 7},  {"0", 0},
               {"2147483647", 2147483647}, {"1,000,000", {}}, {"1e3", {}}, {"-5", {}},
               {"+5", {}},          {"", {}},             {"  ", {}},    {"1 2", {}},
               {"2147483648", {}},  {"0x10", {}}};
  // Blanks around the digits are allowed. Signs, separators, exponents, hex, inner blanks, an
  // empty text and anything above 2147483647 give no count.
  for (const Case& c : cases) EXPECT_EQ(ParseRowCount(c.text), c.rows) << c.text;
}

TEST(TestDataValues, RandomNumbersStayBelowTheUpperBound) {
  struct Case {
    int from, to;
    std::set<std::string> seen;
  } cases[] = {
      {1, 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {10, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {7, 7, {"7"}},
      {-3, -1, {"-3", "-2"}},
  };
  Engine e;
  for (const Case& c : cases) {
    std::set<std::string> seen;
    // The upper bound is never drawn. Reversed bounds are swapped, so 10..1 gives 1 to 9, and
    // equal bounds give that one value.
    for (int i = 0; i < 500; ++i) seen.insert(e.gen.generateNumber(c.from, c.to, 0, false, false, 1));
    EXPECT_EQ(seen, c.seen) << c.from << ".." << c.to;
  }
}

TEST(TestDataValues, DecimalsUseAPointWhateverTheLocale) {
  Engine e;
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // If de_DE.UTF-8 is not installed, setlocale fails and the loop runs under the current locale
  // instead.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (int i = 0; i < 500; ++i) {
    const std::string value = e.gen.generateNumber(1000, 2000, 0, true, false, 1);
    ASSERT_TRUE(Matches(value, R"(1\d{3}(\.\d{1,11})?)")) << value;
  }
  // The saved locale is restored so that later tests see it again.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TestDataValues, RandomDatesWithoutARangeSpanFiftyYearsBackAndTwoAhead) {
  Engine e;
  const QDate today(2024, 2, 29);
  QDate lowest = today, highest = today.addDays(-20000);
  for (int i = 0; i < 3000; ++i) {
    SQL_TIMESTAMP_STRUCT s{};
    // With no range, dates fall from 18250 days, 50 × 365, before today to 729 days after it. The
    // time is left at zero because withTime is false.
    e.gen.generateRandomDate(s, QDateTime(), QDateTime(), false);
    const QDate d(s.year, s.month, s.day);
    ASSERT_TRUE(d.isValid());
    ASSERT_EQ(s.hour + s.minute + s.second + s.fraction, 0u);
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  EXPECT_GE(lowest, today.addDays(-18250));
  EXPECT_LE(highest, today.addDays(729));
  // These two bounds check that the draws actually reach near both ends of the span.
  EXPECT_LT(lowest, today.addDays(-18000));
  EXPECT_GT(highest, today.addDays(500));
}

TEST(TestDataValues, RandomDatesStayInTheirRangeWithTimesOfDay) {
  Engine e;
  const QDateTime from(QDate(2000, 1, 1), QTime(0, 0)), to(QDate(2000, 1, 11), QTime(0, 0));
  std::set<int> hours;
  for (int i = 0; i < 500; ++i) {
    SQL_TIMESTAMP_STRUCT s{};
    // The span counts forward from the first argument, 2000-01-11, by the size of the gap, ten
    // days, so dates run from the 11th to the 20th.
    e.gen.generateRandomDate(s, to, from, true);  // a negative span counts by its size
    const QDateTime d = DateOf(s);
    ASSERT_GE(d.date(), QDate(2000, 1, 11));
    ASSERT_LT(d.date(), QDate(2000, 1, 21));
    hours.insert(s.hour);
  }
  // With times of day, more than 20 distinct hours must appear.
  EXPECT_GT(hours.size(), 20u);
  SQL_TIMESTAMP_STRUCT same{};
  // Equal bounds return exactly that moment.
  e.gen.generateRandomDate(same, from, from, false);
  EXPECT_EQ(DateOf(same), from);
}

TEST(TestDataValues, DateKeysStepByDayOrByAFractionOfIt) {
  struct Case {
    bool withTime;
    int perDay;
    std::vector<QDateTime> values;
  } cases[] = {
      {false, 50, {QDateTime(QDate(1999, 3, 7), QTime(0, 0)), QDateTime(QDate(1999, 3, 8), QTime(0, 0)),
                   QDateTime(QDate(1999, 3, 9), QTime(0, 0))}},
      {true, 4, {QDateTime(QDate(1999, 3, 7), QTime(0, 0)), QDateTime(QDate(1999, 3, 7), QTime(6, 0)),
                 QDateTime(QDate(1999, 3, 7), QTime(12, 0)), QDateTime(QDate(1999, 3, 7), QTime(18, 0)),
                 QDateTime(QDate(1999, 3, 8), QTime(0, 0)), QDateTime(QDate(1999, 3, 8), QTime(6, 0))}},
      {true, 50, {QDateTime(QDate(1999, 3, 7), QTime(0, 0)), QDateTime(QDate(1999, 3, 7), QTime(0, 28, 48)),
                  QDateTime(QDate(1999, 3, 7), QTime(0, 57, 36))}},
      {true, 0, {QDateTime(QDate(1999, 3, 7), QTime(0, 0)), QDateTime(QDate(1999, 3, 8), QTime(0, 0))}},
  };
  for (const Case& c : cases) {
    Engine e;
    // The first key returned is the state itself, unlike number sequences, whose state holds the
    // last value.
    e.gen.SequenceState = {DateTimeToCommaText(QDateTime(QDate(1999, 3, 7), QTime(0, 0)))};
    for (const QDateTime& expected : c.values) {
      SQL_TIMESTAMP_STRUCT s{};
      // Without time, each key is one day later whatever perDay is. With time, a key advances by a
      // day divided by perDay: 4 gives 6 hours, and 50 gives 1728 s, that is 0:28:48. A perDay of
      // 0 steps a whole day.
      e.gen.generateKeyDate(s, 0, c.perDay, c.withTime);
      EXPECT_EQ(DateOf(s), expected) << c.withTime << " " << c.perDay;
    }
  }
}

TEST(TestDataValues, AnEmptyDateKeyStartsIn1990WithOneBoxARun) {
  ScriptedHost host;
  Engine e;
  for (int i = 0; i < 3; ++i) {
    SQL_TIMESTAMP_STRUCT s{};
    // The state is emptied before each call, yet only one box appears over all three calls.
    e.gen.SequenceState = {""};
    e.gen.generateKeyDate(s, 0, 1, false);
    EXPECT_EQ(DateOf(s), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
  }
  EXPECT_EQ(host.BoxTexts(),
            std::vector<std::string>{"Initial date value is NULL, will set to January 1, 1990"});
}

}  // namespace
