// The catalog report as pages of drawing operations: placement of text in rectangles, lists that
// continue on the next page at the report's limits, headers that would reach the footer, where
// sections start and end, and what tables, views, procedures and data types print.
#include "CatalogReport.h"
#include "Glob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Vertical step between successive rows of a names-only list and between the summary page's lines;
// the expected positions below are built from it (1600, then 1600 + 200).
constexpr int kRowGap = 200;

// One piece of text on a page and where it starts (rectangle texts: the rectangle's top-left).
struct PlacedText {
  int x = 0, y = 0;
  std::string text;
};

// Collects the text of both text-op kinds in page order and skips every other op, so a rectangle
// text is found at its rectangle's top-left rather than where its glyphs land.
std::vector<PlacedText> TextsOf(const TReportPage& page) {
  std::vector<PlacedText> texts;
  for (const TReportOp& op : page) {
    if (const auto* at = std::get_if<TReportTextAt>(&op)) texts.push_back({at->at.x, at->at.y, at->text});
    if (const auto* box = std::get_if<TReportTextInRect>(&op))
      texts.push_back({box->rect.left, box->rect.top, box->text});
  }
  return texts;
}

// The first text on the page that starts with `prefix`, or none.
std::optional<PlacedText> Find(const TReportPage& page, const std::string& prefix) {
  for (const PlacedText& text : TextsOf(page))
    if (text.text.rfind(prefix, 0) == 0) return text;
  return std::nullopt;
}

// The text that must be on the page (a failure, and no text, when it is not).
PlacedText TextOn(const TReportPage& page, const std::string& prefix) {
  // ADD_FAILURE is non-fatal, so the test goes on; the -1 coordinates then make each following
  // position check fail as well rather than crash.
  if (std::optional<PlacedText> text = Find(page, prefix)) return *text;
  ADD_FAILURE() << "no text \"" << prefix << "\" on the page";
  return {-1, -1, {}};
}

// Index of the first page holding a text that starts with `prefix`; -1 when none does.
int PageOf(const std::vector<TReportPage>& pages, const std::string& prefix) {
  for (std::size_t page = 0; page < pages.size(); ++page)
    if (Find(pages[page], prefix)) return int(page);
  return -1;
}

// Counts matching texts over every page, so a repeated header or a section printed twice shows up
// as a count above one.
int CountOf(const std::vector<TReportPage>& pages, const std::string& prefix) {
  int count = 0;
  for (const TReportPage& page : pages)
    for (const PlacedText& text : TextsOf(page)) count += text.text.rfind(prefix, 0) == 0;
  return count;
}

// A selected table owned by "dbo" with `columns` integer fields named name_c1, name_c2, and so on.
// The tests pass type 1 for the entries they expect to print as views.
std::unique_ptr<TDBTables> Table(const std::string& name, int columns, std::uint8_t type = 0) {
  auto table = std::make_unique<TDBTables>();
  table->Name = name;
  table->Owner = "dbo";
  table->TableType = type;
  table->Selected = true;
  // Both lists are made present but empty here, so a table built with zero columns still has lists
  // the tests can append to.
  table->FieldList.emplace();
  for (int column = 1; column <= columns; ++column)
    table->FieldList->push_back({name + "_c" + std::to_string(column), "integer", 10});
  table->IndexList.emplace();
  return table;
}

// Prints tables with column detail and nothing else; `newPage` sets whether each entity starts its
// own page.
TCatPrint OnlyTables(bool newPage = false) {
  TCatPrint options;
  options.printTables = options.tableColumns = true;
  options.newPagePerEntity = newPage;
  return options;
}

class CatalogReportTest : public ::testing::Test {
 protected:
  // Every report is for database "shop" and uses the fixture's current tables, procedures and
  // types, so a test that loops must clear them between builds.
  std::vector<TReportPage> Build(const TCatPrint& options) {
    return BuildCatalogReport({"shop", "December 15, 2026", tables, procedures, types}, options);
  }

  TDBTableList tables;
  TDBProcList procedures;
  std::vector<TDBTypeInfo> types;
};

// Rectangle 1000..7000 by 2000..2600, text 500 wide and 200 high. Left and top keep a 10 and 20
// inset (1010, 2020). Center is the midpoint minus half the text, 4000 - 250 and 2300 - 100. Right
// and bottom sit flush with no inset (6500, 2400).
TEST(TextOrigin, AlignmentsInARectangle) {
  const TReportRect rect{1000, 2000, 7000, 2600};
  struct Case {
    THorzAlign horz;
    TVertAlign vert;
    TReportPoint at;
  } cases[] = {
      {THorzAlign::Left, TVertAlign::Top, {1010, 2020}},
      {THorzAlign::Center, TVertAlign::Center, {1000 + 3000 - 250, 2000 + 300 - 100}},
      {THorzAlign::Right, TVertAlign::Bottom, {7000 - 500, 2600 - 200}},
      {THorzAlign::Left, TVertAlign::Center, {1010, 2200}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOrigin(rect, c.horz, c.vert, 500, 200), c.at);
  // Odd halves truncate toward zero.
  EXPECT_EQ(TextOrigin({0, 0, 101, 101}, THorzAlign::Center, TVertAlign::Center, 51, 51),
            (TReportPoint{50 - 25, 50 - 25}));
}

// Rows start at 1900 and step 200, so row 41 sits at 1900 + 40 * 200 = 9900 and a 42nd at 10100
// would pass the 10000 limit. So 41 columns take one page, 42 take two, 82 = 41 + 41 still two,
// and 83 take three.
TEST_F(CatalogReportTest, ColumnListBreaksAfterFortyOneRows) {
  struct Case {
    int columns;
    std::size_t pages;
  } cases[] = {{41, 1}, {42, 2}, {82, 2}, {83, 3}};
  for (const Case& c : cases) {
    // The fixture's list outlives each case, so the previous case's table is dropped first.
    tables.clear();
    tables.push_back(Table("t", c.columns));
    const auto pages = Build(OnlyTables());
    ASSERT_EQ(pages.size(), c.pages) << c.columns;
    EXPECT_EQ(TextOn(pages[0], "t_c1").y, 1900);
    EXPECT_EQ(TextOn(pages[0], "t_c41").y, 9900);
    if (c.pages == 1) continue;
    // The next page repeats the header, marked as continued, and the headings.
    EXPECT_EQ(TextOn(pages[1], "t_c42").y, 1900) << c.columns;
    EXPECT_EQ(TextOn(pages[1], "Field list for: dbo.t").text, "Field list for: dbo.t     Continued...");
    // A continuation page repeats the column headings at 1600, and its rows start at 1900 as on
    // the first page.
    EXPECT_EQ(TextOn(pages[1], "Data Type").y, 1600);
  }
}

// The first index page puts its first row at 2000, 100 lower than a field list's 1900. Its 41st
// row still ends at 2000 + 40 * 200 = 10000, and the continuation row ix42 goes back to 1900.
TEST_F(CatalogReportTest, IndexListLeavesAWiderGapOnlyUnderItsFirstHeadings) {
  tables.push_back(Table("t", 0));
  for (int index = 1; index <= 42; ++index)
    tables[0]->IndexList->push_back({"ix" + std::to_string(index), "a", true, true, 3});
  // A new page per entity gives the index list a page of its own (page 1, after the empty field
  // list on page 0), so its header is at the page top.
  TCatPrint options = OnlyTables(true);
  options.tableIndexes = true;
  const auto pages = Build(options);
  const int indexPage = PageOf(pages, "Index list for: dbo.t");
  ASSERT_EQ(indexPage, 1);
  ASSERT_EQ(pages.size(), 3u);
  // Under a header at the top of a page: headings at 1600, the first row 400 below them.
  EXPECT_EQ(TextOn(pages[indexPage], "Index list for: dbo.t").y, 1100);
  EXPECT_EQ(TextOn(pages[indexPage], "ix1").y, 2000);
  EXPECT_EQ(TextOn(pages[indexPage], "ix41").y, 10000);
  EXPECT_EQ(TextOn(pages[indexPage + 1], "ix42").y, 1900);
}

// With 36 rows of "a" starting at 1900, the last row is at 8900 and the list ends at 9100. Then
// 9100 + 900 = 10000 fits, header text at 9200, first row at 10000. With 37 rows the list ends at
// 9300, and 9300 + 900 = 10200 does not fit, so "b" moves to the next page at top 1000.
TEST_F(CatalogReportTest, HeaderTooCloseToTheFootStartsTheNextPage) {
  // A header at y needs y + 900 <= 10000 for its first row; 36 rows of the first table end at 9100.
  struct Case {
    int firstColumns;
    int headerPage;
    int headerTop;
  } cases[] = {{36, 0, 9100}, {37, 1, 1000}, {40, 1, 1000}};
  for (const Case& c : cases) {
    tables.clear();
    tables.push_back(Table("a", c.firstColumns));
    tables.push_back(Table("b", 1));
    const auto pages = Build(OnlyTables());
    ASSERT_EQ(PageOf(pages, "Field list for: dbo.b"), c.headerPage) << c.firstColumns;
    EXPECT_EQ(TextOn(pages[c.headerPage], "Field list for: dbo.b").y, c.headerTop + 100) << c.firstColumns;
    EXPECT_EQ(TextOn(pages[c.headerPage], "b_c1").y, c.headerTop + 900) << c.firstColumns;
    // Nothing reaches the footer rule.
    for (const TReportPage& page : pages)
      for (const PlacedText& text : TextsOf(page)) {
        // The page number belongs to the footer below the rule, so it is the one text exempt from
        // the limit.
        if (text.text.rfind("Page ", 0) != 0) {
          EXPECT_LE(text.y, 10000) << text.text;
        }
      }
  }
}

// The title page is unnumbered but counted, so the page at index 1 reads "Page 2". A page with
// only its footer holds at most two ops, so more than two means real content.
TEST_F(CatalogReportTest, NoPageIsBlankAndEveryPageIsNumbered) {
  tables.push_back(Table("a", 2));
  tables.push_back(Table("b", 2));
  tables.push_back(Table("v", 2, 1));
  for (bool newPage : {false, true}) {
    for (bool summary : {false, true}) {
      TCatPrint options = OnlyTables(newPage);
      options.printViews = options.viewColumns = true;
      options.summaryPage = summary;
      options.titlePage = true;
      const auto pages = Build(options);
      // Title; tables a and b (together, or one page each); view v; the summary.
      const std::size_t expected = 1 + (newPage ? 2 : 1) + 1 + (summary ? 1 : 0);
      ASSERT_EQ(pages.size(), expected) << newPage << summary;
      EXPECT_FALSE(Find(pages[0], "Page "));
      for (std::size_t page = 1; page < pages.size(); ++page) {
        EXPECT_GT(pages[page].size(), 2u) << "page " << page << " holds only its footer";
        EXPECT_EQ(TextOn(pages[page], "Page ").text, "Page " + std::to_string(page + 1));
      }
    }
  }
}

// Even without a new page per entity, tables, views, procedures and data types each begin a new
// page: four sections, four pages.
TEST_F(CatalogReportTest, EverySectionStartsOnAPageOfItsOwn) {
  tables.push_back(Table("a", 1));
  tables.push_back(Table("v", 1, 1));
  procedures.push_back(std::make_unique<TDBProcs>(TDBProcs{"p", "", true, std::vector<TDBProcFields>{
                                                                                {"@x", "int", 4, 1, 4, 0, 1}}}));
  types.emplace_back();
  // TypeName is a character array, so the name is copied in.
  std::strcpy(types[0].TypeName, "integer");
  TCatPrint options = OnlyTables();
  options.printViews = options.viewColumns = options.storedProcs = options.dataTypes = true;
  const auto pages = Build(options);
  EXPECT_EQ(PageOf(pages, "Field list for: dbo.a"), 0);
  EXPECT_EQ(PageOf(pages, "Field list for: dbo.v"), 1);
  EXPECT_EQ(PageOf(pages, "Parameter list for: p"), 2);
  EXPECT_EQ(PageOf(pages, "Supported data types: "), 3);
  EXPECT_EQ(pages.size(), 4u);
}

// Views asked for without column detail print as a names-only list under "List of Views". Tables
// print field lists instead, so no "List of Tables" appears.
TEST_F(CatalogReportTest, ViewsListUnderTheirOwnTitleWithoutIndexSections) {
  tables.push_back(Table("a", 1));
  tables.push_back(Table("v", 1, 1));
  tables[1]->IndexList->push_back({"vx", "c", false, true, 0});
  TCatPrint options = OnlyTables();
  options.tableIndexes = options.printViews = true;
  auto pages = Build(options);  // views without column detail: names only
  EXPECT_EQ(TextOn(pages[PageOf(pages, "v")], "List of ").text, "List of Views");
  EXPECT_EQ(CountOf(pages, "List of Tables"), 0);

  // With view columns on, the view gets a field list, but index sections stay with tables only;
  // the view's index "vx" never prints.
  options.viewColumns = true;
  pages = Build(options);
  EXPECT_EQ(CountOf(pages, "Index list for: dbo.a"), 1);
  EXPECT_EQ(CountOf(pages, "Index list for: dbo.v"), 0);
  EXPECT_EQ(CountOf(pages, "vx"), 0);
}

// The unselected "b" leaves no gap: "c" takes the row directly after "a". Only point-placed texts
// are checked for the 12-point size.
TEST_F(CatalogReportTest, NamesOnlyListsPrintTheChosenRecordsInArial12) {
  tables.push_back(Table("a", 1));
  tables.push_back(Table("b", 1));
  tables.push_back(Table("c", 1));
  tables[1]->Selected = false;
  TCatPrint options;
  options.printTables = true;
  const auto pages = Build(options);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(TextOn(pages[0], "List of Tables").y, 1100);
  EXPECT_EQ(TextOn(pages[0], "a").y, 1600);
  EXPECT_EQ(TextOn(pages[0], "c").y, 1600 + kRowGap);
  EXPECT_FALSE(Find(pages[0], "b"));
  for (const TReportOp& op : pages[0]) {
    if (const auto* at = std::get_if<TReportTextAt>(&op)) {
      EXPECT_EQ(at->font.points, 12);
    }
  }
}

// Sorting ignores case but keeps "Alpha" ahead of "alpha2". The x and y filter keeps only the name
// column's rows, leaving out the 1600 headings.
TEST_F(CatalogReportTest, SortedColumnsLeaveTheRecordsOrder) {
  tables.push_back(Table("t", 0));
  for (const char* name : {"beta", "Alpha", "gamma", "alpha2"})
    tables[0]->FieldList->push_back({name, "int", 4});
  TCatPrint options = OnlyTables();
  options.sortColumns = true;
  const auto pages = Build(options);
  std::vector<std::string> printed;
  for (const PlacedText& text : TextsOf(pages[0]))
    if (text.x == 1000 && text.y >= 1900 && text.y < 10100) printed.push_back(text.text);
  EXPECT_EQ(printed, (std::vector<std::string>{"Alpha", "alpha2", "beta", "gamma"}));
  // Sorting works on what is printed; the table's own field list keeps its insertion order.
  EXPECT_EQ(tables[0]->FieldList->front().Name, "beta");
}

// Each expected row traces the record's codes into words: parameter kind 1 prints "Input" and 5
// prints "Return Value"; the last code 0 prints "No" and 2 prints "Unknown". Searchable 1 prints
// the LIKE-only text, and a kCapabilityNotSupported parameter prints its name alone.
TEST_F(CatalogReportTest, RowTextsAtTheirColumns) {
  tables.push_back(Table("t", 0));
  tables[0]->FieldList->push_back({"id", "integer", 11, 0, 0, 0, 0, false});
  tables[0]->IndexList->push_back({"ixDesc", "id, n", true, false, 12});
  procedures.push_back(std::make_unique<TDBProcs>(TDBProcs{
      "p", "", true,
      std::vector<TDBProcFields>{{"@in", "int", 4, 1, 4, 0, 0}, {"@ret", "int", 4, 5, 4, 0, 2},
                                 {kCapabilityNotSupported, ""}}}));
  types.emplace_back();
  std::strcpy(types[0].TypeName, "serial");
  types[0].ColumnSize = 10;
  types[0].AutoUniqueValue = 1;
  types[0].Nullable = 2;
  types[0].Searchable = 1;
  TCatPrint options = OnlyTables();
  options.tableIndexes = options.storedProcs = options.dataTypes = true;
  const auto pages = Build(options);

  // Finds the page and height of `first`, then returns every text at that height in page order, so
  // the row also checks the left-to-right order of emission.
  const auto rowAt = [&pages](const std::string& first) {
    const int page = PageOf(pages, first);
    std::vector<std::pair<int, std::string>> row;
    const int y = TextOn(pages[page], first).y;
    for (const PlacedText& text : TextsOf(pages[page]))
      if (text.y == y) row.emplace_back(text.x, text.text);
    return row;
  };
  using Row = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(rowAt("id"), (Row{{1000, "id"}, {3500, "integer"}, {5000, "11"}, {7000, "No"}}));
  EXPECT_EQ(rowAt("ixDesc"),
            (Row{{1000, "ixDesc"}, {3000, "id, n"}, {5500, "Yes"}, {6250, "No"}, {7000, "12"}}));
  EXPECT_EQ(rowAt("@in"), (Row{{1000, "@in"}, {2500, "int"}, {4000, "Input"}, {5500, "4"}, {6500, "No"}}));
  EXPECT_EQ(rowAt("@ret"),
            (Row{{1000, "@ret"}, {2500, "int"}, {4000, "Return Value"}, {5500, "4"}, {6500, "Unknown"}}));
  EXPECT_EQ(rowAt(kCapabilityNotSupported), (Row{{1000, std::string(kCapabilityNotSupported)}}));
  EXPECT_EQ(rowAt("serial"), (Row{{1000, "serial"}, {2500, "10"}, {3200, "Yes"}, {4200, "Unknown"},
                                  {5000, "Yes, but only with LIKE predicate"}}));
}

// Totals count every record, selected or not: tables a and b give 2, view v gives 1, and the
// default procedure gives 1. Remarks made only of blanks print nothing.
TEST_F(CatalogReportTest, TitlePageAndSummary) {
  tables.push_back(Table("a", 1));
  tables.push_back(Table("b", 1));
  tables.push_back(Table("v", 1, 1));
  tables[1]->Selected = false;  // counted all the same
  procedures.push_back(std::make_unique<TDBProcs>());
  TCatPrint options;
  options.titlePage = options.summaryPage = true;
  options.companyName = "Acme";
  options.remarks = "  ";
  // No listing options are on, so only the title page and the summary page exist.
  auto pages = Build(options);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(TextOn(pages[0], "Database schema").y, 4800);
  EXPECT_EQ(TextOn(pages[0], "For: ").text, "For: shop");
  EXPECT_EQ(TextOn(pages[0], "Company Name: ").text, "Company Name: Acme");
  EXPECT_FALSE(Find(pages[0], "Remarks"));  // blank remarks print nothing
  EXPECT_EQ(TextOn(pages[1], "Database summary for: ").text, "Database summary for: shop");
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"Database Name:", "shop"}, {"Total Tables:", "2"}, {"Total Views:", "1"}, {"Total Procedures:", "1"}};
  // Labels step down from 1600 by kRowGap, and each value must sit on its label's line at x 3000.
  int y = 1600;
  for (const auto& [label, value] : lines) {
    EXPECT_EQ(TextOn(pages[1], label).y, y);
    const auto texts = TextsOf(pages[1]);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const PlacedText& text) {
      return text.x == 3000 && text.y == y && text.text == value;
    })) << label;
    y += kRowGap;
  }

  options.remarks = "one two three";
  pages = Build(options);
  for (const TReportOp& op : pages[0]) {
    const auto* box = std::get_if<TReportTextInRect>(&op);
    if (!box || box->text != "one two three") continue;
    EXPECT_TRUE(box->wordWrap);
    // Remarks wrap inside a fixed box below the title lines, and they print exactly once.
    EXPECT_EQ(box->rect, (TReportRect{1000, 8300, 7500, 10500}));
  }
  EXPECT_EQ(CountOf(pages, "one two three"), 1);
}

// Two fixed heading lines, then one line per chosen item. The expected strings, leading blanks and
// any trailing blank included, must match exactly.
TEST(PrintSummaryLines, ListTheChosenItems) {
  TCatPrint tablesOnly;
  tablesOnly.printTables = tablesOnly.printViews = true;
  TCatPrint detail = TCatPrint::AllOn();
  detail.newPagePerEntity = detail.summaryPage = false;
  struct Case {
    TCatPrint options;
    std::vector<std::string> items;
  } cases[] = {
      {tablesOnly, {"   Only table names.", "   Only view names."}},
      {detail,
       {"   Title page.", "   Table names with column detail.", "   Tables names with index detail.",
        "   View names with column detail.", "   Stored procedure detail. ", "   Data Type."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = {"--------- Print Summary ----------",
                                         "Following items will be printed:"};
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    EXPECT_EQ(PrintSummaryLines(c.options), expected);
  }
}

}  // namespace

namespace {

// A long name or index column list is cut within its column, so it never prints over the next.
TEST_F(CatalogReportTest, ListCellsAreCutWithinTheirColumn) {
  tables.push_back(Table("t", 0));
  // A 200-character name is far wider than its column, so each cell's drawn width shows where it
  // is cut.
  const std::string longName(200, 'n');
  tables[0]->FieldList->push_back({longName, "integer", 4});
  const auto pages = Build(OnlyTables());
  std::map<int, int> widthAt;  // the row's cell widths by column start
  // Pairs the long name's op with every text op on the same line, recording each cell's width by
  // its x.
  for (const TReportOp& op : pages[0])
    if (const auto* at = std::get_if<TReportTextAt>(&op); at && at->text == longName)
      for (const TReportOp& cell : pages[0])
        if (const auto* other = std::get_if<TReportTextAt>(&cell); other && other->at.y == at->at.y)
          widthAt[other->at.x] = other->width;
  // Each cut width is the gap to the next column minus 50: 3500 - 1000 - 50 = 2450, 5000 - 3500 -
  // 50 = 1450, 7000 - 5000 - 50 = 1950. The last column gets 500.
  EXPECT_EQ(widthAt, (std::map<int, int>{{1000, 2450}, {3500, 1450}, {5000, 1950}, {7000, 500}}));
}

}  // namespace
