// The statement the query builder writes, its grids tidied first, and its choice lists.
#include "QueryText.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <functional>

namespace {

// Builds the type record that a criterion column carries; a Searchable of 3 is the value for which
// OperatorChoices offers all eight operators.
TDBTypeInfo Type(const char* prefix, const char* suffix, std::int16_t searchable = 3) {
  TDBTypeInfo type;
  std::strcpy(type.LiteralPrefix, prefix);
  std::strcpy(type.LiteralSuffix, suffix);
  type.Searchable = searchable;
  return type;
}

// Values of a kText column are wrapped in single quotes, as in cus.name = 'x', and those of a
// kNumber column are written bare, as in cus.id = 1.
const TDBTypeInfo kText = Type("'", "'");
const TDBTypeInfo kNumber = Type("", "");

// Each entry of `ticked` belongs to the column at the same index. The window's place in
// model.tables is the first number of a TFieldRef, so {1, "total"} is written ord.total.
TBuilderTable Window(const TObjectName& name, const std::string& alias,
                     std::vector<std::string> columns, std::vector<bool> ticked) {
  TBuilderTable table;
  table.name = name;
  table.alias = alias;
  table.columns = std::move(columns);
  table.ticked = std::move(ticked);
  return table;
}

// customers cus (id, name) and orders ord (cust_id, total), nothing ticked.
TQueryModel Shop() {
  TQueryModel model;
  // Table index 0 is customers and index 1 is orders. Every expected statement writes fields as
  // alias.column, such as cus.id.
  model.tables.push_back(Window({"", "customers"}, "cus", {"id", "name"}, {false, false}));
  model.tables.push_back(Window({"", "orders"}, "ord", {"cust_id", "total"}, {false, false}));
  return model;
}

// Each reference pairs a window index in Shop() with a column name of that window.
const TFieldRef kCusId{0, "id"}, kCusName{0, "name"}, kOrdCust{1, "cust_id"}, kOrdTotal{1, "total"};

// Fills one column of the criteria grid. The values of one column are joined with "or" inside
// parentheses, and separate columns are joined with "and". Passing std::nullopt for the type
// leaves the values undelimited and adds to missingTypes.
void Criterion(TQueryModel& model, int column, TFieldRef field, const std::string& op,
               std::vector<std::string> values, std::optional<TDBTypeInfo> type = kText) {
  // The column index is used directly as a grid index, so it must be below the grid's column
  // count.
  TCriteriaColumn& criterion = model.criteria[std::size_t(column)];
  criterion.field = std::move(field);
  criterion.op = op;
  criterion.values = std::move(values);
  criterion.type = type;
}

struct SqlCase {
  const char* name;
  std::function<void(TQueryModel&)> arrange;
  std::vector<std::string> lines;
  // The default rules quote with a double quote and treat identifiers as mixed case. Some cases
  // also pass a third field with extra reserved words ("LIMIT, GLOB") and a fourth flag that turns
  // on backslash doubling.
  TSqlRules rules = {"\"", SQL_IC_MIXED};
};

class BuildSql : public ::testing::TestWithParam<SqlCase> {};

TEST_P(BuildSql, WritesTheStatementLines) {
  TQueryModel model = Shop();
  // Each case changes the two-window Shop() model before the statement is built.
  GetParam().arrange(model);
  const TBuiltSQL built = BuildSQL(model, GetParam().rules);
  // The last line is the Group By line, and it is "" when nothing is grouped.
  EXPECT_EQ(built.lines, GetParam().lines);
  // Every case gives each criterion a type, so no value is counted as lacking one.
  EXPECT_EQ(built.missingTypes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSql,
    ::testing::Values(
        SqlCase{"JoinTicksAndAStartsWithCriterion",
                [](TQueryModel& m) {
                  // Joins customers.id (window 0) to orders.cust_id (window 1). The join comes
                  // first in the where clause, and the criteria follow after "\n\tand".
                  m.AddRelation({}, {}, "id", "cust_id", 0, 1);
                  m.tables[0].ticked[1] = m.tables[1].ticked[1] = true;
                  // Two "Starts with" values become two like patterns with a trailing %, joined
                  // with "or".
                  Criterion(m, 0, kCusName, "Starts with", {"A", "B"});
                },
                {"select cus.name, ord.total", "from customers cus, orders ord",
                 "where cus.id = ord.cust_id\n\tand (cus.name like 'A%' or cus.name like 'B%')",
                 ""}},
        SqlCase{"NothingTicked", [](TQueryModel&) {},
                {"select ", "from customers cus, orders ord", ""}},
        SqlCase{"OnlyAggregates",
                [](TQueryModel& m) { m.aggregates[0] = {kCusId, "COUNT"}; },
                {"select COUNT(cus.id)", "from customers cus, orders ord", ""}},
        SqlCase{"AggregatesGroupTheTickedColumnsAndIgnoreTheGroupByGrid",
                [](TQueryModel& m) {
                  m.tables[0].ticked[1] = true;
                  // With an aggregate present, Group By lists the ticked columns (cus.name here),
                  // and the kOrdCust row of the group-by grid is not used.
                  m.aggregates[0] = {kOrdTotal, "SUM"};
                  m.groupBy[0] = kOrdCust;
                },
                {"select cus.name, SUM(ord.total)", "from customers cus, orders ord",
                 "Group By cus.name"}},
        SqlCase{"AggregateWithoutFunctionIsLeftOut",
                [](TQueryModel& m) { m.aggregates[0].field = kCusId; },
                {"select ", "from customers cus, orders ord", ""}},
        SqlCase{"CriterionWithoutValues",
                [](TQueryModel& m) { Criterion(m, 0, kCusName, "Equals", {}); },
                {"select ", "from customers cus, orders ord", "where ()", ""}},
        SqlCase{"BlankValueRowBetweenTwo",
                [](TQueryModel& m) { Criterion(m, 0, kCusId, "Equals", {"1", " ", "3"}, kNumber); },
                {"select ", "from customers cus, orders ord", "where (cus.id = 1 or cus.id = 3)", ""}},
        SqlCase{"BlankCriteriaColumnRemovedAndTypesMoveWithTheirColumns",
                [](TQueryModel& m) {
                  // Column 1 stays blank between two criteria. It is removed, and each remaining
                  // column keeps its own type, so 5 stays unquoted.
                  Criterion(m, 0, kCusName, "Equals", {"x"});
                  Criterion(m, 2, kOrdTotal, "Greater than", {"5"}, kNumber);
                  m.criteria[1].type = kText;  // a blank column's stale type goes with it
                },
                {"select ", "from customers cus, orders ord",
                 "where (cus.name = 'x')\n\tand (ord.total > 5)", ""}},
        SqlCase{"CriteriaStopAtAColumnWithoutField",
                [](TQueryModel& m) {
                  Criterion(m, 0, kCusName, "Equals", {"x"});
                  // Column 1 has an operator but no field. Criteria end there, so column 2 is
                  // dropped even though it is complete.
                  m.criteria[1].op = "Equals";
                  Criterion(m, 2, kOrdTotal, "Equals", {"5"}, kNumber);
                },
                {"select ", "from customers cus, orders ord", "where (cus.name = 'x')", ""}},
        SqlCase{"GroupByGridWithABlankRow",
                [](TQueryModel& m) {
                  m.tables[0].ticked[1] = true;
                  // Without aggregates the group-by grid is used, and its blank row 1 is skipped:
                  // rows 0 and 2 give "cus.name, ord.cust_id".
                  m.groupBy[0] = kCusName;
                  m.groupBy[2] = kOrdCust;
                },
                {"select cus.name", "from customers cus, orders ord",
                 "Group By cus.name, ord.cust_id"}},
        SqlCase{"DeletedJoinAndClosedWindowLeftOut",
                [](TQueryModel& m) {
                  // A relation marked deleted writes no join term.
                  m.AddRelation({}, {}, "id", "cust_id", 0, 1).deleted = true;
                  // The items window is index 2, and its only column sku starts ticked.
                  m.tables.push_back(Window({"", "items"}, "ite", {"sku"}, {true}));
                  m.AddRelation({}, {}, "id", "sku", 0, 2);
                  m.tables[0].ticked[0] = true;
                  // Closing orders removes it from the from list. The items window keeps index 2,
                  // so its join and tick are still written.
                  m.CloseTable(1);
                },
                {"select cus.id, ite.sku", "from customers cus, items ite",
                 "where cus.id = ite.sku", ""}},
        SqlCase{"ClosedWindowTakesItsCriteriaAggregatesAndGroupingAlong",
                [](TQueryModel& m) {
                  m.tables[0].ticked[1] = true;
                  // Column 2 ("note") of window 1 goes away with that window. The criterion in
                  // grid column 1 then becomes the only one written.
                  Criterion(m, 0, {1, "note"}, "Contains", {"late"});
                  Criterion(m, 1, kCusName, "Equals", {"Ada"});
                  m.aggregates[0] = {kOrdTotal, "SUM"};
                  m.aggregates[1] = {kCusId, "COUNT"};
                  m.groupBy[0] = kOrdCust;
                  // After the close, SUM(ord.total) and the group-by row on ord.cust_id are gone.
                  // COUNT(cus.id) still makes the ticked cus.name the grouping.
                  m.CloseTable(1);
                },
                {"select cus.name, COUNT(cus.id)", "from customers cus",
                 "where (cus.name = 'Ada')", "Group By cus.name"}},
        SqlCase{"EmbeddedDelimitersDoubled",
                [](TQueryModel& m) { Criterion(m, 0, kCusName, "Contains", {"O'Brien", "''"}); },
                {"select ", "from customers cus, orders ord",
                 "where (cus.name like '%O''Brien%' or cus.name like '%''''%')", ""}},
        SqlCase{"BackslashesDoubledWhereTheServerReadsEscapes",
                [](TQueryModel& m) {
                  // With the fourth rules field set, each backslash is doubled, including the
                  // trailing one before the closing quote.
                  Criterion(m, 0, kCusName, "Equals", {R"(C:\temp\new.txt)", R"(ends\)"});
                },
                {"select ", "from customers cus, orders ord",
                 R"(where (cus.name = 'C:\\temp\\new.txt' or cus.name = 'ends\\'))", ""},
                {"\"", SQL_IC_MIXED, "", true}},
        SqlCase{"BackslashesKeptWhereTheServerReadsThemPlainly",
                [](TQueryModel& m) { Criterion(m, 0, kCusName, "Starts with", {R"(C:\temp)"}); },
                {"select ", "from customers cus, orders ord",
                 R"(where (cus.name like 'C:\temp%'))", ""}},
        SqlCase{"NamesThatAreNotPlainIdentifiersQuoted",
                [](TQueryModel& m) {
                  // A name is quoted when it holds a space or a quote, starts with a digit, or
                  // (under SQL_IC_LOWER) has upper-case letters. Embedded quotes are doubled, so
                  // Unit "Price" becomes "Unit ""Price""". The plain qty is left bare.
                  m.tables.push_back(
                      Window({"public", "Order Lines"}, "Ord", {"Unit \"Price\"", "qty", "1st"},
                             {true, true, true}));
                  Criterion(m, 0, {2, "qty"}, "Equals", {"2"}, kNumber);
                },
                {"select \"Ord\".\"Unit \"\"Price\"\"\", \"Ord\".qty, \"Ord\".\"1st\"",
                 "from customers cus, orders ord, \"public\".\"Order Lines\" \"Ord\"",
                 "where (\"Ord\".qty = 2)", ""},
                {"\"", SQL_IC_LOWER}},
        SqlCase{"ReservedWordsQuotedWhateverTheirCase",
                [](TQueryModel& m) {
                  // SQL keywords such as select, Group, order, end and day are quoted in any case,
                  // and limit is quoted through the extra word list. glob_id stays bare, so a
                  // listed word only matches the whole name.
                  m.tables.push_back(Window({"", "order"}, "ord1", {"select", "Group", "limit", "glob_id"},
                                            {true, true, true, true}));
                  m.tables.push_back(Window({"", "end_dates"}, "end", {"day"}, {true}));
                  // Joins window 2's "select" column to window 3's "day" column.
                  m.AddRelation({}, {}, "select", "day", 2, 3);
                  // The aggregate makes Group By list all five ticked columns, the aggregated
                  // "Group" column among them.
                  m.aggregates[0] = {{2, "Group"}, "COUNT"};
                },
                {"select ord1.\"select\", ord1.\"Group\", ord1.\"limit\", ord1.glob_id, "
                 "\"end\".\"day\", COUNT(ord1.\"Group\")",
                 "from customers cus, orders ord, \"order\" ord1, end_dates \"end\"",
                 "where ord1.\"select\" = \"end\".\"day\"",
                 "Group By ord1.\"select\", ord1.\"Group\", ord1.\"limit\", ord1.glob_id, \"end\".\"day\""},
                {"\"", SQL_IC_MIXED, "LIMIT, GLOB"}},
        SqlCase{"LowerCaseNamesPlainOnAnUpperCaseDriver",
                [](TQueryModel& m) { m.tables[0].ticked[0] = true; },
                {"select \"cus\".\"id\"", "from \"customers\" \"cus\", \"orders\" \"ord\"", ""},
                {"\"", SQL_IC_UPPER}},
        SqlCase{"DriverWithoutQuoteCharacter",
                [](TQueryModel& m) { m.tables[0].alias = "c s"; },
                {"select ", "from customers c s, orders ord", ""}, {" ", SQL_IC_MIXED}},
        SqlCase{"DotInANameOfADriverWithoutOwners",
                [](TQueryModel& m) { m.tables[0].name = {"", "a.b"}; },
                {"select ", "from \"a.b\" cus, orders ord", ""}},
        SqlCase{"DotsInOwnerAndNameKeepThemApart",
                [](TQueryModel& m) { m.tables[0].name = {"a.b", "c.d"}; },
                {"select ", "from \"a.b\".\"c.d\" cus, orders ord", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// `condition` is what follows the column name inside the where clause's parentheses.
struct OperatorCase {
  const char* op;
  const char* condition;
};

class Operators : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(Operators, WriteTheirSqlAndPatternDelimiters) {
  TQueryModel model = Shop();
  // A single kText value "v" in criteria column 0.
  Criterion(model, 0, kCusName, GetParam().op, {"v"});
  const TBuiltSQL built = BuildSQL(model, {"\"", SQL_IC_MIXED});
  // The four lines are select, from, where, and an empty Group By.
  ASSERT_EQ(built.lines.size(), 4u);
  EXPECT_EQ(built.lines[2], std::string("where (cus.name") + GetParam().condition + ")");
}

// An operator name that does not match the listed spellings exactly, such as lower-case "equals"
// or "", is written as "=". "Between" writes only the one value given.
INSTANTIATE_TEST_SUITE_P(Cases, Operators,
                         ::testing::Values(OperatorCase{"Equals", " = 'v'"},
                                           OperatorCase{"Less than", " < 'v'"},
                                           OperatorCase{"Less than or equals", " <= 'v'"},
                                           OperatorCase{"Greater than", " > 'v'"},
                                           OperatorCase{"Greater than or equals", " >= 'v'"},
                                           OperatorCase{"Between", " between 'v'"},
                                           OperatorCase{"Starts with", " like 'v%'"},
                                           OperatorCase{"Ends with", " like '%v'"},
                                           OperatorCase{"Contains", " like '%v%'"},
                                           OperatorCase{"equals", " = 'v'"},
                                           OperatorCase{"", " = 'v'"}));

TEST(BuildSqlTypes, AColumnWithoutTypeIsWrittenWithoutDelimitersAndCounted) {
  TQueryModel model = Shop();
  // Without a type the two values are written with no quotes.
  Criterion(model, 0, kCusName, "Starts with", {"A", "B"}, std::nullopt);
  const TBuiltSQL built = BuildSQL(model, {"\"", SQL_IC_MIXED});
  EXPECT_EQ(built.lines[2], "where (cus.name like A% or cus.name like B%)");
  // Two undelimited values add up to a count of 4.
  EXPECT_EQ(built.missingTypes, 4);
}

TEST(TidyGrids, BlankColumnsAndRowsMoveToTheEnd) {
  TQueryModel model = Shop();
  model.aggregates[1] = {kCusId, "COUNT"};
  // A function with no field still counts as filled, so column 3 moves to index 1 rather than
  // being cleared.
  model.aggregates[3].function = "MAX";  // a function alone keeps its column
  model.groupBy[4] = kCusName;
  // The blank first value does not make this column blank. Column 5 moves to index 0 along with
  // its kNumber type.
  Criterion(model, 5, kOrdTotal, "Equals", {"", "7"}, kNumber);
  TidyGrids(model);
  EXPECT_EQ(model.aggregates[0].field, kCusId);
  EXPECT_EQ(model.aggregates[1].function, "MAX");
  EXPECT_TRUE(model.aggregates[2].IsBlank());
  // Tidying moves entries forward but keeps every grid at its fixed size.
  EXPECT_EQ(model.aggregates.size(), std::size_t(kCriteriaColumns));
  EXPECT_EQ(model.groupBy[0], kCusName);
  EXPECT_TRUE(model.groupBy[1].IsBlank());
  EXPECT_EQ(model.groupBy.size(), std::size_t(kGroupByRows));
  EXPECT_EQ(model.criteria[0].field, kOrdTotal);
  ASSERT_TRUE(model.criteria[0].type);
  EXPECT_STREQ(model.criteria[0].type->LiteralPrefix, "");
  EXPECT_TRUE(model.criteria[5].IsBlank());
  // The trailing blank criteria column carries no type.
  EXPECT_FALSE(model.criteria[5].type);
}

TEST(OperatorChoices, FollowTheTypesSearchableValue) {
  // The arguments follow ODBC's Searchable codes: 0 gives no operators, 1 (like only) gives the
  // pattern operators, 2 gives the comparisons, and 3 gives both.
  EXPECT_TRUE(OperatorChoices(0).empty());
  EXPECT_EQ(OperatorChoices(1), (std::vector<std::string>{"Starts with", "Ends with", "Contains"}));
  EXPECT_EQ(OperatorChoices(2),
            (std::vector<std::string>{"Equals", "Less than", "Less than or equals", "Greater than",
                                      "Greater than or equals"}));
  EXPECT_EQ(OperatorChoices(3),
            (std::vector<std::string>{"Equals", "Less than", "Less than or equals", "Greater than",
                                      "Greater than or equals", "Starts with", "Ends with",
                                      "Contains"}));
  // A value above 3, here 7, yields the same list as 3.
  EXPECT_EQ(OperatorChoices(7), OperatorChoices(3));
}

TEST(FieldChoices, OpenWindowsInOrderTickedOnlyOnRequest) {
  TQueryModel model = Shop();
  // Window 2 is closed below, so none of its columns are offered even though g is ticked.
  model.tables.push_back(Window({"", "gone"}, "gon", {"g"}, {true}));
  model.tables[2].closed = true;
  model.tables[1].ticked[0] = true;
  std::vector<std::string> all, ticked;
  // Choices come in window order and then column order. Passing true keeps only ticked columns,
  // here ord.cust_id.
  for (const TFieldRef& f : model.FieldChoices(false)) all.push_back(model.FieldText(f));
  for (const TFieldRef& f : model.FieldChoices(true)) ticked.push_back(model.FieldText(f));
  EXPECT_EQ(all, (std::vector<std::string>{"cus.id", "cus.name", "ord.cust_id", "ord.total"}));
  EXPECT_EQ(ticked, (std::vector<std::string>{"ord.cust_id"}));
}

}  // namespace
