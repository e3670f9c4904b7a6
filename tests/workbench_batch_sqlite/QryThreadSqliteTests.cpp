// The query thread on the SQLite3 driver: text lines, grids, errors and settings, handed to a
// real QObject window on the GUI thread.
#include "BatchTestSupport.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "QryThread.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using batchtest::TRecordingWindow;
using Lines = std::vector<std::string>;

class SqliteQueryThread : public ::testing::Test {
 protected:
  void SetUp() override {
    QueryTerminator = ";";
    TermOnNewLine = false;
    TermIsCaseSensitive = true;
    RightAlignNums = false;
    ShowWarnings = true;
    dsn = "thread" + std::to_string(++counter);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    db = std::make_unique<TDereviDB>(&window, "u", "", dsn, true);
    ASSERT_TRUE(db->Connected);
    window.db = db.get();
    ASSERT_TRUE(window.Run(*db,
                           "CREATE TABLE people (id INTEGER, name VARCHAR(10));"
                           "INSERT INTO people VALUES (1, 'Ada');"
                           "INSERT INTO people VALUES (2, NULL);"
                           "INSERT INTO people VALUES (12345678901, 'Grace')",
                           false));
    window.events.clear();
    window.lines.clear();
  }
  void TearDown() override { db.reset(); }

  static inline int counter = 0;
  TRecordingWindow window;
  std::string dsn;
  std::unique_ptr<TDereviDB> db;
};

TEST_F(SqliteQueryThread, TextModeWritesEveryStatementsResult) {
  ASSERT_TRUE(window.Run(*db,
                         "SELECT id, name FROM people ORDER BY id;\n"
                         "UPDATE people SET name = 'Q' WHERE id = 1;\n"
                         "SELECT * FROM nosuch;\n"
                         "CREATE TABLE empty (a INTEGER);\n"
                         "SELECT name FROM people WHERE id = 1",
                         false));
  EXPECT_TRUE(window.onGuiThread);
  // A number wider than its column is written whole; the rest of its line moves right.
  const Lines expected = {
      "id         name       ", "---------- ---------- ", "1          Ada        ",
      "2          NULL       ", "12345678901 Grace      ", " ", "3 Row(s) affected ", " ",
      " ", "1 Row(s) affected ",
      "This command did not return data, and it did not return any rows",
      "name       ", "---------- ", "Q          ", " ", "1 Row(s) affected ", " "};
  EXPECT_EQ(window.lines, expected);
  EXPECT_EQ(window.events.front(), "started");
  EXPECT_EQ(window.events.back(), "finished");
  // The failing statement reached the window as an error it could read while the worker waited,
  // between the update's lines and the next statement's.
  auto error = std::find(window.events.begin(), window.events.end(),
                         "error:S1000:[SQLite]no such table: nosuch (1)");
  ASSERT_NE(error, window.events.end());
  EXPECT_EQ(*(error - 1), "line:1 Row(s) affected ");
  EXPECT_EQ(*(error + 1), "line:This command did not return data, and it did not return any rows");
}

TEST_F(SqliteQueryThread, RightAlignedNumbersAreNeverCut) {
  RightAlignNums = true;
  ASSERT_TRUE(window.Run(*db, "SELECT id, name FROM people ORDER BY id", false));
  const Lines expected = {"id         name       ", "---------- ---------- ",
                          "         1 Ada        ", "         2 NULL       ",
                          "12345678901 Grace      ", " ", "3 Row(s) affected ", " "};
  EXPECT_EQ(window.lines, expected);
}

TEST_F(SqliteQueryThread, LineModeCutsOnlyAtTerminatorLines) {
  TermOnNewLine = true;
  TermIsCaseSensitive = false;
  QueryTerminator = "GO";
  ASSERT_TRUE(window.Run(*db, "SELECT 'a GO b' AS t\n  go  \nSELECT 2 AS n\n", false));
  // The driver gives a text literal a display size of 255.
  const Lines expected = {"t" + std::string(255, ' '), std::string(255, '-') + " ",
                          "a GO b" + std::string(250, ' '), " ", "1 Row(s) affected ", " ",
                          "n          ", "---------- ", "2          ", " ",
                          "1 Row(s) affected ", " "};
  EXPECT_EQ(window.lines, expected);
}

TEST_F(SqliteQueryThread, TerminatorChangedDuringARunAppliesToTheNextRun) {
  // The run copies the settings it starts with; the window may change them meanwhile.
  db->RunQuery("SELECT 1 AS a;SELECT 2 AS b", nullptr);
  QueryTerminator = "#";
  ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return !TQryThread::IsRunning(*db); }, 30));
  EXPECT_EQ(std::count(window.lines.begin(), window.lines.end(), "1 Row(s) affected "), 2);
}

TEST_F(SqliteQueryThread, GridModeHandsHeadingsAndRowsToTheWindow) {
  ASSERT_TRUE(window.Run(*db,
                         "SELECT id, name FROM people ORDER BY id;"
                         "SELECT name AS a_rather_long_column_name_over_35_chars FROM people "
                         "WHERE id = 2",
                         true));
  EXPECT_TRUE(window.onGuiThread);
  ASSERT_EQ(window.grids.size(), 2u);
  const batchtest::Grid& first = window.grids[0];
  EXPECT_EQ(first.tag, 1);
  EXPECT_EQ(first.headings, (Lines{"id", "name"}));
  EXPECT_EQ(first.pixels, (std::vector<int>{100, 100}));
  EXPECT_EQ(first.rows, (std::vector<Lines>{{"1", "Ada"}, {"2", ""}, {"12345678901", "Grace"}}));
  // Its NULL is told apart from empty text. A short result reaches the window in one hand-over,
  // or in a few where reading it takes longer than the hand-over interval (a loaded machine under
  // the sanitizers): never in more than its rows.
  EXPECT_GE(first.handOvers, 1);
  EXPECT_LE(first.handOvers, 3);
  EXPECT_EQ(first.nulls, (std::vector<std::vector<bool>>{{false, false}, {false, true}, {false, false}}));
  const batchtest::Grid& second = window.grids[1];
  EXPECT_EQ(second.pixels, (std::vector<int>{350}));
  EXPECT_EQ(second.rows, (std::vector<Lines>{{""}}));
  EXPECT_EQ(window.lines, (Lines{"3 Row(s) affected ", "1 Row(s) affected "}));
  // Each grid is announced after its headings exist.
  auto grid = std::find(window.events.begin(), window.events.end(), "grid:1");
  ASSERT_NE(grid, window.events.end());
  EXPECT_EQ(*(grid + 1), "ready");
}

TEST_F(SqliteQueryThread, GridCellsHoldLongValuesUpToTheirLimit) {
  ASSERT_TRUE(window.Run(*db,
                         "CREATE TABLE big (t TEXT);"
                         "INSERT INTO big VALUES (substr(hex(zeroblob(50000)), 1, 100000))",
                         false));
  ASSERT_TRUE(window.Run(*db, "SELECT t FROM big", true));
  ASSERT_EQ(window.grids.size(), 1u);
  ASSERT_EQ(window.grids[0].rows.size(), 1u);
  // A cell holds the first 32767 characters of a longer value.
  EXPECT_EQ(window.grids[0].rows[0][0], std::string(32767, '0'));
}

}  // namespace

namespace {

// Values longer than the buffer they first arrive in, in every row of a result and across the
// sizes where buffers change: each cell holds its whole value, NULL stays NULL.
TEST_F(SqliteQueryThread, GridCellsAreWholeWhateverBufferTheyArriveIn) {
  const std::string accents = [] {
    std::string text = "a";
    for (int i = 0; i < 300; ++i) text += "é";
    return text;
  }();
  struct Case {
    std::string text;   // a TEXT column
    std::string short_;  // declared VARCHAR(5)
  };
  const std::vector<Case> cases = {
      {"x", "12345"},
      {std::string(511, '0'), std::string(100, '0')},
      {std::string(512, '0'), "y"},
      {std::string(513, '0'), std::string(6, '0')},
      {accents, accents},
      {std::string(5000, '0'), ""},
      {"short again", std::string(3000, '0')},
      {std::string(32767, '0'), "z"},
  };
  std::string script = "CREATE TABLE spill (n INTEGER, t TEXT, v VARCHAR(5));";
  auto literal = [&](const std::string& text) {
    if (text == accents) return std::string("'a' || replace(substr(hex(zeroblob(300)), 1, 300), '0', 'é')");
    if (!text.empty() && text.find_first_not_of('0') == std::string::npos)
      return "substr(hex(zeroblob(" + std::to_string(text.size()) + ")), 1, " + std::to_string(text.size()) + ")";
    return "'" + text + "'";
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    script += "INSERT INTO spill VALUES (" + std::to_string(i) + ", " + literal(cases[i].text) + ", " +
              (cases[i].short_.empty() ? std::string("NULL") : literal(cases[i].short_)) + ");";
  ASSERT_TRUE(window.Run(*db, script, false));
  ASSERT_TRUE(window.Run(*db, "SELECT t, v FROM spill ORDER BY n", true));
  ASSERT_EQ(window.grids.size(), 1u);
  const batchtest::Grid& grid = window.grids[0];
  ASSERT_EQ(grid.rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(grid.rows[i][0], cases[i].text);
    EXPECT_EQ(grid.rows[i][1], cases[i].short_);
    EXPECT_EQ(grid.nulls[i][1], cases[i].short_.empty());
  }
}

TEST_F(SqliteQueryThread, ScriptIsCutOnlyOutsideLiteralsIdentifiersAndComments) {
  ASSERT_TRUE(window.Run(*db,
                         "SELECT 'a;b' AS t; /* a note; not a statement */;\n"
                         "SELECT \"x;y\" FROM (SELECT 'it''s; ok' AS \"x;y\");\n"
                         "-- the end;",
                         true));
  EXPECT_EQ(window.Errors(), Lines{});
  ASSERT_EQ(window.grids.size(), 2u);
  EXPECT_EQ(window.grids[0].rows, (std::vector<Lines>{{"a;b"}}));
  EXPECT_EQ(window.grids[1].headings, (Lines{"x;y"}));
  EXPECT_EQ(window.grids[1].rows, (std::vector<Lines>{{"it's; ok"}}));
}

}  // namespace
