// The results path on a real driver (SQLite3, or PostgreSQL or MariaDB when built with
// WORKBENCH_TEST_POSTGRES or WORKBENCH_TEST_MARIADB): the query thread's text and grid modes and the batch output read the
// same rows, keep the rows before a failing one, never cut numbers or NULL, and a Stop ends the
// script quietly.
#include "BatchTestSupport.h"
#include "CellGrid.h"
#include "Glob.h"
#include "OdbcTestEnv.h"
#include "OutputValueKinds.h"
#include "QryThread.h"
#include "SqlScan.h"
#include "TestServer.h"
#include "Todbc.h"
#include "TodbcExecute.h"
#include "TextValueKinds.h"
#include "ValueKindChecks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

#if WORKBENCH_TEST_POSTGRES
const std::optional<testenv::TestServer> kServer{testenv::ServerKind::Postgres};
#elif WORKBENCH_TEST_MARIADB
const std::optional<testenv::TestServer> kServer{testenv::ServerKind::Mariadb};
#else
const std::optional<testenv::TestServer> kServer;
#endif
const bool kPostgres = kServer && !kServer->IsMariadb();

using batchtest::TRecordingWindow;
using Lines = std::vector<std::string>;

enum class Mode { Text, Grid, Batch };

const char* ModeName(Mode mode) {
  return mode == Mode::Text ? "text" : mode == Mode::Grid ? "grid" : "batch";
}

class ResultPath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kServer) REQUIRE_SERVER(*kServer);
    QueryTerminator = ";";
    TermOnNewLine = false;
    TermIsCaseSensitive = true;
    RightAlignNums = false;
    ShowWarnings = false;
    dsn = NewDataSource();
    db = Open(dsn);
    ASSERT_TRUE(db->Connected);
    Exec("CREATE TABLE marks (n INTEGER)");
  }
  void TearDown() override { db.reset(); }

  // A data source of its own; `extra`: further settings of the data source.
  std::string NewDataSource(const std::string& extra = "") {
    static int counter = 0;
    const std::string name = "results" + std::to_string(++counter);
    if (kServer) {
      if (database.empty()) database = kServer->CreateDatabase("results");
      kServer->AddDsn(name, database, extra);
    } else {
      if (file.empty()) file = testenv::newTempPath(".db");
      testenv::addSqliteDsn(name, file, extra);
    }
    return name;
  }
  std::unique_ptr<TDereviDB> Open(const std::string& source) {
    auto connection = std::make_unique<TDereviDB>(&window, User(), Password(), source, true);
    window.db = connection.get();
    return connection;
  }
  static std::string User() { return kServer ? kServer->User() : "u"; }
  static std::string Password() { return kServer ? kServer->Password() : ""; }
  void Exec(const std::string& sql) { ASSERT_TRUE(db->ExecDerevi(sql)) << sql; db->CloseQuery(); }
  std::string Marks() {
    std::string marks;
    EXPECT_TRUE(db->ExecDerevi("SELECT n FROM marks ORDER BY n"));
    while (db->Fetch()) marks += db->GetData(1, 32) + " ";
    db->CloseQuery();
    return marks;
  }

  // Runs `sql` in `mode` on `connection` and gives what a user sees: the text lines (text mode,
  // the batch output file), or the grid rows each as its cells joined with "|".
  Lines Result(Mode mode, const std::string& sql, TDereviDB& connection) {
    window.lines.clear();
    window.events.clear();
    window.grids.clear();
    if (mode == Mode::Batch) {
      const std::string output = testenv::newTempPath(".txt");
      {
        TDereviDB batch(User(), Password(), connection.DSN, output);
        batch.ExecuteToFile(sql);
      }
      Lines lines;
      std::string text = batchtest::ReadFile(output);
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
      }
      return lines;
    }
    EXPECT_TRUE(window.Run(connection, sql, mode == Mode::Grid));
    if (mode == Mode::Text) return window.lines;
    Lines rows;
    for (const batchtest::Grid& grid : window.grids)
      for (const Lines& cells : grid.rows) {
        std::string row;
        for (const std::string& cell : cells) row += (row.empty() ? "" : "|") + cell;
        rows.push_back(row);
      }
    for (const std::string& line : window.lines) rows.push_back(line);
    return rows;
  }

  std::string dsn;
  std::string database;
  std::string file;
  TRecordingWindow window;
  std::unique_ptr<TDereviDB> db;
};

constexpr const char* kTwentyFive =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 25) "
    "SELECT x FROM n ORDER BY x";

TEST_F(ResultPath, EveryRowArrivesWhateverRowArrayTheHandleCarries) {
  // What the "Server side cursor" login left on the shared handle: a dynamic cursor read ten
  // rows at a time.
  SQLSetStmtAttr(db->hStmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_DYNAMIC), 0);
  SQLSetStmtAttr(db->hStmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(10), 0);
  for (Mode mode : {Mode::Text, Mode::Grid}) {
    SCOPED_TRACE(ModeName(mode));
    const Lines result = Result(mode, kTwentyFive, *db);
    Lines expected;
    for (int x = 1; x <= 25; ++x) {
      const std::string value = std::to_string(x);
      expected.push_back(mode == Mode::Grid ? value : PadRight(value, 10, ' ') + " ");
    }
    Lines rows(result.begin() + (mode == Mode::Grid ? 0 : 2), result.end());
    rows.resize(std::min<std::size_t>(rows.size(), 25));
    for (std::string& row : rows) row.resize(std::min<std::size_t>(row.size(), mode == Mode::Grid ? 2 : 11));
    if (mode == Mode::Text)
      for (std::string& line : expected) line.resize(std::min<std::size_t>(line.size(), 11));
    EXPECT_EQ(rows, expected);
    EXPECT_NE(std::find(result.begin(), result.end(), "25 Row(s) affected "), result.end());
  }
}

// The MariaDB driver reads a result whole at execution (it has no setting to read rows as they are
// fetched): no row reaches it before a failing one, and none arrives while the rest is read.
#if !WORKBENCH_TEST_MARIADB
TEST_F(ResultPath, RowsReadBeforeAFailingRowAreKept) {
  // The third row fails while the rows are read: SQLite, stepping as rows are fetched, overflows
  // an integer; PostgreSQL divides by zero in a cursor fetched two rows at a time.
  const std::string source = NewDataSource(kPostgres ? "UseDeclareFetch=1\nFetch=2" : "StepAPI=1");
  std::unique_ptr<TDereviDB> connection = Open(source);
  ASSERT_TRUE(connection->Connected);
  const std::string sql =
      kPostgres ? "SELECT x, 10 / (3 - x) AS v FROM generate_series(1, 4) AS x"
                : "SELECT x, CASE WHEN x = 3 THEN abs(-9223372036854775807 - 1) ELSE 10 / (3 - x) "
                  "END AS v FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                  "SELECT 4)";
  const std::regex firstRow(R"(^1\s+5\s*$|^1\|5$)");
  const std::regex secondRow(R"(^2\s+10\s*$|^2\|10$)");
  for (Mode mode : {Mode::Text, Mode::Grid, Mode::Batch}) {
    SCOPED_TRACE(ModeName(mode));
    const Lines result = Result(mode, sql, *connection);
    const auto first = std::find_if(result.begin(), result.end(),
                                    [&](const std::string& l) { return std::regex_match(l, firstRow); });
    ASSERT_NE(first, result.end()) << ::testing::PrintToString(result);
    ASSERT_NE(first + 1, result.end());
    EXPECT_TRUE(std::regex_match(*(first + 1), secondRow)) << *(first + 1);
    EXPECT_NE(std::find(result.begin(), result.end(), "2 Row(s) affected "), result.end())
        << ::testing::PrintToString(result);
    if (mode == Mode::Batch) {
      // The rows, then the error, then their count.
      const auto error = std::find_if(result.begin(), result.end(), [](const std::string& l) {
        return l.rfind("SQL Error State:", 0) == 0;
      });
      ASSERT_NE(error, result.end());
      EXPECT_GT(error, first + 1);
      EXPECT_LT(error, std::find(result.begin(), result.end(), "2 Row(s) affected "));
    } else {
      const bool errorListed = std::any_of(window.events.begin(), window.events.end(),
                                           [](const std::string& e) { return e.rfind("error:", 0) == 0; });
      EXPECT_TRUE(errorListed);
    }
  }
}
#endif

TEST_F(ResultPath, NumbersAndNullAreNeverCutToTheColumnWidth) {
  // A char(1) column named f holding NULL; on SQLite an INTEGER column (display size 10) holding
  // a twelve-digit number and a VARCHAR(3) column holding six characters.
  Exec("CREATE TABLE widths (f CHAR(1), n INTEGER, t VARCHAR(3))");
  // The servers keep to the declared sizes; SQLite stores whatever it is given.
  Exec(kServer ? "INSERT INTO widths VALUES (NULL, 12345, 'abc')"
                 : "INSERT INTO widths VALUES (NULL, 123456789012, 'abcdef')");
  struct Case {
    Mode mode;
    bool alignRight;
    const char* line;  // the row's line
  };
  const std::vector<Case> cases =
      kServer ? std::vector<Case>{{Mode::Text, false, "NULL 12345       abc "},
                                    {Mode::Text, true, "NULL       12345 abc "},
                                    {Mode::Batch, false, "NULL 12345       abc "}}
                : std::vector<Case>{{Mode::Text, false, "NULL 123456789012 abc "},
                                    {Mode::Text, true, "NULL 123456789012 abc "},
                                    {Mode::Batch, false, "NULL 123456789012 abc "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.mode)) + (c.alignRight ? " right-aligned" : ""));
    RightAlignNums = c.alignRight;
    const Lines result = Result(c.mode, "SELECT f, n, t FROM widths", *db);
    ASSERT_GE(result.size(), 3u);
    // The heading keeps every column's width.
    EXPECT_EQ(result[0], kServer ? "f n           t   " : "f n          t   ");
    EXPECT_EQ(result[2], c.line);
  }
}

// Text mode follows the batch output's rule: columns at most 512 characters wide, values cut at
// 511 bytes (never inside a character), numbers and NULL whole. A long text costs no more there.
TEST_F(ResultPath, TextModeShowsWhatTheBatchOutputWrites) {
  Exec("CREATE TABLE texts (id INTEGER, t TEXT, n INTEGER)");
  const std::string ascii(600, 'a');
  std::string umlauts;  // two bytes a character: byte 511 is in the middle of one
  for (int i = 0; i < 300; ++i) umlauts += "\xc3\xbc";
  Exec("INSERT INTO texts VALUES (1, '" + ascii + "', 1), (2, '" + umlauts + "', NULL), (3, 'short', 123456789)");
  const Lines text = Result(Mode::Text, "SELECT t, n FROM texts ORDER BY id", *db);
  const Lines batch = Result(Mode::Batch, "SELECT t, n FROM texts ORDER BY id", *db);
  ASSERT_GE(text.size(), 5u);
  ASSERT_GE(batch.size(), 5u);
  EXPECT_EQ(Lines(text.begin(), text.begin() + 5), Lines(batch.begin(), batch.begin() + 5));
  // The cut is the rule, not news: no warning line per block of rows.
  EXPECT_EQ(text.size(), 8u) << ::testing::PrintToString(text);
  EXPECT_TRUE(std::none_of(window.events.begin(), window.events.end(), [](const std::string& e) {
    return e.rfind("error:", 0) == 0 || e.rfind("warning:", 0) == 0;
  })) << ::testing::PrintToString(window.events);
  for (const std::string& line : Lines(text.begin(), text.begin() + 5)) {
    SCOPED_TRACE(line.substr(0, 20));
    EXPECT_LE(CharacterCount(line), 512u + 1 + 11 + 1);  // a server's INTEGER shows a sign too
    EXPECT_TRUE(IsValidUtf8(line));
  }
  EXPECT_EQ(text[2].find(ascii.substr(0, 511) + " "), 0u);
  EXPECT_EQ(text[2].find(ascii.substr(0, 512)), std::string::npos);
}

// A grid cell in its kind's comparison form: bytes as the hexadecimal digits of their literal
// (a literal cut at the grid's limit has no closing quote).
valuekinds::Text GridInForm(const valuekinds::Kind& kind, const std::string& cell, bool null) {
  if (null) return std::nullopt;
  if (kind.form == valuekinds::Form::Binary) {
    std::string digits = cell.substr(2);
    if (!digits.empty() && digits.back() == '\'') digits.pop_back();
    return digits;
  }
  return kind.form == valuekinds::Form::Text ? cell : valuekinds::InForm(kind.form, cell);
}

exporttest::Engine SuiteEngine() {
  return !kServer ? exporttest::Engine::Sqlite : kPostgres ? exporttest::Engine::Postgres : exporttest::Engine::Mariadb;
}

// Every value kind of the server in the grid and in text mode: the grid shows the server's text of
// each value up to its limit of 32767 characters (bytes as their hexadecimal literal, NUL bytes
// and bytes that are not UTF-8 kept), and text mode shows the grid's value cut to its column, as
// the batch output does; the catalog's browse shows the grid's value cut at 1023 characters.
TEST_F(ResultPath, EveryValueKindShowsInTheGridAsInTextModeAndTheBrowse) {
  const exporttest::Endpoint e = exporttest::EndpointOn(SuiteEngine());
  exporttest::TKindTexts texts(e);
  ASSERT_FALSE(HasFailure());
  const std::vector<valuekinds::Kind>& kinds = texts.Kinds();
  auto connection = std::make_unique<TDereviDB>(&window, e.user, e.password, e.dsn, true);
  ASSERT_TRUE(connection->Connected);
  Result(Mode::Grid, texts.Select(), *connection);
  ASSERT_EQ(window.grids.size(), 1u);
  const batchtest::Grid grid = window.grids[0];
  ASSERT_EQ(grid.rows.size(), texts.Source().size());
  CellGrid browse;
  ASSERT_EQ(connection->QueryToGrid(texts.Select(), browse, 1000), int(grid.rows.size()));
  Lines text = Result(Mode::Text, texts.Select(), *connection);
  std::string joined;
  for (const std::string& line : text) joined += line + "\n";
  batchtest::TOutputReader reader(joined, "\n");
  const std::vector<std::size_t> widths = reader.Widths();
  ASSERT_EQ(widths.size(), kinds.size() + 1);
  constexpr std::size_t kGridCharacters = 32767;
  for (std::size_t row = 0; row < grid.rows.size(); ++row) {
    reader.Value(widths[0]);
    for (std::size_t c = 0; c < kinds.size(); ++c) {
      const valuekinds::Kind& kind = kinds[c];
      const valuekinds::Text shown = GridInForm(kind, grid.rows[row][c + 1], grid.nulls[row][c + 1]);
      valuekinds::Text wanted = texts.Source()[row][c];
      if (wanted && kind.form == valuekinds::Form::Binary) wanted->resize(std::min(wanted->size(), kGridCharacters - 2));
      if (wanted && kind.form == valuekinds::Form::Text) wanted = DropIncompleteTail(wanted->substr(0, kGridCharacters));
      texts.Compare(row, c, shown, wanted);
      SCOPED_TRACE("row " + std::to_string(row + 1) + ", column " + kind.column);
      EXPECT_EQ(batchtest::ReadInForm(kind, reader.Value(widths[c + 1])), batchtest::ShownAsText(kind, shown, widths[c + 1]));
      EXPECT_EQ(browse.cells[row + 1][c + 1], DropIncompleteTail(grid.rows[row][c + 1].substr(0, 1023)));
    }
    ASSERT_TRUE(reader.RowEnd()) << "row " << row + 1 << " does not end where its columns do";
  }
  texts.ExpectEveryKindAsItsText();
  // Text mode names each value it does not show, as the batch output does; the grid shows the
  // driver's text of it (a limit the README names).
  for (const auto& [select, refused] : texts.RefusedSelects()) {
    SCOPED_TRACE(refused.column);
    std::string shown;
    for (const std::string& line : Result(Mode::Text, select, *connection)) shown += line + "\n";
    EXPECT_NE(shown.find("olumn " + refused.column + ": "), std::string::npos) << shown;
    EXPECT_NE(shown.find(refused.said), std::string::npos) << shown;
  }
}

// Every kind of the server's own catalog in the grid and in text mode: the grid shows the
// server's text of each value up to its limit, text mode that value as the batch output shows it,
// or names the column it does not show, with the reason. What became of each kind is printed.
TEST_F(ResultPath, EveryCatalogKindShowsInTheGridAsInTextModeOrIsRefusedByName) {
  const exporttest::Endpoint e = exporttest::EndpointOn(SuiteEngine());
  auto connection = std::make_unique<TDereviDB>(&window, e.user, e.password, e.dsn, true);
  ASSERT_TRUE(connection->Connected);
  const std::string path = e.Pick("SQLite", "PostgreSQL", "MariaDB") + " grid and text mode";
  constexpr std::size_t kGridCharacters = 32767;
  for (const exporttest::CatalogKindTable& table : exporttest::CatalogKindTables(e)) {
    SCOPED_TRACE(table.type);
    const valuekinds::Kind& kind = table.kind;
    std::string text;
    for (const std::string& line : Result(Mode::Text, table.select, *connection)) text += line + "\n";
    Result(Mode::Grid, table.select, *connection);
    ASSERT_EQ(window.grids.size(), 1u);
    const batchtest::Grid grid = window.grids[0];
    if (const std::size_t named = text.find("olumn k: "); named != std::string::npos) {
      // The grid ends at the row text mode names, with the same line; the rows before it whole.
      const std::string line = text.substr(named, text.find('\n', named) - named);
      EXPECT_NE(std::find_if(window.lines.begin(), window.lines.end(),
                             [&](const std::string& l) { return l.find(line) != std::string::npos; }),
                window.lines.end())
          << ::testing::PrintToString(window.lines);
      for (std::size_t row = 0; row < grid.rows.size(); ++row)
        EXPECT_EQ(GridInForm(table.kind, grid.rows[row][1], grid.nulls[row][1]), table.source[row][0]) << row;
      std::cout << "refused: " << path << ": " << table.type << " - " << line.substr(9) << "\n";
      continue;
    }
    ASSERT_EQ(grid.rows.size(), table.source.size()) << text;
    batchtest::TOutputReader reader(text, "\n");
    const std::vector<std::size_t> widths = reader.Widths();
    ASSERT_EQ(widths.size(), 2u) << text;
    std::string differences;
    for (std::size_t row = 0; row < grid.rows.size(); ++row) {
      valuekinds::Text wanted = table.source[row][0];
      if (wanted && kind.form == valuekinds::Form::Binary) wanted->resize(std::min(wanted->size(), kGridCharacters - 2));
      if (wanted && kind.form == valuekinds::Form::Text) wanted = DropIncompleteTail(wanted->substr(0, kGridCharacters));
      const valuekinds::Text cell = GridInForm(kind, grid.rows[row][1], grid.nulls[row][1]);
      const valuekinds::Text shown = cell && kind.form != valuekinds::Form::Binary ? exporttest::FieldInForm(kind, *cell) : cell;
      if (shown != wanted)
        differences += "grid row " + std::to_string(row + 1) + ": \"" + shown.value_or("NULL").substr(0, 80) +
                       "\" instead of \"" + wanted.value_or("NULL").substr(0, 80) + "\"\n";
      reader.Value(widths[0]);
      const std::string value = reader.Value(widths[1]);
      const std::string trimmed = value.substr(0, value.find_last_not_of(' ') + 1);
      const valuekinds::Text written =
          trimmed == "NULL" ? batchtest::ReadInForm(kind, trimmed) : exporttest::FieldInForm(kind, trimmed);
      // Cut to its column as any text is, or whole as a number is.
      const valuekinds::Text inColumn = batchtest::ShownAsText(kind, table.source[row][0], widths[1]);
      if (written != inColumn && written != table.source[row][0])
        differences += "text row " + std::to_string(row + 1) + ": \"" + written.value_or("NULL").substr(0, 80) +
                       "\" instead of \"" + inColumn.value_or("NULL").substr(0, 80) + "\"\n";
      ASSERT_TRUE(reader.RowEnd()) << "row " << row + 1 << " does not end where its columns do\n" << text;
    }
    EXPECT_EQ(differences, "");
    std::cout << (!differences.empty() ? "changed: " : table.itsText ? "its text: " : "exact: ") << path << ": "
              << table.type << "\n";
  }
}

TEST_F(ResultPath, StopEndsTheScriptAndSaysWhere) {
  // A statement that runs for a long time on the server, between two that must not both run.
  const std::string longStatement =
      kServer ? kServer->SleepStatement(60) + " AS slept"
              : "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000000000) "
                "SELECT count(*) FROM n";
  for (Mode mode : {Mode::Text, Mode::Grid}) {
    SCOPED_TRACE(ModeName(mode));
    Exec("DELETE FROM marks");
    window.lines.clear();
    window.events.clear();
    window.finished = false;
    db->RunQuery("INSERT INTO marks VALUES (1);" + longStatement + ";INSERT INTO marks VALUES (2)",
                 mode == Mode::Grid ? &window : nullptr);
    TRecordingWindow::ServeUntil([] { return false; }, 1);  // the long statement is running
    db->Cancel();
    ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return !TQryThread::IsRunning(*db); }, 30));
    EXPECT_EQ(Marks(), "1 ");
    EXPECT_EQ(window.lines.back(), TQryThread::CancelledText(2, 3));
    // A cancel is not an error.
    EXPECT_TRUE(std::none_of(window.events.begin(), window.events.end(),
                             [](const std::string& e) { return e.rfind("error:", 0) == 0; }))
        << ::testing::PrintToString(window.events);
  }
}

#if !WORKBENCH_TEST_MARIADB
TEST_F(ResultPath, StopWhileRowsAreReadEndsQuietlyWithOnlyRealRows) {
  const std::string sql =
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000000) "
      "SELECT x, 'v' || x AS v FROM n;INSERT INTO marks VALUES (1)";
  // Rows read as they are fetched, so the first ones arrive while the rest are still to come.
  std::unique_ptr<TDereviDB> reading =
      Open(NewDataSource(kPostgres ? "UseDeclareFetch=1\nFetch=1000" : "StepAPI=1"));
  ASSERT_TRUE(reading->Connected);
  for (Mode mode : {Mode::Text, Mode::Grid}) {
    SCOPED_TRACE(ModeName(mode));
    window.lines.clear();
    window.events.clear();
    window.grids.clear();
    reading->RunQuery(sql, mode == Mode::Grid ? &window : nullptr);
    ASSERT_TRUE(TRecordingWindow::ServeUntil(
        [&] { return window.lines.size() > 3000 || (!window.grids.empty() && window.grids[0].rows.size() > 3000); },
        120));
    reading->Cancel();
    ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return !TQryThread::IsRunning(*reading); }, 120));
    EXPECT_EQ(window.lines.back(), TQryThread::CancelledText(1, 2));
    EXPECT_TRUE(std::none_of(window.events.begin(), window.events.end(),
                             [](const std::string& e) { return e.rfind("error:", 0) == 0; }))
        << ::testing::PrintToString(window.events);
    EXPECT_EQ(Marks(), "");
  }
}
#endif

// Long values come in many blocks, each handed over in a buffer the window gave back after the
// block before; a second result with fewer columns follows in the same buffers.
TEST_F(ResultPath, LongValuesInManyBlocksArriveWholeAndInOrder) {
  constexpr int kRows = 1500;
  constexpr std::size_t kValueBytes = 1000;
  const auto value = [&](int row, char fill) {
    std::string text = std::to_string(100000 + row) + "-" + fill;
    text.resize(kValueBytes, fill);
    return text;
  };
  Exec("CREATE TABLE longs (a VARCHAR(1000), b VARCHAR(1000))");
  std::string insert = "INSERT INTO longs VALUES ";
  for (int row = 1; row <= kRows; ++row)
    insert += (row > 1 ? ",('" : "('") + value(row, 'a') + "','" + value(row, 'b') + "')";
  Exec(insert);
  const std::string script = std::string("SELECT a, b FROM longs ORDER BY a;") + kTwentyFive;

  for (const Mode mode : {Mode::Text, Mode::Grid}) {
    SCOPED_TRACE(ModeName(mode));
    const Lines result = Result(mode, script, *db);
    Lines expected;
    if (mode == Mode::Text) expected = {result.at(0), result.at(1)};  // heading and rule
    // Text shows 511 bytes of a value in a column 512 wide, as the batch output does.
    const auto shown = [](const std::string& text) { return text.substr(0, 511) + "  "; };
    for (int row = 1; row <= kRows; ++row)
      expected.push_back(mode == Mode::Text ? shown(value(row, 'a')) + shown(value(row, 'b'))
                                            : value(row, 'a') + "|" + value(row, 'b'));
    ASSERT_GE(result.size(), expected.size() + 25);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.begin()));
    if (mode == Mode::Grid) {
      ASSERT_EQ(window.grids.size(), 2u);
      EXPECT_GT(window.grids[0].handOvers, 1);
      Lines numbers;
      for (const Lines& row : window.grids[1].rows) numbers.push_back(row.at(0));
      Lines oneToTwentyFive;
      for (int n = 1; n <= 25; ++n) oneToTwentyFive.push_back(std::to_string(n));
      EXPECT_EQ(numbers, oneToTwentyFive);
    } else {
      EXPECT_GT(window.handOvers, 1);
      EXPECT_EQ(result[expected.size() + 1], RowsAffectedText(kRows));
    }
  }
}

// A long value after short rows, and four-byte characters across the first buffer's edge and the
// grid's limit, in every character and byte type of the driver: the grid holds each value whole up
// to 32767 bytes, text mode and the batch output show its first 511 bytes (or its column's width),
// bytes are their hexadecimal literal everywhere, cut at 32767 characters in the grid and at the
// column's width in text, and no character is split anywhere.
TEST_F(ResultPath, LongValuesAfterShortRowsAreCutOnlyAtTheirLimits) {
  struct Kind {
    const char* type;       // the server's own type name
    std::size_t longBytes;  // the longest value the type holds in this test
    bool binary;
  };
  const std::vector<Kind> kinds =
      !kServer  ? std::vector<Kind>{{"TEXT", 100000, false}, {"VARCHAR(100000)", 100000, false}, {"BLOB", 50000, true}}
      : kPostgres ? std::vector<Kind>{{"text", 100000, false}, {"varchar(100000)", 100000, false}, {"bytea", 50000, true}}
                  : std::vector<Kind>{{"LONGTEXT", 100000, false}, {"VARCHAR(16000)", 16000, false}, {"LONGBLOB", 50000, true}};
  const std::string emoji = "\xF0\x9F\x98\x80";
  // Bytes 509-512 hold a character, so a 512-byte buffer cuts inside it, and so do bytes
  // 32765-32768 at the grid's limit.
  const auto longText = [&](std::size_t bytes) {
    std::string text = std::string(509, 'a') + emoji;
    if (bytes > 32800) text += std::string(32765 - text.size(), 'b') + emoji;
    return text + std::string(bytes - text.size(), 'c');
  };
  const auto longBytes = [](std::size_t bytes) {
    std::string data;
    for (std::size_t i = 0; i < bytes; ++i) data += char('A' + i % 26);
    return data;
  };
  const auto hex = [](const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    for (const char c : bytes) {
      digits += kDigits[static_cast<unsigned char>(c) >> 4];
      digits += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return digits;
  };
  const auto literal = [&](const std::string& value, bool binary) {
    if (!binary) return "'" + value + "'";
    return kPostgres ? "'\\x" + hex(value) + "'" : HexLiteral(value);
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.type);
    Exec("DROP TABLE IF EXISTS spill");
    Exec(std::string("CREATE TABLE spill (id INTEGER, v ") + kind.type + ")");
    std::vector<std::optional<std::string>> values;
    for (int row = 0; row < 10; ++row)
      values.push_back(row == 1 ? std::nullopt : std::optional<std::string>("short " + std::to_string(row)));
    values.push_back(kind.binary ? longBytes(kind.longBytes) : longText(kind.longBytes));
    values.push_back(kind.binary ? longBytes(700) : std::string(510, 'x') + emoji + "y");
    values.push_back("short again");
    for (std::size_t row = 0; row < values.size(); ++row)
      Exec("INSERT INTO spill VALUES (" + std::to_string(row) + ", " +
           (values[row] ? literal(*values[row], kind.binary) : std::string("NULL")) + ")");

    const auto shown = [&](const std::optional<std::string>& value, std::size_t limit) -> std::string {
      if (!value) return "";
      const std::string text = kind.binary ? HexLiteral(*value) : *value;
      return DropIncompleteTail(text.substr(0, limit));
    };
    // Bytes are their literal, read as bytes on a server; the SQLite driver's own literal is text
    // read into the 512-byte buffer.
    const auto shownAsText = [&](const std::optional<std::string>& value, std::size_t width) -> std::string {
      if (!value) return "NULL";
      const std::size_t textLimit = std::min<std::size_t>(511, width);
      if (!kind.binary) return shown(value, textLimit);
      return HexLiteral(*value).substr(0, kServer ? width : textLimit);
    };
    const Lines grid = Result(Mode::Grid, "SELECT v FROM spill ORDER BY id", *db);
    ASSERT_GE(grid.size(), values.size());
    for (std::size_t row = 0; row < values.size(); ++row) {
      SCOPED_TRACE("grid row " + std::to_string(row));
      EXPECT_EQ(grid[row], shown(values[row], 32767));
    }
    for (const Mode mode : {Mode::Text, Mode::Batch}) {
      SCOPED_TRACE(ModeName(mode));
      const Lines text = Result(mode, "SELECT v FROM spill ORDER BY id", *db);
      ASSERT_GE(text.size(), values.size() + 2);
      // The column is as wide as the driver says its values are (the rule line: that many dashes
      // and a blank), and a driver that does not say gives the widest column.
      const std::size_t width = text[1].size() - 1;
      EXPECT_GE(width, 255u);
      for (std::size_t row = 0; row < values.size(); ++row) {
        SCOPED_TRACE("line of row " + std::to_string(row));
        const std::string& line = text[row + 2];
        const std::string value = shownAsText(values[row], width);
        EXPECT_EQ(line.substr(0, value.size()), value);
        EXPECT_EQ(line.find_first_not_of(' ', value.size()), std::string::npos) << line.substr(value.size(), 40);
      }
    }
  }
}

#if !WORKBENCH_TEST_POSTGRES && !WORKBENCH_TEST_MARIADB
// A Stop at a random moment of a long read, fifty times over: the run never crashes and every row
// it showed is a row of the result, in order.
TEST_F(ResultPath, RandomStopsDuringALongReadShowOnlyRealRows) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> delayMs(0, 150);
  const std::string sql =
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 400000) "
      "SELECT x, 'v' || x AS v FROM n";
  // The driver reads the whole result at execution, or steps as rows are fetched.
  std::unique_ptr<TDereviDB> stepping = Open(NewDataSource("StepAPI=1"));
  ASSERT_TRUE(stepping->Connected);
  for (int attempt = 0; attempt < 50; ++attempt) {
    const bool grid = attempt % 2 == 1;
    TDereviDB& connection = attempt % 4 < 2 ? *db : *stepping;
    window.db = &connection;
    window.lines.clear();
    window.grids.clear();
    connection.RunQuery(sql, grid ? &window : nullptr);
    const int delay = delayMs(random);
    QElapsedTimer clock;
    clock.start();
    TRecordingWindow::ServeUntil([&] { return clock.elapsed() >= delay; }, 5);
    connection.Cancel();
    ASSERT_TRUE(TRecordingWindow::ServeUntil([&] { return !TQryThread::IsRunning(connection); }, 30));
    long expected = 1;
    if (grid) {
      for (const batchtest::Grid& g : window.grids)
        for (const Lines& row : g.rows) {
          ASSERT_EQ(row, (Lines{std::to_string(expected), "v" + std::to_string(expected)}))
              << "attempt " << attempt;
          ++expected;
        }
    } else {
      for (std::size_t i = 2; i < window.lines.size(); ++i) {
        const std::string& line = window.lines[i];
        if (line == " " || line.find("Row(s) affected") != std::string::npos ||
            line.rfind("Run cancelled", 0) == 0)
          continue;
        ASSERT_EQ(line.substr(0, line.find(' ')), std::to_string(expected)) << "attempt " << attempt;
        ASSERT_NE(line.find(" v" + std::to_string(expected)), std::string::npos) << line;
        ++expected;
      }
    }
  }
}
#endif

}  // namespace
