/*
 * Builds a page template with fixed default markup and generated include files, then inspects the
 * .htm files a run wrote. The helpers list those files, extract href targets and cell texts with
 * regular expressions, and validate each file through the external tidy program.
 * ExpectSixtyRowsPublished ties them together: it publishes into a new temporary folder at 25 rows
 * a page, then checks the file names, the links, validity and the last page's cells.
 */
#include "PageChecks.h"

#include "BatchTestSupport.h"
#include "HTMLIncludes.h"
#include "OdbcTestEnv.h"
#include "XFerHTMLData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

namespace htmltest {

THTMLFmt PageTemplate(const std::string& folder, const std::string& dataSource,
                      const std::string& user, const std::string& password,
                      const std::string& select, int rowsPerPage) {
  using Field = THTMLFmt::Field;
  THTMLFmt t;
  t.Set(Field::HeaderFile, folder + "/DHeader.inc");
  t.Set(Field::FooterFile, folder + "/DFooter.inc");
  // The include files are generated now, so the template points at files that exist. An empty
  // result means they were written.
  EXPECT_EQ(GenerateIncludeFiles(t.Get(Field::HeaderFile), t.Get(Field::FooterFile)), "");
  t.Set(Field::HeadingCell, "<th bgcolor=\"#000000\"><font color=\"#FFFFFF\"> ::DATA </font></th>");
  t.Set(Field::EvenRow, "<tr BGCOLOR=\"#FFFFCC\"> ::DATA </tr>");
  t.Set(Field::OddRow, "<tr BGCOLOR=\"#FFFFFF\"> ::DATA </tr>");
  t.Set(Field::EvenColumn, "<td> ::DATA </td>");
  t.Set(Field::OddColumn, "<td> ::DATA </td>");
  t.Set(Field::TargetFolder, folder);
  t.Set(Field::User, user);
  EXPECT_TRUE(t.SetPassword(password));
  t.Set(Field::DataSource, dataSource);
  t.SetRowsPerPage(rowsPerPage);
  t.SelectText = select;
  return t;
}

std::vector<std::string> PageFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".htm") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

}  // namespace

std::vector<std::string> Links(const std::string& page) {
  static const std::regex href(R"(href="([^"]*)\")");
  return Matches(page, href);
}

std::vector<std::string> CellValues(const std::string& page) {
  // The lazy `.*?` stops each cell at the first " </td>". Because `.` does not match a line end, a
  // cell whose value spans lines is not found here; RawCells handles that case.
  static const std::regex cell(R"(<td[^>]*> (.*?) </td>)");
  return Matches(page, cell);
}

std::string TidyProblems(const std::string& path) {
  // The path is wrapped in single quotes for the shell, and stderr is merged into what is read.
  const std::string command = "tidy -q -e --doctype loose '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "tidy could not be started";
  std::string output;
  char buffer[4096];
  while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  const int status = ::pclose(pipe);
  // Tidy exits with 0, 1 or 2 for no problems, warnings or errors. A higher status, or a failed
  // pclose, gives a non-empty message, so callers' empty-string checks fail.
  if (status == -1 || WEXITSTATUS(status) > 2) return "tidy failed: " + output;
  std::istringstream lines(output);
  std::string problems, line;
  while (std::getline(lines, line))
    if (line.find("Warning: missing <!DOCTYPE> declaration") == std::string::npos) problems += line + "\n";
  return problems;
}

void ExpectPagesValidAndLinked(const std::string& folder) {
  const std::vector<std::string> pages = PageFiles(folder);
  for (const std::string& name : pages) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    EXPECT_EQ(TidyProblems(path), "");
    // A link must be exactly the name of a page in the same folder. A link into another folder, or
    // one with a fragment, fails.
    for (const std::string& link : Links(batchtest::ReadFile(path)))
      EXPECT_TRUE(std::find(pages.begin(), pages.end(), link) != pages.end()) << "link to " << link;
  }
}

void ExpectSixtyRowsPublished(const std::string& dataSource, const std::string& user,
                              const std::string& password, const std::string& select) {
  const std::string folder = testenv::newTempPath("-pages");
  std::filesystem::create_directory(folder);
  // 60 rows at 25 a page give 25, 25 and 10 rows, hence p1, p2 and pLast. The last page's 10 rows
  // of 3 cells make 30 cells.
  const THTMLFmt t = PageTemplate(folder, dataSource, user, password, select, 25);
  TXFerHTMLData run(nullptr);
  ASSERT_TRUE(run.Run(t, nullptr)) << run.Failure();
  EXPECT_EQ(PageFiles(folder), (std::vector<std::string>{"p1.htm", "p2.htm", "pLast.htm"}));
  ExpectPagesValidAndLinked(folder);
  const std::vector<std::string> cells = CellValues(batchtest::ReadFile(folder + "/pLast.htm"));
  ASSERT_EQ(cells.size(), 30u);
  // Cells 0 to 2 are row 51: its id, its escaped label, and 51 × 1.5 = 76.5. Cell 5 is the amount
  // of row 52, which is NULL for an even n and shows as empty.
  EXPECT_EQ(cells[0], "51");
  EXPECT_EQ(cells[1], "&lt;i&gt;51&lt;/i&gt; &amp; &#8364;&#128512;");
  EXPECT_EQ(cells[2], "76.5");
  EXPECT_EQ(cells[5], "");  // NULL
}

}  // namespace htmltest
