// The diagnostics line and its pages, which no real driver can be made to produce in every form.
#include "Todbc.h"

#include <gtest/gtest.h>

namespace {

// The native code is printed as unsigned 32-bit hexadecimal, in capitals and without leading
// zeros. So 255 becomes FF, -1 becomes FFFFFFFF and INT32_MIN becomes 80000000, never a signed
// number.
TEST(DiagnosticsFormat, NativeCodeIsShownAs32BitHex) {
  struct Case {
    std::int32_t native;
    const char* expected;
  };
  const Case cases[] = {
      {0, "SQL Error State:42S02, Native Error Code: 0, ODBC Error: no table"},
      {255, "SQL Error State:42S02, Native Error Code: FF, ODBC Error: no table"},
      {-1, "SQL Error State:42S02, Native Error Code: FFFFFFFF, ODBC Error: no table"},
      {INT32_MIN, "SQL Error State:42S02, Native Error Code: 80000000, ODBC Error: no table"},
  };
  for (const Case& c : cases) {
    // Only the native code differs between cases, so any difference in the line comes from how
    // that code is formatted.
    TDBError error{"42S02", "no table", c.native, true};
    EXPECT_EQ(TDereviDB::ErrorLine(error), c.expected);
  }
}

TEST(DiagnosticsFormat, PagesHoldWholeLinesUpTo2047Characters) {
  std::vector<std::string> lines(5, std::string(500, 'x'));
  // 4 lines and 3 line feeds make 2003 characters; a fifth would pass 2047.
  auto pages = TDereviDB::SplitIntoPages(lines);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 2003u);
  // The fifth line gets a page of its own, because adding it would make 2003 + 1 + 500 = 2504
  // characters.
  EXPECT_EQ(pages[1], lines[4]);

  std::vector<std::string> exact{std::string(1023, 'a'), std::string(1023, 'b')};
  EXPECT_EQ(TDereviDB::SplitIntoPages(exact).size(), 1u);  // 1023 + 1 + 1023 = 2047
  // One more character makes 1023 + 1 + 1024 = 2048, just past the limit, so the second line moves
  // to a new page.
  exact[1] += "b";
  EXPECT_EQ(TDereviDB::SplitIntoPages(exact).size(), 2u);

  std::vector<std::string> oversized{std::string(3000, 'l'), "short"};
  pages = TDereviDB::SplitIntoPages(oversized);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 3000u);  // a line is never split

  // An empty list still yields one page, holding an empty string.
  EXPECT_EQ(TDereviDB::SplitIntoPages({}), (std::vector<std::string>{""}));
}

}  // namespace

TEST(ConnectionStateTest, OnlyConnectionClassStatesMarkTheConnectionLost) {
  struct Case {
    const char* state;
    bool lost;
  };
  const Case cases[] = {
      {"08S01", true},  {"08003", true},  {"08001", true},  {"08006", true},
      {"57P01", true},  {"57P02", true},  {"57P03", true},  {"57014", false},
      {"S1010", false}, {"42P01", false}, {"HY000", false}, {"0000", false},
      {"", false},      {"80S01", false},
  };
  // In these cases only states beginning with 08 or 57P count as lost; 57014 and the reversed
  // 80S01 do not. The state is streamed into the failure so the message names it.
  for (const Case& c : cases) EXPECT_EQ(TDereviDB::IsConnectionState(c.state), c.lost) << c.state;
}
