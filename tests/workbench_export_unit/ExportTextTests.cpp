// The texts of an export run that do not need a driver: delimited values, the INSERT, the
// elapsed time and the transfer log's name.
#include "TransferLog.h"
#include "XFerData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DelimitedValue, QuotedOnlyWhenItWouldBreakTheLine) {
  struct Case {
    const char* value;
    const char* separator;
    const char* written;
  };
  const Case cases[] = {
      {"  plain  ", ",", "plain"},             // trimmed
      {"a,b", ",", "\"a,b\""},
      {" a,b ", ",", "\" a,b \""},              // quoted values are written whole
      {"say \"hi\"", ",", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", ",", "\"two\r\nlines\""},
      {"line\nfeed", "|", "\"line\nfeed\""},
      {"a,b", "|", "a,b"},                     // only this run's separator counts
      {"a||b", "||", "\"a||b\""},              // a separator of several characters
      {"a|b", "||", "a|b"},
      {"a,b", "", "a,b"},                      // no separator
      {"\ttabbed\t", "\t", "\"\ttabbed\t\""},
      {"hi! there", "!", "\"hi! there\""},     // separators below the quote character
      {"a b", " ", "\"a b\""},
      {"a\xC2\xA7" "b", "\xC2\xA7", "\"a\xC2\xA7" "b\""},  // a separator of a two-byte character
      {"\xC2\xA9 1", "\xC2\xA7", "\xC2\xA9 1"},        // another character with its lead byte
      {"", ",", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string line = "x";
    AppendDelimitedValue(line, c.value, c.separator);
    EXPECT_EQ(line, std::string("x") + c.written);
  }
}

TEST(FixedWidthValue, LineBreaksAndTabsBecomeBlanks) {
  const struct {
    const char* value;
    int width;
    const char* written;
  } cases[] = {
      {"a\tb", 5, "a b  "},
      {"line1\r\nline2", 12, "line1  line2"},
      {"\n\n\n", 2, "  "},
      {"\xC3\xA9\r", 3, "\xC3\xA9  "},  // widths count characters
      {"plain", 3, "pla"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string line = "|";
    AppendFixedWidthValue(line, c.value, c.width);
    EXPECT_EQ(line, std::string("|") + c.written);
  }
}

TEST(InsertStatement, TableOwnerAndColumnsAreQuotedWithTheDriversQuote) {
  EXPECT_EQ(BuildInsertStatement("\"", "sales", "order lines", {"id", "say \"hi\""}),
            "insert into \"sales\".\"order lines\" (\"id\", \"say \"\"hi\"\"\") values(?,?)");
  EXPECT_EQ(BuildInsertStatement("`", "  ", "t", {"a"}), "insert into `t` (`a`) values(?)");
  // A driver without a quote character (a blank) gets the names as they are.
  EXPECT_EQ(BuildInsertStatement(" ", "", "t", {"a", "b", "c"}), "insert into t (a, b, c) values(?,?,?)");
}

TEST(ElapsedTime, MinutesSecondsAndMillisecondsAsPlainNumbers) {
  using std::chrono::milliseconds;
  EXPECT_EQ(ElapsedTimeText(milliseconds(75500)), "1:15.500");
  EXPECT_EQ(ElapsedTimeText(milliseconds(62050)), "1:2.50");
  EXPECT_EQ(ElapsedTimeText(milliseconds(7)), "0:0.7");
  EXPECT_EQ(ElapsedTimeText(milliseconds((2 * 60 + 3) * 60000 + 4001)), "123:4.1");
  EXPECT_EQ(ElapsedTimeText(milliseconds(24LL * 3600 * 1000 + 1000)), "0:1.0");  // a day dropped
  EXPECT_EQ(SuccessText(42, milliseconds(75500)), "Successfully exported 42 in 1:15.500 minutes.");
  EXPECT_EQ(ProgressText(100), "Records exported so far: 100");
}

TEST(TransferLogName, TheTemplatesNameWithoutItsExtension) {
  EXPECT_EQ(TransferLogName("/data/report.sxt"), "/data/report.err");
  EXPECT_EQ(TransferLogName("/data/report"), "/data/report.err");
  EXPECT_EQ(TransferLogName("/data/v1.2/report"), "/data/v1.2/report.err");
  EXPECT_EQ(TransferLogName("C:\\t\\a.b.sxt"), "C:\\t\\a.b.err");
  EXPECT_EQ(TransferLogName("report.sxt"), "report.err");
}

}  // namespace
