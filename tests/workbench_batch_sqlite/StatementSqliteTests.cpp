// The synchronous statement operations on the SQLite3 driver: the data browse into a grid, values
// read through small buffers, timestamps, and the failures each reports.
#include "OdbcTestEnv.h"
#include "Todbc.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

// A grid that keeps what the browse puts into it.
class TRecordingGrid final : public TStringGridTarget {
 public:
  void Clear() override { cells.clear(); }
  void SetSize(int columnCount, int rowCount) override {
    columns = columnCount;
    rows = rowCount;
  }
  void AddRow() override { ++rows; }
  void SetCell(int column, int row, const std::string& text) override { cells[{column, row}] = text; }
  void SetColumnPixels(int column, int pixels) override { widths[column] = pixels; }

  int columns = 0;
  int rows = 0;
  std::map<std::pair<int, int>, std::string> cells;
  std::map<int, int> widths;
};

class SqliteStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dsn = "statement" + std::to_string(++counter);
    testenv::addSqliteDsn(dsn, testenv::newTempPath(".db"));
    db = std::make_unique<TDereviDB>("u", "", dsn, "");
    ASSERT_TRUE(db->Connected);
    for (const char* sql : {"CREATE TABLE t (id INTEGER, name VARCHAR(20), at TIMESTAMP)",
                            "INSERT INTO t VALUES (1, 'first', '2026-03-07 14:05:00.500')",
                            "INSERT INTO t VALUES (2, NULL, NULL)",
                            "INSERT INTO t VALUES (3, 'third', '1999-01-02 00:00:00')"})
      ASSERT_TRUE(db->ExecDerevi(sql)) << sql;
  }

  static inline int counter = 0;
  std::unique_ptr<TDereviDB> db;
};

TEST_F(SqliteStatement, BrowseFillsTheGridUpToTheRowLimit) {
  TRecordingGrid grid;
  grid.cells[{7, 7}] = "left over";
  EXPECT_EQ(db->QueryToGrid("SELECT id, name FROM t ORDER BY id", grid, 2), 2);
  EXPECT_EQ(grid.columns, 2);
  EXPECT_EQ(grid.rows, 5 + 2);
  EXPECT_EQ(grid.cells, (std::map<std::pair<int, int>, std::string>{
                            {{0, 0}, "id"}, {{1, 0}, "name"}, {{0, 1}, "1"}, {{1, 1}, "first"},
                            {{0, 2}, "2"}, {{1, 2}, ""}}));
  EXPECT_EQ(grid.widths, (std::map<int, int>{{0, 100}, {1, 200}}));
  // The statement was closed, so the handle is free for the next one.
  EXPECT_EQ(db->QueryToGrid("SELECT id FROM t", grid, 100), 3);
  EXPECT_EQ(db->QueryToGrid("SELECT * FROM nosuch", grid, 100), -1);
  EXPECT_EQ(db->ErrorList.at(0).Message, "[SQLite]no such table: nosuch (1)");
}

TEST_F(SqliteStatement, ValuesAndTimestampsAreReadColumnByColumn) {
  ASSERT_TRUE(db->ExecDerevi("SELECT name, at FROM t ORDER BY id"));
  EXPECT_EQ(db->NumResultCols(), 2);
  SQLLEN size = 0, type = 0;
  std::string name;
  db->GetColumnNameAndType(2, size, name, type);
  EXPECT_EQ(name, "at");

  ASSERT_TRUE(db->Fetch());
  EXPECT_EQ(db->GetData(1, 4), "fir");  // what fits a 4-byte buffer
  QDateTime at;
  ASSERT_TRUE(db->GetDateTime(2, at));
  EXPECT_EQ(at, QDateTime(QDate(2026, 3, 7), QTime(14, 5, 0, 500)));

  ASSERT_TRUE(db->Fetch());
  EXPECT_EQ(db->GetData(1, 64), "");
  EXPECT_FALSE(db->GetDateTime(2, at));  // NULL

  ASSERT_TRUE(db->Fetch());
  EXPECT_EQ(db->GetData(1, 64), "third");
  EXPECT_FALSE(db->Fetch());
  db->CloseQuery();
  // Reading from a closed statement is an error the connection reports.
  EXPECT_EQ(db->GetData(1, 64), "Error");
  EXPECT_FALSE(db->ErrorList.empty());
}

}  // namespace
