// Aliases of new table windows, their placement, and the join lines' ends and hit test.
#include "JoinGeometry.h"
#include "QueryModel.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// name becomes the test's name, through the lambda that ends INSTANTIATE_TEST_SUITE_P.
struct AliasCase {
  const char* name;
  std::vector<TObjectName> tables;  // added in this order
  std::vector<std::string> aliases;
};

class Aliases : public ::testing::TestWithParam<AliasCase> {};

TEST_P(Aliases, EveryNewWindowGetsAnUnusedAlias) {
  std::vector<TBuilderTable> windows;
  std::vector<std::string> aliases;
  // Each alias is made against the windows added before it, so later tables see the aliases of
  // earlier ones.
  for (const TObjectName& table : GetParam().tables) {
    TBuilderTable window;
    window.name = table;
    window.alias = MakeAlias(table, windows);
    aliases.push_back(window.alias);
    windows.push_back(window);
  }
  EXPECT_EQ(aliases, GetParam().aliases);
}

// Worked cases: the owner is skipped and the first three characters are taken, so customers and
// custody both start from cus, and the second becomes cus1. With ab2 taken, a new ab becomes ab1.
// The next ab finds ab1 and ab2 taken and becomes ab3. Cus counts as taken for cus regardless of
// case. größe gives grö, three characters, not three bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Aliases,
    ::testing::Values(
        AliasCase{"OwnerIsSkipped", {{"dbo", "customers"}, {"sales", "custody"}}, {"cus", "cus1"}},
        AliasCase{"DotsInANameAreItsOwn", {{"a.b", "c.d"}}, {"c.d"}},
        AliasCase{"ShortName", {{"", "ab"}, {"", "ab"}}, {"ab", "ab1"}},
        AliasCase{"CountNamesATakenAlias", {{"", "t1"}, {"", "t"}}, {"t1", "t2"}},
        AliasCase{"RaisedPastEveryTakenAlias", {{"", "ab2"}, {"", "ab"}, {"", "ab"}}, {"ab2", "ab1", "ab3"}},
        AliasCase{"CaseDoesNotMakeAnAliasNew", {{"", "Customers"}, {"", "cusp"}}, {"Cus", "cus1"}},
        AliasCase{"CharactersNotBytes", {{"", "größe"}, {"", "grün"}}, {"grö", "grü"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window goes 20 pixels past the far edge of the last one created, at its top: 25 + 155 + 20 =
// 200, and 300 + 100 + 20 = 420 at y 60.
TEST(TableWindowPlacement, FirstAtTheCornerThenBesideTheLastCreatedOne) {
  std::vector<TBuilderTable> windows;
  EXPECT_EQ(NextTableWindowPosition(windows), QPoint(25, 25));
  windows.push_back({});
  windows.back().geometry = QRect(QPoint(25, 25), QSize(155, 132));
  EXPECT_EQ(NextTableWindowPosition(windows), QPoint(200, 25));
  windows.push_back({});
  windows.back().geometry = QRect(QPoint(300, 60), QSize(100, 80));
  windows.back().closed = true;  // a closed window still counts as the last one
  EXPECT_EQ(NextTableWindowPosition(windows), QPoint(420, 60));
}

// The start x is the left window's right() plus 3 (179 + 3 = 182), the end x the right window's
// left minus 2 (198). Each y is the window's top, plus the offset, plus the middle of the item: 15
// + 15/2 = 22 and 0 + 15/2 = 7.
TEST(JoinEnds, OnTheFacingSidesOfTheTwoWindows) {
  const QRect left(QPoint(25, 25), QSize(155, 132));
  const QRect right(QPoint(200, 40), QSize(155, 132));
  const TItemSpan second{15, 30}, first{0, 15};
  // offset 20: the list starts 20 pixels below the window's top
  EXPECT_EQ(JoinEnds(left, second, right, first, 20),
            std::make_pair(QPoint(182, 25 + 22 + 20), QPoint(198, 40 + 7 + 20)));
  // Swapping the windows swaps the two ends of the pair.
  EXPECT_EQ(JoinEnds(right, first, left, second, 20),
            std::make_pair(QPoint(198, 40 + 7 + 20), QPoint(182, 25 + 22 + 20)));
}

// A bare join with only its ends and its deleted flag set, as the hit test and repositioning cases
// need.
TRelation Join(QPoint start, QPoint end, bool deleted = false) {
  TRelation relation;
  relation.startPoint = start;
  relation.endPoint = end;
  relation.deleted = deleted;
  return relation;
}

struct HitCase {
  const char* name;
  std::vector<TRelation> joins;
  QPoint click;
  int hit;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, FindsTheJoinUnderTheClick) {
  // The result is the index of the join hit, or -1 when none is.
  EXPECT_EQ(HitTestJoin(GetParam().joins, GetParam().click.x(), GetParam().click.y()),
            GetParam().hit);
}

const TRelation kHorizontal = Join({10, 50}, {800, 50});
const TRelation kVertical = Join({100, 10}, {100, 200});
const TRelation kSloped = Join({0, 0}, {200, 100});

// The x of either end is outside the line, a vertical join is never hit even on it, and one pixel
// off a horizontal join misses 666 pixels along but hits 667 along. Deleted joins are skipped, but
// the index counts them: the case with one deleted join returns 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(
        HitCase{"OnAHorizontalJoin", {kHorizontal}, {100, 50}, 0},
        HitCase{"AtAnEndsX", {kHorizontal}, {10, 50}, -1},
        HitCase{"PastTheEnd", {kHorizontal}, {801, 50}, -1},
        HitCase{"OnePixelOffNearTheStart", {kHorizontal}, {676, 51}, -1},
        HitCase{"OnePixelOff667PixelsAlong", {kHorizontal}, {677, 51}, 0},
        HitCase{"OnePixelAbove667PixelsAlong", {kHorizontal}, {677, 49}, 0},
        HitCase{"VerticalJoinNeverHit", {kVertical}, {100, 100}, -1},
        HitCase{"VerticalJoinBesideIt", {kVertical}, {101, 100}, -1},
        HitCase{"OnASlopedJoin", {kSloped}, {100, 50}, 0},
        HitCase{"NearASlopedJoin", {kSloped}, {100, 56}, 0},
        HitCase{"FarFromASlopedJoin", {kSloped}, {100, 60}, -1},
        HitCase{"EndsInEitherOrder", {Join({200, 100}, {0, 0})}, {100, 50}, 0},
        HitCase{"DeletedJoinSkipped", {Join({10, 50}, {800, 50}, true), kHorizontal}, {100, 50}, 1},
        HitCase{"FirstHitWins", {kHorizontal, kHorizontal}, {100, 50}, 0},
        HitCase{"NoJoins", {}, {100, 50}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Window 0 at the left, joined from its item b (span 15 to 30) to item x (0 to 15) of window 1.
class Reposition : public ::testing::Test {
 protected:
  // Window 0 at the left, window 1 at the right; a join from 0.b to 1.x.
  void SetUp() override {
    joins.push_back(Join({182, 60}, {298, 70}));
    joins.back().fromTable = 0;
    joins.back().toTable = 1;
    joins.back().fromField = "b";
    joins.back().toField = "x";
  }
  std::optional<TItemSpan> Item(const std::string& field) const {
    auto found = items.find(field);
    // A field with no item gives nullopt.
    if (found == items.end()) return std::nullopt;
    return found->second;
  }
  void Move(int table, QRect window) {
    // 20 is the list's offset below the window's top, as in JoinEnds.
    RepositionJoins(joins, table, window, [this](const std::string& f) { return Item(f); }, 20);
  }

  std::vector<TRelation> joins;
  std::map<std::string, TItemSpan> items{{"b", {15, 30}}, {"x", {0, 15}}};
};

TEST_F(Reposition, TheMovedEndFollowsItsItemOnTheNearerSide) {
  // Moving window 1 to x 320 puts its end at 320 - 2 = 318, with y 100 + 7 + 20. Window 0's end is
  // left alone.
  Move(1, QRect(QPoint(320, 100), QSize(155, 132)));
  EXPECT_EQ(joins[0].startPoint, QPoint(182, 60));
  EXPECT_EQ(joins[0].endPoint, QPoint(318, 100 + 7 + 20));
  // window 0 dragged right of window 1: its end moves to its left side
  Move(0, QRect(QPoint(600, 25), QSize(155, 132)));
  EXPECT_EQ(joins[0].startPoint, QPoint(598, 25 + 22 + 20));
}

// An item below the visible list pins the end 5 pixels above the window's bottom: 25 + 132 - 5 =
// 152. One scrolled above pins it 5 above the list's top: 25 + 20 - 5 = 40.
TEST_F(Reposition, EndsScrolledOutOfTheListStayOnTheWindow) {
  items["b"] = {400, 415};
  Move(0, QRect(QPoint(25, 25), QSize(155, 132)));
  EXPECT_EQ(joins[0].startPoint.y(), 25 + 132 - 5);
  items["b"] = {-200, -185};
  Move(0, QRect(QPoint(25, 25), QSize(155, 132)));
  EXPECT_EQ(joins[0].startPoint.y(), 25 + 20 - 5);
}

// The deleted join of window 0 is moved too: 50 + 155 + 2 = 207 and 25 + 22 + 20 = 67. The join
// between windows 2 and 3 keeps (182, 60).
TEST_F(Reposition, DeletedJoinsMoveTooAndOtherWindowsJoinsStay) {
  joins[0].deleted = true;
  joins.push_back(joins[0]);
  joins[1].fromTable = 2;
  joins[1].toTable = 3;
  joins[1].deleted = false;
  Move(0, QRect(QPoint(50, 25), QSize(155, 132)));
  EXPECT_EQ(joins[0].startPoint, QPoint(207, 67));
  EXPECT_EQ(joins[1].startPoint, QPoint(182, 60));
}

}  // namespace
