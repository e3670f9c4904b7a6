// Published pages from the SQLite driver: how rows spread over linked pages, what a page holds
// (escaped values, templates, image links), the checks that refuse a run before anything is
// written, and the command line's unattended run.
#include "BatchTestSupport.h"
#include "Glob.h"
#include "HTMLFmt.h"
#include "OdbcTestEnv.h"
#include "PageChecks.h"
#include "PageValueKinds.h"
#include "ProgressWindow.h"
#include "Todbc.h"
#include "XFerHTMLData.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Field = THTMLFmt::Field;
using htmltest::CellValues;
using htmltest::Links;
using htmltest::PageFiles;
using batchtest::ReadFile;

// `count` rows: ids 1 .. count, names "name <id>".
std::string NumberedRows(int count) {
  return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
         std::to_string(count) + ") SELECT n AS id, 'name ' || n AS name FROM r WHERE n <= " +
         std::to_string(count);
}

class HtmlPages : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::installOdbcIni();
    dsn = "HtmlPages" + std::to_string(++dataSources);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"), "StepAPI=1");
    folder = testenv::newTempPath("-pages");
    std::filesystem::create_directory(folder);
  }

  THTMLFmt Template(const std::string& select, int rowsPerPage) const {
    return htmltest::PageTemplate(folder, dsn, "tester", "", select, rowsPerPage);
  }

  std::string Page(const std::string& name) const { return ReadFile(folder + "/" + name); }

  static inline int dataSources = 0;
  std::string dsn;
  std::string folder;
};

struct Spread {
  int rows;
  int perPage;
  std::map<std::string, int> rowsOnPage;  // every page file and its rows
};

// The pages of a run in reading order: p1, p2, ..., pLast.
std::vector<std::string> ReadingOrder(const std::map<std::string, int>& pages) {
  std::vector<std::string> order;
  for (std::size_t i = 1; i < pages.size(); ++i) order.push_back("p" + std::to_string(i) + ".htm");
  order.push_back("pLast.htm");
  return order;
}

TEST_F(HtmlPages, RowsSpreadOverLinkedValidPages) {
  const Spread spreads[] = {
      {0, 25, {{"pLast.htm", 0}}},
      {1, 25, {{"pLast.htm", 1}}},
      {24, 25, {{"pLast.htm", 24}}},
      {25, 25, {{"pLast.htm", 25}}},
      {26, 25, {{"p1.htm", 25}, {"pLast.htm", 1}}},
      {50, 25, {{"p1.htm", 25}, {"pLast.htm", 25}}},
      {60, 25, {{"p1.htm", 25}, {"p2.htm", 25}, {"pLast.htm", 10}}},
      {60, -1, {{"pLast.htm", 60}}},
      {3, 1, {{"p1.htm", 1}, {"p2.htm", 1}, {"pLast.htm", 1}}},
      // Pages that end inside a block of fetched rows and blocks that end inside a page.
      {1001, 1000, {{"p1.htm", 1000}, {"pLast.htm", 1}}},
      {2001, 999, {{"p1.htm", 999}, {"p2.htm", 999}, {"pLast.htm", 3}}},
  };
  for (const Spread& spread : spreads) {
    SCOPED_TRACE(std::to_string(spread.rows) + " rows at " + std::to_string(spread.perPage));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    TXFerHTMLData run(nullptr);
    ASSERT_TRUE(run.Run(Template(NumberedRows(spread.rows), spread.perPage), nullptr)) << run.Failure();

    std::vector<std::string> expectedFiles;
    for (const auto& [name, rows] : spread.rowsOnPage) expectedFiles.push_back(name);
    EXPECT_EQ(PageFiles(folder), expectedFiles);
    htmltest::ExpectPagesValidAndLinked(folder);
    // Every row once, in order, each page with its share; ids and names alternate in the cells.
    std::vector<std::string> values;
    for (const std::string& name : ReadingOrder(spread.rowsOnPage)) {
      const std::vector<std::string> cells = CellValues(Page(name));
      EXPECT_EQ(int(cells.size()), 2 * spread.rowsOnPage.at(name)) << name;
      values.insert(values.end(), cells.begin(), cells.end());
    }
    std::vector<std::string> expected;
    for (int id = 1; id <= spread.rows; ++id) {
      expected.push_back(std::to_string(id));
      expected.push_back("name " + std::to_string(id));
    }
    EXPECT_EQ(values, expected);
  }
}

TEST_F(HtmlPages, EachPageLinksItsNeighboursAndEnds) {
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(Template(NumberedRows(60), 25), nullptr)) << run.Failure();
  using Names = std::vector<std::string>;
  EXPECT_EQ(Links(Page("p1.htm")), (Names{"p2.htm", "pLast.htm"}));
  EXPECT_EQ(Links(Page("p2.htm")), (Names{"p1.htm", "p1.htm", "pLast.htm", "pLast.htm"}));
  EXPECT_EQ(Links(Page("pLast.htm")), (Names{"p1.htm", "p2.htm"}));
  const std::string first = Page("p1.htm");
  EXPECT_NE(first.find("<tr><td align=\"center\" colspan=\"2\"> \r\n"
                       " <a href=\"p2.htm\">Next page </a> |\r\n"
                       " <a href=\"pLast.htm\">Last page </a> |\r\n"
                       "</td></tr>\r\n"),
            std::string::npos);
  // Rows alternate between the even and odd templates, from the first row of every page.
  const std::string last = Page("pLast.htm");
  EXPECT_NE(last.find("</tr>\r\n<tr BGCOLOR=\"#FFFFCC\"> <td> 51 </td><td> name 51 </td> </tr>"),
            std::string::npos);
  EXPECT_NE(last.find("<tr BGCOLOR=\"#FFFFFF\"> <td> 52 </td>"), std::string::npos);
  EXPECT_EQ(run.PagesWritten(), (Names{folder + "/p1.htm", folder + "/p2.htm", folder + "/pLast.htm"}));
}

TEST_F(HtmlPages, ARunWithoutRowsSaysSoOnItsOnlyPage) {
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(Template(NumberedRows(0), 25), nullptr));
  const std::string page = Page("pLast.htm");
  EXPECT_EQ(page, ReadFile(folder + "/DHeader.inc") +
                      "<tr><td>Query did not return any records </td></tr>\r\n" +
                      ReadFile(folder + "/DFooter.inc") + "\r\n");
}

TEST_F(HtmlPages, HostileValuesAndNamesStayText) {
  THTMLFmt t = Template(
      "SELECT '<script>alert(1)</script>' AS \"<b>name</b>\", 'Tom & Jerry' AS \"a&b\", "
      "'\"x\" onclick=''y''' AS q, 'a' || char(1, 2, 3) || 'b' || char(127) AS controls, NULL AS none, "
      "'  padded  ' AS pad, 'Zürich' AS city, '::DATA' AS placeholder",
      25);
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
  const std::string page = Page("pLast.htm");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("> &lt;b&gt;name&lt;/b&gt; <"), std::string::npos);
  EXPECT_NE(page.find("> a&amp;b <"), std::string::npos);
  EXPECT_EQ(CellValues(page), (std::vector<std::string>{
                                  "&lt;script&gt;alert(1)&lt;/script&gt;", "Tom &amp; Jerry",
                                  "&quot;x&quot; onclick=&#39;y&#39;", "a&#1;&#2;&#3;b&#127;", "", "padded",
                                  "Z&#252;rich", "::DATA"}));
  EXPECT_EQ(htmltest::TidyProblems(folder + "/pLast.htm"), "");
}

// A value no page shows as it is (a byte that is not UTF-8, a C1 control that a browser reads as
// another character) fails the run, naming it, and no page is left.
TEST_F(HtmlPages, AValueNoPageShowsAsItIsFailsTheRun) {
  for (const char* value : {"CAST(X'636166E9' AS TEXT)", "CAST(X'61C285' AS TEXT)"}) {
    SCOPED_TRACE(value);
    TXFerHTMLData run(nullptr);
    EXPECT_FALSE(run.Run(Template(std::string("SELECT 'fine' AS a UNION ALL SELECT ") + value, 25), nullptr));
    EXPECT_NE(run.Failure().find("Row 2, column a: the value"), std::string::npos) << run.Failure();
    EXPECT_NE(run.Failure().find("which no page shows as it is"), std::string::npos) << run.Failure();
    EXPECT_TRUE(PageFiles(folder).empty());
  }
}

// The SQLite driver gives a text with a NUL cut there: its row fails the run, named; a statement
// that cannot be read inside a query, where such a text would not be found, is refused.
TEST_F(HtmlPages, ATextWithANulFailsTheRunByName) {
  for (const auto& [select, reason] : std::vector<std::pair<std::string, std::string>>{
           {"SELECT 'fine' AS a UNION ALL SELECT 'a' || char(0) || 'b'",
            "Row 2, column a: the text holds a NUL character, and the SQLite driver gives it cut there"},
           {"PRAGMA database_list", "Column seq: the SQLite driver ends a text at its first NUL character"}}) {
    SCOPED_TRACE(select);
    TXFerHTMLData run(nullptr);
    EXPECT_FALSE(run.Run(Template(select, 25), nullptr));
    EXPECT_NE(run.Failure().find(reason), std::string::npos) << run.Failure();
    EXPECT_TRUE(PageFiles(folder).empty());
  }
}

TEST_F(HtmlPages, TemplatesGoInAsMarkupAtTheirFirstPlaceholder) {
  THTMLFmt t = Template("SELECT 'a' AS one, 'b' AS two, '" + std::string(600, 'v') + "' AS long", 25);
  t.Set(Field::EvenRow, "<tr class=\"r\">::data|::DATA</tr>");
  t.Set(Field::EvenColumn, "<td>[::Data]</td>");
  t.Set(Field::OddColumn, "<td class=\"odd\">::DATA</td>");
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
  EXPECT_NE(Page("pLast.htm").find("<tr class=\"r\"><td>[a]</td><td class=\"odd\">b</td><td>[" +
                                   std::string(515, 'v') + "]</td>|::DATA</tr>\r\n"),
            std::string::npos);
}

// A template without the placeholder goes in as it is and shows no value: a row template
// without one drops its cells, a cell template without one its value.
TEST_F(HtmlPages, TemplatesWithoutAPlaceholderShowNoValue) {
  struct Case {
    const char* name;
    const char* evenRow;
    const char* evenColumn;
    const char* oddColumn;
    const char* rowLine;
  };
  const Case cases[] = {
      {"row without", "<tr class=\"e\"></tr>", "<td>::DATA</td>", "<td>::DATA</td>",
       "<tr class=\"e\"></tr>\r\n"},
      {"even cell without", "<tr>::DATA</tr>", "<td>-</td>", "<td>::data</td>",
       "<tr><td>-</td><td>x</td><td>-</td></tr>\r\n"},
      {"empty cells", "<tr>::DATA!</tr>", "", "", "<tr>!</tr>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THTMLFmt t = Template("SELECT 'w' AS one, 'x' AS two, 'y' AS three", 25);
    t.Set(Field::EvenRow, c.evenRow);
    t.Set(Field::EvenColumn, c.evenColumn);
    t.Set(Field::OddColumn, c.oddColumn);
    TXFerHTMLData run(nullptr);
    ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
    EXPECT_NE(Page("pLast.htm").find("</tr>\r\n" + std::string(c.rowLine) + "<tr> <td>&nbsp;"),
              std::string::npos)
        << Page("pLast.htm");
  }
}

// What of a value reaches its cell: at most 515 bytes, never part of a character, no blanks
// around it.
TEST_F(HtmlPages, ValuesAreCutToTheirCellsLimit) {
  THTMLFmt t = Template("SELECT '" + std::string(514, 'v') + "\xC3\xA4' AS split, '" +
                            std::string(513, 'w') + "\xC3\xA4z' AS whole, "
                            "char(9) || ' t ' || char(10) AS blanks",
                        25);
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
  EXPECT_EQ(CellValues(Page("pLast.htm")),
            (std::vector<std::string>{std::string(514, 'v'), std::string(513, 'w') + "&#228;", "t"}));
}

TEST_F(HtmlPages, ImagePathsMakeImageLinksAndBlankOnesTextLinks) {
  THTMLFmt t = Template(NumberedRows(3), 1);
  t.Set(Field::FirstImage, "img/first.gif");
  t.Set(Field::PreviousImage, "   ");
  t.Set(Field::NextImage, " img/next \"1\".gif ");
  t.Set(Field::LastImage, "img/last.gif");
  t.Set(Field::Prefix, "staff_");
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
  EXPECT_EQ(PageFiles(folder), (std::vector<std::string>{"staff_p1.htm", "staff_p2.htm", "staff_pLast.htm"}));
  const std::string middle = Page("staff_p2.htm");
  EXPECT_NE(middle.find(" <a href=\"staff_p1.htm\"><img src=\"img/first.gif\" alt=\"First page\" "
                        "border=\"0\"> </a> \r\n"
                        " <a href=\"staff_p1.htm\">Prev page </a> |\r\n"
                        " <a href=\"staff_pLast.htm\"><img src=\"img/next%20%221%22.gif\" "
                        "alt=\"Next page\" border=\"0\" > </a> \r\n"
                        " <a href=\"staff_pLast.htm\"><img src=\"img/last.gif\" alt=\"Last page\" "
                        "border=\"0\" > </a> \r\n"),
            std::string::npos);
  htmltest::ExpectPagesValidAndLinked(folder);
}

TEST_F(HtmlPages, ProgressGoesToTheForm) {
  exporttest::ProgressWindow form;
  TXFerHTMLData run(&form);
  ASSERT_TRUE(run.Run(Template(NumberedRows(30), 25), nullptr));
  EXPECT_EQ(form.texts, (std::vector<std::string>{"0:Establishing database connection.",
                                                  "0:Processing page number 1",
                                                  "0:Processing page number 2"}));
}

// The pages of a run wait for their renames until the last is written; the memory in use must
// not grow with every page that waits (it grew by each page's write buffer, 64 KB and more).
TEST_F(HtmlPages, PagesWaitingForTheirRenameHoldNoWriteBuffers) {
  struct HeapAtEachPage final : MessageReceiver {
    std::intptr_t HandleMessage(int, std::intptr_t, std::intptr_t) override {
      const struct mallinfo2 heap = mallinfo2();
      inUse.push_back(std::int64_t(heap.uordblks + heap.hblkhd));
      return 0;
    }
    std::vector<std::int64_t> inUse;  // at the connection, then at the start of each page
  } form;
  // 100 pages of about 80 KB: 300 rows of 200-character values each.
  const std::string select =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 30000) "
      "SELECT n AS id, printf('%0200d', n) AS wide FROM r";
  TXFerHTMLData run(&form);
  ASSERT_TRUE(run.Run(Template(select, 300), nullptr)) << run.Failure();
  ASSERT_EQ(form.inUse.size(), 101u);
  EXPECT_LT(form.inUse.back() - form.inUse[10], std::int64_t(1) << 20)
      << "in use at page 10: " << form.inUse[10] << " bytes, at page 100: " << form.inUse.back();
}

TEST_F(HtmlPages, AGivenConnectionIsUsedAndKeptOpen) {
  TDereviDB connection("tester", "", dsn, "");
  ASSERT_TRUE(connection.Connected);
  exporttest::ProgressWindow form;
  TXFerHTMLData run(&form);
  ASSERT_TRUE(run.Run(Template(NumberedRows(2), 25), &connection));
  EXPECT_EQ(form.texts, (std::vector<std::string>{"0:Processing page number 1"}));
  EXPECT_TRUE(connection.Connected);
  EXPECT_TRUE(connection.ExecDerevi("SELECT 1"));
  connection.CloseQuery();
}

// Runs that cannot publish: each fails with its reason and leaves no page behind.
struct Refusal {
  const char* name;
  std::function<void(THTMLFmt&, const std::string& folder)> change;
  std::string failureStart;
};

TEST_F(HtmlPages, RunsThatCannotPublishFailWithTheirReasonAndWriteNothing) {
  const std::vector<Refusal> cases = {
      {"no rows per page", [](THTMLFmt& t, auto&) { t.SetRowsPerPage(0); },
       "The number of records per page must be at least 1"},
      {"rows per page below -1", [](THTMLFmt& t, auto&) { t.SetRowsPerPage(-2); },
       "The number of records per page must be at least 1"},
      {"prefix out of the folder", [](THTMLFmt& t, auto&) { t.Set(Field::Prefix, "../x"); },
       "The file name prefix \"../x\" may not hold"},
      {"missing header file",
       [](THTMLFmt& t, const std::string& f) { t.Set(Field::HeaderFile, f + "/none.inc"); },
       "Could not find HTML header file"},
      {"missing footer file",
       [](THTMLFmt& t, const std::string& f) { t.Set(Field::FooterFile, f + "/none.inc"); },
       "Could not find HTML footer file"},
      {"unknown data source", [](THTMLFmt& t, auto&) { t.Set(Field::DataSource, "NoSuchSource"); },
       "Could not connect to the data source \"NoSuchSource\"."},
      {"failing SELECT", [](THTMLFmt& t, auto&) { t.SelectText = "SELECT * FROM nowhere"; },
       "The query could not be executed: "},
      {"statement without columns",
       [](THTMLFmt& t, auto&) { t.SelectText = "CREATE TABLE t(a)"; },
       "The query did not return any data"},
      {"missing target folder",
       [](THTMLFmt& t, const std::string& f) { t.Set(Field::TargetFolder, f + "/none"); },
       "Could not write the page file"},
      {"fetch error after some pages",
       [](THTMLFmt& t, auto&) {
         t.SelectText = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 60) "
                        "SELECT CASE WHEN n < 55 THEN n ELSE abs(-9223372036854775807 - 1) END FROM r";
       },
       "Reading the query's rows failed: "},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    THTMLFmt t = Template(NumberedRows(30), 25);
    refusal.change(t, folder);
    TXFerHTMLData run(nullptr);
    EXPECT_FALSE(run.Run(t, nullptr));
    EXPECT_EQ(run.Failure().rfind(refusal.failureStart, 0), 0u) << run.Failure();
    // No page: the pages before the failing row would link to pages that were never written.
    EXPECT_EQ(PageFiles(folder), std::vector<std::string>{});
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_TRUE(entry.path().extension() == ".htm" || entry.path().extension() == ".inc")
          << entry.path();  // no temporary page left behind
  }
}

TEST_F(HtmlPages, TheCommandLineRunsASavedTemplateUnattended) {
  THTMLFmt t = Template(NumberedRows(30), 25);
  t.setFileName(folder + "/people.het");
  ASSERT_TRUE(t.writeToFile());
  std::string errors;
  EXPECT_EQ(batchtest::RunSabrel({"-h" + folder + "/people.het", "-a"}, errors), 0) << errors;
  EXPECT_EQ(PageFiles(folder), (std::vector<std::string>{"p1.htm", "pLast.htm"}));
  htmltest::ExpectPagesValidAndLinked(folder);

  std::filesystem::remove(folder + "/DHeader.inc");
  EXPECT_EQ(batchtest::RunSabrel({"-h" + folder + "/people.het", "-a"}, errors), 1);
  EXPECT_NE(errors.find("Could not find HTML header file " + folder + "/DHeader.inc"), std::string::npos)
      << errors;
  batchtest::WriteFile(folder + "/short.het", "not a template");
  EXPECT_EQ(batchtest::RunSabrel({"-h" + folder + "/short.het", "-a"}, errors), 1);
  EXPECT_NE(errors.find("is damaged: it ends inside its settings record."), std::string::npos) << errors;
}

// A page that cannot be written whole (a file-size limit fails the write as a full disk does)
// fails the run with the system's reason and leaves the pages of the run before as they were.
TEST_F(HtmlPages, APageThatCannotBeWrittenLeavesThePagesBefore) {
  // Pages 1 and 2 are short, the last one is long.
  THTMLFmt t = Template("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 60) "
                        "SELECT n, CASE WHEN n > 50 THEN substr(replace(hex(zeroblob(300)), '00', 'ab'), 1, 515) "
                        "ELSE 'x' END AS v FROM r",
                        25);
  t.setFileName(folder + "/long.het");
  ASSERT_TRUE(t.writeToFile());
  std::string errors;
  ASSERT_EQ(batchtest::RunSabrel({"-h" + folder + "/long.het", "-a"}, errors), 0) << errors;
  const auto size = [&](const std::string& name) { return long(std::filesystem::file_size(folder + "/" + name)); };
  const long limit = std::max(size("p1.htm"), size("p2.htm")) + 100;
  ASSERT_GT(size("pLast.htm"), limit);
  for (const char* name : {"p1.htm", "p2.htm", "pLast.htm"}) batchtest::WriteFile(folder + "/" + name, "the run before");

  EXPECT_EQ(batchtest::RunSabrel({"-h" + folder + "/long.het", "-a"}, errors, limit), 1);
  EXPECT_NE(errors.find("Could not write the page file " + folder + "/pLast.htm: File too large."), std::string::npos)
      << errors;
  for (const char* name : {"p1.htm", "p2.htm", "pLast.htm"}) EXPECT_EQ(Page(name), "the run before") << name;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_TRUE(entry.path().extension() == ".htm" || entry.path().extension() == ".inc" ||
                entry.path().extension() == ".het")
        << entry.path();  // no temporary page left behind
}

// A data source without users (SQLite's) is logged in to with the template's empty user name,
// unattended as in the wizard.
TEST_F(HtmlPages, AnEmptyUserNameIsTheLoginOfAnUnattendedRun) {
  THTMLFmt t = htmltest::PageTemplate(folder, dsn, "", "", NumberedRows(3), 25);
  t.setFileName(folder + "/nobody.het");
  ASSERT_TRUE(t.writeToFile());
  std::string errors;
  EXPECT_EQ(batchtest::RunSabrel({"-h" + folder + "/nobody.het", "-a"}, errors), 0) << errors;
  EXPECT_EQ(PageFiles(folder), std::vector<std::string>{"pLast.htm"});
  EXPECT_EQ(CellValues(Page("pLast.htm")),
            (std::vector<std::string>{"1", "name 1", "2", "name 2", "3", "name 3"}));
}

TEST(HtmlPagesSqlite, EveryValueKindReachesThePageAsItsText) {
  htmltest::ExpectValueKindsPublished(exporttest::SqliteEndpoint());
}

}  // namespace

namespace {

TEST(HtmlPagesSqliteCatalog, EveryCatalogKindReachesThePageWholeOrIsRefusedByName) {
  htmltest::ExpectCatalogKindsPublished(exporttest::SqliteEndpoint());
}

}  // namespace
