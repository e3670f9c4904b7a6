// Pieces of the query window that need no data source: the texts it builds, the grid model and the
// result text view.
#include "ByteChunks.h"
#include "QryThread.h"
#include "ResultText.h"
#include "StringGrid.h"
#include "Work.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {

struct TimeCase {
  qint64 ms;
  const char* text;
};

class ExecutionTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ExecutionTime, IsHoursAndTwoDigitMinutesSecondsAndThreeDigitMilliseconds) {
  EXPECT_EQ(TfrmWork::ExecutionTimeText(GetParam().ms), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutionTime,
    ::testing::Values(TimeCase{5, "Execution time: 0:00:00.005"},
                      TimeCase{50, "Execution time: 0:00:00.050"},
                      TimeCase{2150, "Execution time: 0:00:02.150"},
                      TimeCase{65007, "Execution time: 0:01:05.007"},
                      TimeCase{0, "Execution time: 0:00:00.000"},
                      TimeCase{3599999, "Execution time: 0:59:59.999"},
                      // a run longer than a day does not wrap
                      TimeCase{(25LL * 3600 + 2 * 60 + 3) * 1000 + 4, "Execution time: 25:02:03.004"}));

TEST(CancelledRun, SaysThatLaterStatementsWereNotRunOnlyWhereThereAreAny) {
  EXPECT_EQ(TQryThread::CancelledText(2, 3), "Run cancelled at statement 2 of 3; the statements after it were not run.");
  EXPECT_EQ(TQryThread::CancelledText(3, 3), "Run cancelled at statement 3 of 3.");
  EXPECT_EQ(TQryThread::CancelledText(1, 1), "Run cancelled at statement 1 of 1.");
}

TEST(ErrorRecord, DriverTagsAreStrippedAndTheCodeIsHex) {
  EXPECT_EQ(TfrmWork::ErrorRecordText("[Vendor][Driver]Table missing", "42S02", 207),
            "Table missing (State:42S02, Native Code: CF)");
  EXPECT_EQ(TfrmWork::ErrorRecordText("plain", "HY000", -1),
            "plain (State:HY000, Native Code: FFFFFFFF)");
  EXPECT_EQ(TfrmWork::ErrorRecordText("[a][b][c][d]deep", "S1000", 0),
            "[d]deep (State:S1000, Native Code: 0)");
}

TEST(StringGridModel, CellsRowsAndResizing) {
  TStringGridModel grid;
  grid.SetSize(3, 10);
  grid.SetRow(0, "", {"a", "b"});
  grid.SetRow(2, "2", {"x", ""});
  grid.SetCell(2, 2, "changed");
  grid.SetCell(1, 1, "ü-text");
  EXPECT_EQ(grid.Cell(1, 0), "a");
  EXPECT_EQ(grid.Cell(1, 2), "x");
  EXPECT_EQ(grid.Cell(2, 2), "changed");
  EXPECT_EQ(grid.CellText(1, 1), QString::fromUtf8("ü-text"));
  EXPECT_EQ(grid.Cell(2, 9), "");
  EXPECT_EQ(grid.Cell(7, 1), "");  // outside: empty, no crash
  grid.Publish();
  // The view sees the rows up to the last filled one, not the spare rows beneath.
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.columnCount(), 2);
  EXPECT_EQ(grid.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "b");
  EXPECT_EQ(grid.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2");

  TStringGridModel copy;
  copy.CopyFrom(grid);
  EXPECT_EQ(copy.RowCount(), 10);
  EXPECT_EQ(copy.Cell(2, 2), "changed");
  grid.SetSize(3, 2);  // shrinking drops the rows beyond
  EXPECT_EQ(grid.Cell(1, 2), "");
  grid.SetSize(3, 5);
  EXPECT_EQ(grid.Cell(1, 2), "");
}

TEST(StringGridModel, RowsReachTheViewInBatches) {
  TStringGridModel grid;
  grid.SetSize(2, 1);
  QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
  for (int row = 1; row <= 500; ++row) {
    grid.AddRow();
    grid.SetRow(row, std::to_string(row), {"v" + std::to_string(row)});
  }
  EXPECT_EQ(grid.rowCount(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid.rowCount() == 500; }, 2000));
  EXPECT_LE(inserted.count(), 2);
  EXPECT_EQ(grid.data(grid.index(499, 0), Qt::DisplayRole).toString(), "v500");
}

TEST(StringGridModel, LargeResultCostsLittleMoreThanItsText) {
  TStringGridModel grid;
  grid.SetSize(11, 1);
  std::size_t text = 0;
  const std::vector<std::string> cells(10, "0123456789");
  for (int row = 1; row <= 20000; ++row) {
    grid.AddRow();
    grid.SetRow(row, std::to_string(row), cells);
    text += 100 + std::to_string(row).size();
  }
  EXPECT_LT(double(grid.MemoryUsed()), 2.0 * double(text));
}

// A cell as the grid gives it back: its text, or NULL.
struct GridCell {
  std::string text;
  bool null = false;
};

struct GridRowCase {
  const char* name;
  std::vector<GridCell> cells;  // from column 1 on
};

// Rows whose layout in the store has edges: the width of the cell ends (a row's text up to 255
// bytes, up to 65,535, beyond), NULL beside '', a row with no value cells, 4-byte UTF-8.
std::vector<GridRowCase> GridRowCases() {
  const auto text = [](std::size_t bytes, char fill) { return GridCell{std::string(bytes, fill)}; };
  return {
      {"no value cells", {}},
      {"NULL beside empty texts", {{""}, {"", true}, {"x"}, {"", true}, {""}}},
      {"every cell NULL", {{"", true}, {"", true}}},
      {"255 bytes: one-byte ends", {text(200, 'a'), text(55, 'b')}},
      {"256 bytes: two-byte ends", {text(200, 'a'), text(56, 'b'), {"", true}}},
      {"65,535 bytes: two-byte ends", {text(65534, 'c'), {"d"}, {""}}},
      {"65,536 bytes: four-byte ends", {text(65535, 'c'), {"d"}, {"", true}}},
      {"a long cell after short ones", {{"s"}, {"", true}, text(70000, 'e'), {"t"}}},
      {"four-byte UTF-8", {{"\xF0\x9F\x98\x80 and \xF0\x90\x8D\x88"}, {"\xF0\x9F\x98\x80"}}},
  };
}

TGridRows GridRowsOf(const std::vector<GridCell>& cells, long firstRow, int count) {
  TGridRows rows(int(cells.size()));
  rows.FirstRow = firstRow;
  for (int row = 0; row < count; ++row)
    for (const GridCell& cell : cells) rows.Add(cell.text, cell.null);
  return rows;
}

void ExpectRow(const TStringGridModel& grid, int row, const std::vector<GridCell>& cells) {
  EXPECT_EQ(grid.Cell(0, row), std::to_string(row));
  EXPECT_FALSE(grid.IsNull(0, row));
  for (std::size_t col = 0; col < cells.size(); ++col) {
    SCOPED_TRACE(col + 1);
    EXPECT_EQ(grid.Cell(int(col) + 1, row), cells[col].text);
    EXPECT_EQ(grid.IsNull(int(col) + 1, row), cells[col].null);
  }
}

TEST(StringGridModel, EveryRowLayoutGivesItsCellsBackWholeThroughCopiesAndEdits) {
  for (const GridRowCase& row : GridRowCases()) {
    SCOPED_TRACE(row.name);
    TStringGridModel grid;
    grid.SetSize(int(row.cells.size()) + 1, 1);
    grid.AppendRows(GridRowsOf(row.cells, 1, 2));
    if (row.cells.empty()) {
      // Rows on their way carry no row without value cells: the numbers alone are set.
      grid.SetSize(1, 3);
      grid.SetRow(1, "1", {});
      grid.SetRow(2, "2", {});
    }
    ExpectRow(grid, 1, row.cells);
    ExpectRow(grid, 2, row.cells);
    TStringGridModel copy;
    copy.CopyFrom(grid);
    ExpectRow(copy, 2, row.cells);
    if (row.cells.empty()) continue;
    // Edited from short to long and back, across the ends' widths; the other cells, NULLs among
    // them, stay as they were.
    std::vector<GridCell> edited = row.cells;
    for (const std::size_t bytes : {std::size_t(1), std::size_t(300), std::size_t(70000), std::size_t(0)}) {
      edited.back() = GridCell{std::string(bytes, 'z')};
      grid.SetCell(int(edited.size()), 1, edited.back().text);
      ExpectRow(grid, 1, edited);
      ExpectRow(grid, 2, row.cells);
    }
  }
}

TEST(StringGridModel, ColumnZeroKeepsTextThatIsNotTheRowsNumber) {
  TStringGridModel grid;
  grid.SetSize(2, 4);
  grid.SetRow(1, "1", {"a"});
  grid.SetRow(2, "02", {"b"});
  grid.SetRow(3, "", {"c"});
  EXPECT_EQ(grid.Cell(0, 1), "1");
  EXPECT_EQ(grid.Cell(0, 2), "02");
  EXPECT_EQ(grid.Cell(0, 3), "");
  grid.SetCell(0, 1, "one");
  EXPECT_EQ(grid.Cell(0, 1), "one");
  EXPECT_EQ(grid.Cell(1, 1), "a");
}

TEST(StringGridModel, RowsKeepTheirCellsWhenTheColumnCountChanges) {
  TStringGridModel grid;
  grid.SetSize(3, 3);
  grid.SetRow(1, "1", {"a", "b"});
  grid.SetSize(5, 3);
  EXPECT_EQ(grid.Cell(1, 1), "a");
  EXPECT_EQ(grid.Cell(2, 1), "b");
  EXPECT_EQ(grid.Cell(3, 1), "");
  grid.SetSize(2, 3);
  EXPECT_EQ(grid.Cell(0, 1), "1");
  EXPECT_EQ(grid.Cell(2, 1), "b");
  grid.SetRow(2, "2", {"c"});
  EXPECT_EQ(grid.Cell(1, 2), "c");
  EXPECT_EQ(grid.Cell(2, 2), "");
}

TEST(StringGridModel, RowsPastManyChunksAndSixtyFiveThousandStayInPlace) {
  // 70,000 rows of 100 bytes fill several chunks of the store, so rows of one group of the row
  // index fall into two chunks; edits and a shrink with rows appended again move rows as well.
  const auto value = [](int row) { return std::to_string(row) + std::string(95, char('a' + row % 26)); };
  TStringGridModel grid;
  grid.SetSize(3, 1);
  constexpr int kRows = 70000;
  for (int first = 1; first <= kRows; first += 1000) {
    TGridRows rows(2);
    rows.FirstRow = first;
    for (int row = first; row < first + 1000; ++row) {
      rows.Add(value(row), false);
      rows.Add("", row % 7 == 0);
    }
    grid.AppendRows(rows);
  }
  grid.SetCell(2, 65537, "edited");
  const std::size_t held = grid.MemoryUsed();
  grid.ReleaseSpare();
  EXPECT_LT(grid.MemoryUsed(), held);
  grid.SetSize(3, 69001);
  TGridRows again(2);
  again.FirstRow = 69001;
  for (int row = 69001; row <= kRows; ++row) {
    again.Add(value(row), false);
    again.Add("", row % 7 == 0);
  }
  grid.AppendRows(again);
  ASSERT_EQ(grid.RowCount(), kRows + 1);
  for (int row = 1; row <= kRows; ++row) {
    ASSERT_EQ(grid.Cell(0, row), std::to_string(row));
    ASSERT_EQ(grid.Cell(1, row), value(row));
    ASSERT_EQ(grid.Cell(2, row), row == 65537 ? "edited" : "");
    ASSERT_EQ(grid.IsNull(2, row), row % 7 == 0 && row != 65537) << row;
  }
}

TEST(ByteChunks, RunsStayWhereTheyWerePutWhateverTheirSize) {
  // Runs around and beyond a chunk's size, between small ones, while the store grows from heap
  // chunks into mapped ones (a run over several huge pages, not a multiple of one, among them).
  const std::vector<std::size_t> sizes{0,       1, 1000, (1 << 20) - 1, 7, (1 << 20) + 5, 3 << 20,
                                       2,       0, (9 << 20) + 3,      5, (2 << 20) - 5, 2 << 20, 1};
  TByteChunks chunks;
  std::vector<std::string> runs;
  std::vector<TByteChunks::Place> places;
  std::vector<const char*> addresses;
  std::size_t total = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    runs.emplace_back(sizes[i], char('a' + i));
    places.push_back(chunks.Add(runs.back()));
    addresses.push_back(chunks.View(places.back(), sizes[i]).data());
    total += sizes[i];
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks.View(places[i], runs[i].size()), runs[i]);
    EXPECT_EQ(chunks.View(places[i], runs[i].size()).data(), addresses[i]);
  }
  EXPECT_GE(chunks.Capacity(), total);
  // The last chunk's spare room goes back; every run stays, and the store grows on after it.
  const std::size_t held = chunks.Capacity();
  chunks.ReleaseSpare();
  EXPECT_LT(chunks.Capacity(), held);
  EXPECT_GE(chunks.Capacity(), total);
  runs.emplace_back(3000, 'z');
  places.push_back(chunks.Add(runs.back()));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks.View(places[i], runs[i].size()), runs[i]);
  }
  chunks.Clear();
  EXPECT_EQ(chunks.Capacity(), 0u);
  EXPECT_EQ(chunks.View(chunks.Add("again"), 5), "again");
}

TEST(ResultText, LinesSelectionAndCopy) {
  TResultText view;
  view.resize(300, 200);
  view.show();
  view.AppendLine("first line");
  view.AppendLine("zweite Zeile ü");
  view.AppendLine("");
  EXPECT_EQ(view.LineCount(), 3);
  EXPECT_EQ(view.Line(1), QString::fromUtf8("zweite Zeile ü"));
  EXPECT_EQ(view.Text(), QString::fromUtf8("first line\nzweite Zeile ü\n"));
  view.SelectAll();
  EXPECT_EQ(view.SelectedText(), view.Text());
  view.Copy();
  EXPECT_EQ(QApplication::clipboard()->text(), view.Text());

  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "zw");
  EXPECT_EQ(view.CaretLine(), 1);
  EXPECT_EQ(view.CaretColumn(), 2);

  // Column padding at the ends of lines comes back whole.
  view.SetText(QString::fromUtf8("ä   \n   \nx y  "));
  EXPECT_EQ(view.Line(0), QString::fromUtf8("ä   "));
  EXPECT_EQ(view.Line(1), "   ");
  EXPECT_EQ(view.Text(), QString::fromUtf8("ä   \n   \nx y  "));
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(view.CaretColumn(), 4);
  EXPECT_EQ(view.SelectedText(), QString::fromUtf8("ä   "));

  view.SetText("a\r\nb\nc");
  EXPECT_EQ(view.LineCount(), 3);
  EXPECT_EQ(view.Line(0), "a");
  view.Clear();
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_EQ(view.SelectedText(), "");
}

// Blanks at the end of a line are kept apart from its text in runs of any length, across the
// eight-byte steps they are passed over in, after characters of any width.
TEST(ResultText, TrailingBlanksOfEveryLengthComeBackWhole) {
  TResultText view;
  const std::vector<std::string> lines{
      "", " ", std::string(7, ' '), std::string(8, ' '), std::string(17, ' '), "a",
      "a" + std::string(7, ' '), "a" + std::string(8, ' '), "a" + std::string(9, ' '),
      "a b" + std::string(16, ' '), "1234567 " + std::string(8, ' '), "\xF0\x9F\x98\x80" + std::string(12, ' '),
      " x" + std::string(505, ' '), "x\ty" + std::string(3, ' ')};
  for (const std::string& line : lines) view.AppendLine(line);
  ASSERT_EQ(view.LineCount(), int(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(view.Line(int(i)).toStdString(), lines[i]) << "line " << i;
}

TEST(ResultText, LargeTextCostsLittleMoreThanItself) {
  TResultText view;
  std::size_t text = 0;
  const std::string line(120, 'x');
  for (int i = 0; i < 50000; ++i) {
    view.AppendLine(line);
    text += line.size();
  }
  EXPECT_LT(double(view.MemoryUsed()), 1.5 * double(text));

  // A short value padded to a wide column costs its text, not its blanks.
  view.Clear();
  const std::string padded = "a value" + std::string(505, ' ');
  for (int i = 0; i < 50000; ++i) view.AppendLine(padded);
  EXPECT_LT(double(view.MemoryUsed()), 0.2 * 50000 * double(padded.size()));
  EXPECT_EQ(view.Line(49999).toStdString(), padded);
}

}  // namespace
