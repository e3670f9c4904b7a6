// A SQLite text holding a NUL, which its driver gives cut at the NUL, in the paths that show
// results as text: the batch output, the query window's text and grid modes and the data browse
// refuse its row, naming the row and column, and write the rows around it whole; a statement that
// cannot be read inside a query is refused by name where its values would be written as text.
#include "BatchTestSupport.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "QryThread.h"
#include "ScriptedHost.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using batchtest::ReadFile;
using batchtest::TRecordingWindow;
using Lines = std::vector<std::string>;

constexpr char kSelect[] = "SELECT id, t FROM nul ORDER BY id";
constexpr char kRowRefusal[] =
    "Row 2, column t: the text holds a NUL character, and the SQLite driver gives it cut there, so it is not "
    "written. Select the column as a blob (CAST(t AS BLOB)) to write it as its hexadecimal literal.";
constexpr char kPragmaRefusal[] =
    "Column cid: the SQLite driver ends a text at its first NUL character and gives no sign of it, and this "
    "statement cannot be read inside a query that finds such a text, so no value of it is written. Read the "
    "values with a query (SELECT ...) to write them.";

class TStoredGrid final : public TStringGridTarget {
 public:
  void Clear() override { cells.clear(); }
  void SetSize(int, int) override {}
  void AddRow() override {}
  void SetCell(int column, int row, const std::string& text) override { cells[{column, row}] = text; }
  void SetColumnPixels(int, int) override {}
  std::map<std::pair<int, int>, std::string> cells;
};

class SqliteNulText : public ::testing::Test {
 protected:
  void SetUp() override {
    QueryTerminator = ";";
    TermOnNewLine = false;
    RightAlignNums = false;
    dsn = "nul" + std::to_string(++counter);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    TDereviDB db("u", "", dsn, "");
    ASSERT_TRUE(db.Connected);
    // A blob and a double beside it keep the driver's own text of them.
    for (const char* sql : {"CREATE TABLE nul (id INTEGER, t TEXT, b BLOB, r REAL)",
                            "INSERT INTO nul VALUES (1, 'plain', x'00ff', 0.1)",
                            "INSERT INTO nul VALUES (2, 'a' || char(0) || 'b', NULL, NULL)",
                            "INSERT INTO nul VALUES (3, 'after', NULL, 3.141592653589793)"})
      ASSERT_TRUE(db.ExecDerevi(sql)) << sql;
  }

  static inline int counter = 0;
  std::string dsn;
};

// Each path is compared with its own output of the rows without the text, which a NUL cannot
// have changed: the other values keep the driver's own text (a blob's literal, a double's 15
// digits).
TEST_F(SqliteNulText, TheBatchOutputRefusesTheRowByNameAndWritesTheOthersWhole) {
  const std::string withNul = testenv::newTempPath(".txt"), without = testenv::newTempPath(".txt");
  {
    TDereviDB db("u", "", dsn, withNul);
    ASSERT_TRUE(db.Connected);
    EXPECT_FALSE(db.ExecuteToFile("SELECT id, t, b, r FROM nul ORDER BY id"));
    EXPECT_FALSE(db.ExecuteToFile("PRAGMA table_info(nul)"));
    // A query that is no plain SELECT is read inside one all the same.
    EXPECT_TRUE(db.ExecuteToFile("WITH w AS (SELECT t FROM nul WHERE id = 3) SELECT t FROM w"));
  }
  {
    TDereviDB db("u", "", dsn, without);
    ASSERT_TRUE(db.Connected);
    EXPECT_TRUE(db.ExecuteToFile("SELECT id, t, b, r FROM nul WHERE id <> 2 ORDER BY id"));
  }
  std::string expected = ReadFile(without);
  const std::size_t third = expected.find("\r\n3 ");
  ASSERT_NE(third, std::string::npos) << expected;
  expected.insert(third + 2, std::string(kRowRefusal) + "\r\n");
  expected = std::string(expected).replace(expected.find("2 Row(s)"), 1, "3") + kPragmaRefusal + "\r\n";
  EXPECT_EQ(ReadFile(withNul).substr(0, expected.size()), expected);
  EXPECT_NE(ReadFile(withNul).find(std::string(" \r\nafter ")), std::string::npos);
}

TEST_F(SqliteNulText, TextModeAndTheGridRefuseTheRowByName) {
  TRecordingWindow window;
  TDereviDB db(&window, "u", "", dsn, true);
  ASSERT_TRUE(db.Connected);
  window.db = &db;

  ASSERT_TRUE(window.Run(db, "SELECT id, t FROM nul WHERE id <> 2 ORDER BY id", false));
  Lines expected = window.lines;
  ASSERT_EQ(expected.size(), 7u);
  expected.insert(expected.begin() + 3, kRowRefusal);
  expected[6] = "3 Row(s) affected ";
  window.lines.clear();
  ASSERT_TRUE(window.Run(db, kSelect, false));
  EXPECT_EQ(window.lines, expected);

  window.lines.clear();
  ASSERT_TRUE(window.Run(db, kSelect, true));
  ASSERT_EQ(window.grids.size(), 1u);
  EXPECT_EQ(window.grids[0].headings, (Lines{"id", "t"}));
  // The grid ends at the row, as at a row that fails.
  EXPECT_EQ(window.grids[0].rows, (std::vector<Lines>{{"1", "plain"}}));
  EXPECT_EQ(window.lines, (Lines{kRowRefusal, "1 Row(s) affected "}));

  // Text mode refuses a statement that cannot be read inside a query; the grid shows it.
  window.lines.clear();
  window.grids.clear();
  ASSERT_TRUE(window.Run(db, "PRAGMA table_info(nul)", false));
  EXPECT_EQ(window.lines, (Lines{kPragmaRefusal}));
  ASSERT_TRUE(window.Run(db, "PRAGMA table_info(nul)", true));
  ASSERT_EQ(window.grids.size(), 1u);
  EXPECT_EQ(window.grids[0].rows.size(), 4u);
}

TEST_F(SqliteNulText, TheBrowseShowsTheRowsBeforeTheText) {
  TDereviDB db("u", "", dsn, "");
  ASSERT_TRUE(db.Connected);
  TStoredGrid grid;
  const ScriptedHost host;
  EXPECT_EQ(db.QueryToGrid(kSelect, grid, 100), 1);
  EXPECT_EQ(grid.cells, (std::map<std::pair<int, int>, std::string>{
                            {{0, 0}, "id"}, {{1, 0}, "t"}, {{0, 1}, "1"}, {{1, 1}, "plain"}}));
  EXPECT_EQ(host.BoxTexts(), (Lines{kRowRefusal}));
  EXPECT_EQ(db.QueryToGrid("SELECT id, t FROM nul WHERE id <> 2 ORDER BY id", grid, 100), 2);
}

}  // namespace
