// Finding a stored row's cells through a cursor that a reader keeps from read to read.
#include "ado/AdoRowStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Cells = std::vector<std::optional<std::string>>;  // nullopt: NULL

std::vector<ado::FieldInfo> Fields(size_t count) {
  std::vector<ado::FieldInfo> fields(count);
  for (ado::FieldInfo& field : fields) field.type = ado::adVarChar;
  return fields;
}

void Append(ado::RowStore& store, const Cells& row) {
  for (const std::optional<std::string>& cell : row) {
    if (cell) {
      store.AppendCell(*cell);
    } else {
      store.AppendNullCell();
    }
  }
  store.EndRow();
}

std::optional<std::string> CellAt(const ado::RowStore& store, size_t row, int field, ado::RowStore::CellCursor& cursor) {
  std::string_view bytes;
  if (!store.Cell(row, field, bytes, cursor)) return std::nullopt;
  return std::string(bytes);
}

struct CellRead {
  size_t row;
  int field;
};

// One cursor through reads in order, backwards, repeated, skipping and across rows finds every
// cell; after Clear the next rows stand where the old ones stood, and after ReplaceRow a row
// stands elsewhere: the cursor still finds their cells, not the old rows' ones.
TEST(RowStore, ACursorFindsEveryCellWhateverTheOrderOfReads) {
  const std::vector<Cells> first = {{"a", "", std::nullopt, "dddd"}, {"bb", std::nullopt, "ccc", ""}};
  const std::vector<Cells> second = {{"xyz", "yy", "zzz", std::nullopt}, {std::nullopt, "long second text", "q", "r"}};
  const CellRead reads[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 3}, {0, 1}, {0, 0}, {0, 2}, {1, 3},
                        {1, 0}, {1, 2}, {0, 1}, {1, 1}, {1, 1}, {0, 3}, {1, 0}};
  ado::RowStore store(Fields(4));
  ado::RowStore::CellCursor cursor;
  for (const Cells& row : first) Append(store, row);
  for (const CellRead& read : reads) {
    EXPECT_EQ(CellAt(store, read.row, read.field, cursor), first[read.row][read.field]) << read.row << ", " << read.field;
  }
  // The cursor stands in row 0 before field 1 when the rows are cleared.
  EXPECT_EQ(CellAt(store, 0, 0, cursor), "a");
  store.Clear();
  for (const Cells& row : second) Append(store, row);
  EXPECT_EQ(CellAt(store, 0, 2, cursor), "zzz");
  for (const CellRead& read : reads) {
    EXPECT_EQ(CellAt(store, read.row, read.field, cursor), second[read.row][read.field]) << read.row << ", " << read.field;
  }
  EXPECT_EQ(CellAt(store, 1, 0, cursor), std::nullopt);
  store.ReplaceRow(1, {ado::Variant::FromText("new"), ado::Variant::Null(), ado::Variant::FromText("n2"), ado::Variant::Null()});
  EXPECT_EQ(CellAt(store, 1, 1, cursor), std::nullopt);
  EXPECT_EQ(CellAt(store, 1, 2, cursor), "n2");
  EXPECT_EQ(CellAt(store, 1, 0, cursor), "new");
}

// Rows are built straight in the store's blocks, which grow from 4 KB: a row that does not fit
// where it began moves to a new block as far as it is built, also when it began a block of its
// own or outgrows any block so far, and a replaced row is built the same way. Every cell of every
// row reads back.
TEST(RowStore, RowsThatOutgrowTheirBlockKeepEveryCell) {
  const std::string kilobyte(1000, 'k');
  std::vector<Cells> rows = {
      {std::string(3000, 'a'), std::string(3000, 'b'), std::nullopt},  // outgrows the first block it began
      {"", std::nullopt, std::nullopt},                                // short rows after it
      {std::string(20000, 'c'), "x", std::string(130, 'h')},            // larger than any block so far
  };
  for (int i = 0; i < 40; ++i) rows.push_back({kilobyte + std::to_string(i), std::nullopt, std::to_string(i)});
  rows.push_back({std::nullopt, std::nullopt, std::nullopt});
  ado::RowStore store(Fields(3));
  for (const Cells& row : rows) Append(store, row);
  store.ReplaceRow(1, {ado::Variant::FromText(QString(5000, u'r')), ado::Variant::Null(), ado::Variant::FromText("s")});
  rows[1] = {std::string(5000, 'r'), std::nullopt, "s"};
  store.FinishReading();
  ado::RowStore::CellCursor cursor;
  for (size_t row = 0; row < rows.size(); ++row) {
    for (int field = 0; field < 3; ++field) {
      EXPECT_EQ(CellAt(store, row, field, cursor), rows[row][static_cast<size_t>(field)]) << row << ", " << field;
    }
  }
}

}  // namespace
