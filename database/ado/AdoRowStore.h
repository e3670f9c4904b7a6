#pragma once
// The rows of a client-side recordset, held compactly: each row is one run of cells in large
// shared blocks, a cell being a short length header and the value's bytes exactly as the driver
// gave them as text (binary values as their bytes). A cell becomes a typed Variant only when it
// is read, by the field's type, so no value is rounded on its way into the cache.
#include "AdoField.h"
#include "AdoVariant.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

using Row = std::vector<Variant>;

class RowStore {
 public:
  explicit RowStore(std::vector<FieldInfo> fields);

  const std::vector<FieldInfo>& Fields() const { return fields_; }
  size_t RowCount() const { return rows_.size(); }

  // A row is built cell by cell, in field order, then ended.
  void AppendCell(std::string_view bytes);
  void AppendNullCell();
  void EndRow();
  void AppendRow(const Row& values);
  // Later rows are appended; the old cells stay unused in their block.
  void ReplaceRow(size_t row, const Row& values);
  // Gives back the spare room of the row index once reading is done.
  void FinishReading();
  // Drops every row; the largest block stays, to take the next rows.
  void Clear();

  // Where a reader stands in a row's cells, so that reading a row's fields in order walks the
  // row once.
  struct CellCursor {
    std::uint64_t epoch = 0;
    const char* row = nullptr;
    int field = 0;
    const char* at = nullptr;
  };
  // The cell of `field` in a row: its bytes, or false for NULL.
  bool Cell(size_t row, int field, std::string_view& bytes) const;
  // The same, going on from `cursor` where it stands in that row before `field`.
  bool Cell(size_t row, int field, std::string_view& bytes, CellCursor& cursor) const;
  Variant Value(size_t row, int field) const;
  Row Values(size_t row) const;
  bool IsDeleted(size_t row) const { return deleted_[row]; }
  void MarkDeleted(size_t row) { deleted_[row] = true; }
  // Bytes held for rows: blocks, the row index and the deleted flags.
  size_t MemoryBytes() const;

 private:
  // Room for `bytes` more of the row being built, which stays whole in one block: a row that
  // outgrows its block moves, as far as it is built, to a new one.
  char* RoomFor(size_t bytes) {
    if (!blocks_.empty() && blockUsed_ + bytes <= blockSize_) return blocks_.back().get() + blockUsed_;
    return NewBlockFor(bytes);
  }
  char* NewBlockFor(size_t bytes);
  // Ends the row being built: fills its missing cells with NULL; returns where it starts.
  const char* EndBuiltRow();
  void EncodeCell(const Variant& value);
  Variant Value(size_t row, int field, CellCursor& cursor) const;

  std::vector<FieldInfo> fields_;
  // New for every store and after every Clear, whose blocks take new rows at the old rows'
  // addresses: a cursor of another epoch stands nowhere.
  std::uint64_t epoch_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = 0;
  size_t blockSize_ = 0;
  size_t blockBytes_ = 0;
  size_t rowStart_ = 0;  // where the row being built starts in the last block
  std::vector<const char*> rows_;
  std::vector<bool> deleted_;
  int pendingCells_ = 0;
};

// The value a cell's text stands for in a field of this type; a text the type cannot hold
// exactly (a NaN numeric, 1.5 in an INTEGER column of SQLite) keeps its exact form instead.
Variant DecodeCell(std::string_view bytes, const FieldInfo& field);
// The bytes a value is kept as: what DecodeCell reads back to the same value.
QByteArray CellBytes(const Variant& value);

}  // namespace ado
