// Base64 column filters and their LEFT/RIGHT chains.
#include "ColumnFilters.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// One chain step: its text, the text it works on, whether it applied, and the text afterwards.
struct ChainCase {
  const char* step;
  const char* before;
  bool applied;
  const char* after;
};

class InsertChainStepTest : public ::testing::TestWithParam<ChainCase> {};

// The text changes only when the step reports that it applied.
TEST_P(InsertChainStepTest, InsertsCountedFromTheNamedSide) {
  const ChainCase& c = GetParam();
  QString text = QString::fromUtf8(c.before);
  EXPECT_EQ(InsertChainStep(QString::fromUtf8(c.step), text), c.applied) << c.step;
  EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.step;
}

// LEFT(n,s) inserts s after the first n characters, and RIGHT(n,s) inserts it before the last n. A
// count past the length clamps, so LEFT(10,xy) appends and RIGHT(10,xy) prepends. The step name is
// matched in any case. A negative count, a missing text, missing arguments, an unknown name or an
// empty step does not apply.
INSTANTIATE_TEST_SUITE_P(
    Steps, InsertChainStepTest,
    ::testing::Values(ChainCase{"LEFT(1,xy)", "abcd", true, "axybcd"},
                      ChainCase{"LEFT(0,xy)", "abcd", true, "xyabcd"},
                      ChainCase{"LEFT(10,xy)", "abcd", true, "abcdxy"},
                      ChainCase{"RIGHT(1,xy)", "abcd", true, "abcxyd"},
                      ChainCase{"RIGHT(0,xy)", "abcd", true, "abcdxy"},
                      ChainCase{"RIGHT(10,xy)", "abcd", true, "xyabcd"},
                      ChainCase{"right(2,Q)", "abcd", true, "abQcd"},
                      ChainCase{"((LEFT,,1)),xy", "abcd", true, "axybcd"},
                      ChainCase{"LEFT(-1,xy)", "abcd", false, "abcd"},
                      ChainCase{"LEFT(1)", "abcd", false, "abcd"},
                      ChainCase{"LEFT", "abcd", false, "abcd"},
                      ChainCase{"MID(1,xy)", "abcd", false, "abcd"},
                      ChainCase{"", "abcd", false, "abcd"}));

class DeleteChainStepTest : public ::testing::TestWithParam<ChainCase> {};

// LEFT(p,n) deletes n characters that follow the first p, and RIGHT(p,n) deletes n characters that
// end p before the end, so RIGHT(1,2) on abcdef removes de.
TEST_P(DeleteChainStepTest, DeletesCountedFromTheNamedSide) {
  const ChainCase& c = GetParam();
  QString text = QString::fromUtf8(c.before);
  EXPECT_EQ(DeleteChainStep(QString::fromUtf8(c.step), text), c.applied) << c.step;
  EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.step;
}

// Deletion clips at either end: LEFT(4,10) keeps abcd, and Right(5,3) starts at the beginning and
// removes abc. A position past the end deletes nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, DeleteChainStepTest,
    ::testing::Values(ChainCase{"LEFT(1,2)", "abcdef", true, "adef"},
                      ChainCase{"LEFT(0,0)", "abcdef", true, "abcdef"},
                      ChainCase{"LEFT(4,10)", "abcdef", true, "abcd"},
                      ChainCase{"LEFT(10,2)", "abcdef", true, "abcdef"},
                      ChainCase{"RIGHT(0,2)", "abcdef", true, "abcd"},
                      ChainCase{"RIGHT(1,2)", "abcdef", true, "abcf"},
                      ChainCase{"Right(5,3)", "abcdef", true, "def"},
                      ChainCase{"RIGHT(1)", "abcdef", false, "abcdef"},
                      ChainCase{"LEFT(1,-2)", "abcdef", false, "abcdef"},
                      ChainCase{"UP(1,2)", "abcdef", false, "abcdef"}));

// The bytes encoded are UTF-8, so é is two bytes and becomes w6k=. Empty input gives empty output.
TEST(Base64Filter, EncodesTheUtf8BytesOfTheValue) {
  QString result;
  ASSERT_TRUE(Base64EncodeFilter(QStringLiteral("hello"), QString(), false, result));
  EXPECT_EQ(result, QStringLiteral("aGVsbG8="));
  ASSERT_TRUE(Base64EncodeFilter(QString::fromUtf8("é"), QString(), false, result));
  EXPECT_EQ(result, QStringLiteral("w6k="));
  ASSERT_TRUE(Base64EncodeFilter(QString(), QString(), false, result));
  EXPECT_EQ(result, QString());
}

// Spaces and line breaks are skipped while decoding, and the result ends at the first zero byte.
TEST(Base64Filter, DecodingSkipsCharactersOutsideTheAlphabetAndStopsAtAZeroByte) {
  QString result;
  ASSERT_TRUE(Base64DecodeFilter(QStringLiteral(" aGVs\r\nbG8= "), QString(), false, result));
  EXPECT_EQ(result, QStringLiteral("hello"));
  ASSERT_TRUE(Base64DecodeFilter(QStringLiteral("YWIAY2Q="), QString(), false, result));  // "ab\0cd"
  EXPECT_EQ(result, QStringLiteral("ab"));
  ASSERT_TRUE(Base64DecodeFilter(QStringLiteral("w6k="), QString(), false, result));
  EXPECT_EQ(result, QString::fromUtf8("é"));
}

TEST(Base64Filter, ChainShapesTheEncodedTextAndBracesEncodeItOnceMore) {
  QString result;
  // Steps separated by ^ run in order on the encoded text: aGVsbG8= becomes axyGVsbG8=, then gets
  // zz appended.
  ASSERT_TRUE(Base64EncodeFilter(QStringLiteral("hello"), QStringLiteral("LEFT(1,xy)^RIGHT(0,zz)"), false, result));
  EXPECT_EQ(result, QStringLiteral("axyGVsbG8=zz"));
  // With braces, the chain's result is encoded once more.
  ASSERT_TRUE(Base64EncodeFilter(QStringLiteral("hello"), QStringLiteral("LEFT(1,xy)"), true, result));
  EXPECT_EQ(result, QString::fromLatin1(QByteArray("axyGVsbG8=").toBase64()));
  // An empty chain gives the first encoding, braced or not.
  ASSERT_TRUE(Base64EncodeFilter(QStringLiteral("hello"), QString(), true, result));
  EXPECT_EQ(result, QStringLiteral("aGVsbG8="));
  // A chain of empty steps applies nothing but still closes the braces.
  ASSERT_TRUE(Base64EncodeFilter(QStringLiteral("hello"), QStringLiteral("^^"), true, result));
  EXPECT_EQ(result, QString::fromLatin1(QByteArray("aGVsbG8=").toBase64()));
}

// One step that does not apply fails the whole filter, even after earlier steps applied. The
// result keeps its previous value.
TEST(Base64Filter, AStepThatDoesNotApplyLeavesNoResult) {
  for (const char* chain : {"LEFT(1,xy)^MID(1,2)", "LEFT(-1,xy)", "RIGHT(1,)"}) {
    QString result = QStringLiteral("untouched");
    EXPECT_FALSE(Base64EncodeFilter(QStringLiteral("hello"), QString::fromUtf8(chain), true, result)) << chain;
    EXPECT_EQ(result, QStringLiteral("untouched"));
  }
  QString result = QStringLiteral("untouched");
  EXPECT_FALSE(Base64DecodeFilter(QStringLiteral("aGVsbG8="), QStringLiteral("LEFT(1)"), false, result));
  EXPECT_EQ(result, QStringLiteral("untouched"));
}

// Encoding with insertions and decoding with the matching deletions, both braced, returns each
// value unchanged, non-ASCII and markup characters included.
TEST(Base64Filter, BracedDecodingWithMatchingDeletionsRestoresTheValue) {
  const QStringList values = {QStringLiteral("O'Brien"), QString::fromUtf8("Grüße, 東京 <&%>"), QStringLiteral("x"),
                              QStringLiteral("1234567890.1234")};
  // The deletions undo the insertions in reverse order: the LEFT(0,Q) inserted last is the first
  // one removed.
  const std::pair<const char*, const char*> chains[] = {{"LEFT(1,xy)", "LEFT(1,2)"},
                                                        {"RIGHT(3,abc)^LEFT(0,Q)", "LEFT(0,1)^RIGHT(3,3)"}};
  for (const QString& value : values) {
    for (const auto& [insertion, deletion] : chains) {
      QString encoded, decoded;
      ASSERT_TRUE(Base64EncodeFilter(value, QString::fromUtf8(insertion), true, encoded));
      ASSERT_TRUE(Base64DecodeFilter(encoded, QString::fromUtf8(deletion), true, decoded));
      EXPECT_EQ(decoded, value) << insertion;
    }
  }
}

}  // namespace
