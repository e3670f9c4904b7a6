/*
 * Keeps a recordset's rows as runs of cells in a chain of growing blocks, each cell being a
 * base-128 header followed by the driver's raw bytes. A row is built by appending cells in field
 * order and ending it, which records where the row starts; ReplaceRow builds a fresh copy at the
 * end and repoints the row. Reading walks a row's headers from its start, or from where a
 * CellCursor stopped, up to the wanted field. DecodeCell then turns those bytes into a typed
 * Variant by the field's type, and CellBytes gives the bytes an edited value is stored as.
 */
#include "AdoRowStore.h"

#include "AdoError.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

namespace ado {
namespace {

// Blocks grow from small (a one-row result stays small) to this size.
constexpr size_t kFirstBlockBytes = 4096;
constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr std::uint64_t kNullHeader = 1;
// Ten groups of seven bits cover any 64-bit header.
constexpr size_t kMostHeaderBytes = 10;

// Writes seven bits per byte, low bits first, setting the top bit on every byte but the last; a
// 200-byte value has header 400 and is written as 0x90, 0x03.
char* PutHeader(char* at, std::uint64_t header) {
  while (header >= 0x80) {
    *at++ = static_cast<char>(header | 0x80);
    header >>= 7;
  }
  *at++ = static_cast<char>(header);
  return at;
}

std::uint64_t NewEpoch() {
  static std::atomic<std::uint64_t> next{1};
  // Only uniqueness matters here, so relaxed ordering is enough.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Reads what PutHeader wrote and leaves `at` on the first byte after the header.
std::uint64_t TakeHeader(const char*& at) {
  std::uint64_t header = 0;
  for (int shift = 0;; shift += 7) {
    auto byte = static_cast<unsigned char>(*at++);
    header |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return header;
  }
}

template <typename Number>
bool ParseWhole(std::string_view text, Number& value) {
  const char* begin = text.data();
  // from_chars rejects a leading '+', so it is stepped over; the whole text must still be
  // consumed.
  if (!text.empty() && text.front() == '+') ++begin;
  auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

template <typename Real>
bool ParseReal(std::string_view text, Real& value) {
  // A driver may write reals with the process locale's decimal comma.
  std::string dotted(text);
  // "1,5" becomes "1.5" before parsing.
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  auto [end, error] = std::from_chars(dotted.data(), dotted.data() + dotted.size(), value);
  return !dotted.empty() && error == std::errc() && end == dotted.data() + dotted.size();
}

// "300" in a vtUI1 field parses as a whole number, fails the conversion and is kept as an
// eight-byte integer; "1.5" is not whole and becomes a Decimal, and anything else stays text.
Variant IntegerCell(std::string_view bytes, VarType held, const QString& text) {
  std::int64_t number = 0;
  if (ParseWhole(bytes, number)) {
    try {
      return Variant::FromI8(number).ConvertTo(held);
    } catch (const ComError&) {
      return Variant::FromI8(number);  // wider than the declared type (SQLite keeps any integer)
    }
  }
  if (std::optional<Decimal> exact = Decimal::Parse(text)) return Variant::FromDecimal(*exact);
  return Variant::FromText(text);
}

}  // namespace

Variant DecodeCell(std::string_view bytes, const FieldInfo& field) {
  VarType held = VarTypeFor(field.type);
  if (held == vtBytes) return Variant::FromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Parsed unsigned, since values above the largest int64 would not fit in a signed parse; a
  // failed parse reaches the switch and is kept as text.
  if (held == vtUI8) {
    std::uint64_t number = 0;
    if (ParseWhole(bytes, number)) return Variant::FromUI8(number);
  }
  if (held == vtR8) {
    // A driver may describe a decimal column as a double (SQLite's NUMERIC) yet write its digits.
    if (std::optional<Decimal> exact = DecimalBeyondDouble(bytes)) return Variant::FromDecimal(*exact);
    double number = 0;
    if (ParseReal(bytes, number)) return Variant::FromR8(number);
  }
  if (held == vtR4) {
    float number = 0;
    if (ParseReal(bytes, number)) return Variant::FromR4(number);
  }
  // The cell is read as UTF-8 for the remaining types.
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  switch (held) {
    case vtI1:
    case vtI2:
    case vtI4:
    case vtI8:
    case vtUI1:
    case vtUI2:
    case vtUI4: return IntegerCell(bytes, held, text);
    // vtUI8, vtR4 and vtR8 only reach this point when their parse above failed.
    case vtText:
    case vtUI8:
    case vtR4:
    case vtR8: return Variant::FromText(text);
    case vtGuid: return Variant::FromGuid(text);
    case vtDecimal:
      if (std::optional<Decimal> number = Decimal::Parse(text)) return Variant::FromDecimal(*number);
      return Variant::FromText(text);
    case vtDate:
      if (std::optional<DateTimeValue> date = DateTimeValue::Parse(text)) return Variant::FromDate(*date);
      return Variant::FromText(text);
    default:
      try {
        return Variant::FromText(text).ConvertTo(held);
      } catch (const ComError&) {
        return Variant::FromText(text);  // kept as the driver wrote it rather than lost
      }
  }
}

QByteArray CellBytes(const Variant& value) {
  switch (value.Type()) {
    case vtBytes: return value.BytesValue();
    // Stored as "1" or "0".
    case vtBool: return value.BoolValue() ? QByteArray("1") : QByteArray("0");
    default: return value.ToPlainText().toUtf8();
  }
}

RowStore::RowStore(std::vector<FieldInfo> fields) : fields_(std::move(fields)), epoch_(NewEpoch()) {}

void RowStore::AppendCell(std::string_view bytes) {
  // Room for the longest header is asked for, so the whole cell fits in the row's block.
  char* at = RoomFor(kMostHeaderBytes + bytes.size());
  // Lengths are shifted left one bit, so every non-NULL header is even and cannot equal the NULL
  // header 1; a 3-byte cell has header 6.
  char* cell = PutHeader(at, std::uint64_t{bytes.size()} << 1);
  if (!bytes.empty()) std::memcpy(cell, bytes.data(), bytes.size());
  // Counts only the header bytes actually written.
  blockUsed_ += static_cast<size_t>(cell - at) + bytes.size();
  ++pendingCells_;
}

void RowStore::AppendNullCell() {
  *RoomFor(1) = static_cast<char>(kNullHeader);
  ++blockUsed_;
  ++pendingCells_;
}

const char* RowStore::EndBuiltRow() {
  while (pendingCells_ < static_cast<int>(fields_.size())) AppendNullCell();
  // Makes sure a block exists, so blocks_.back() is valid even for a row with no fields.
  RoomFor(0);  // a row without fields still has a place
  const char* row = blocks_.back().get() + rowStart_;
  rowStart_ = blockUsed_;
  pendingCells_ = 0;
  return row;
}

void RowStore::EndRow() {
  rows_.push_back(EndBuiltRow());
  deleted_.push_back(false);
}

void RowStore::EncodeCell(const Variant& value) {
  if (value.IsEmptyOrNull()) {
    AppendNullCell();
    return;
  }
  QByteArray bytes = CellBytes(value);
  AppendCell(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void RowStore::AppendRow(const Row& values) {
  for (const Variant& value : values) EncodeCell(value);
  EndRow();
}

void RowStore::ReplaceRow(size_t row, const Row& values) {
  for (const Variant& value : values) EncodeCell(value);
  // The row keeps its deleted flag; only its start pointer changes.
  rows_[row] = EndBuiltRow();
}

void RowStore::FinishReading() {
  rows_.shrink_to_fit();
  deleted_.shrink_to_fit();
}

void RowStore::Clear() {
  // Kept blocks take new rows at old addresses, so the new epoch stops old cursors from matching
  // them.
  epoch_ = NewEpoch();
  rows_.clear();
  deleted_.clear();
  // Blocks are dropped only when there are several; the last one is kept with its size.
  if (blocks_.size() > 1) {
    std::unique_ptr<char[]> last = std::move(blocks_.back());
    blocks_.clear();
    blocks_.push_back(std::move(last));
    blockBytes_ = blockSize_;
  }
  blockUsed_ = 0;
  rowStart_ = 0;
}

char* RowStore::NewBlockFor(size_t bytes) {
  const size_t built = blockUsed_ - rowStart_;
  // Each block doubles the last one, kept between 4 KiB and 1 MiB, but is large enough for the
  // built part of the row plus `bytes`; the first block is 4096.
  const size_t size = std::max(std::clamp(blockSize_ * 2, kFirstBlockBytes, kBlockBytes), built + bytes);
  auto block = std::make_unique_for_overwrite<char[]>(size);  // written before it is read
  // Copies the unfinished row so it stays in one piece.
  if (built > 0) std::memcpy(block.get(), blocks_.back().get() + rowStart_, built);
  // rowStart_ 0 means no ended row lies in the old block, so it can go.
  if (!blocks_.empty() && rowStart_ == 0) {
    // The old block held only this row's start.
    blockBytes_ -= blockSize_;
    blocks_.pop_back();
  }
  blocks_.push_back(std::move(block));
  blockBytes_ += size;
  blockSize_ = size;
  blockUsed_ = built;
  rowStart_ = 0;
  return blocks_.back().get() + blockUsed_;
}

bool RowStore::Cell(size_t row, int field, std::string_view& bytes) const {
  CellCursor fromStart;
  return Cell(row, field, bytes, fromStart);
}

bool RowStore::Cell(size_t row, int field, std::string_view& bytes, CellCursor& cursor) const {
  const char* start = rows_[row];
  // A cursor of another epoch, another row, or already past `field` starts over at the row's first
  // cell.
  if (cursor.epoch != epoch_ || cursor.row != start || cursor.field > field) cursor = {epoch_, start, 0, start};
  for (;; ++cursor.field) {
    std::uint64_t header = TakeHeader(cursor.at);
    // A NULL cell has no bytes; header 6 means 3 bytes.
    size_t length = header == kNullHeader ? 0 : static_cast<size_t>(header >> 1);
    const char* cell = cursor.at;
    cursor.at += length;
    if (cursor.field == field) {
      bytes = std::string_view(cell, length);
      // Leaves the cursor on the next field, so reading fields in order never rewalks the row.
      ++cursor.field;
      return header != kNullHeader;
    }
  }
}

Variant RowStore::Value(size_t row, int field) const {
  CellCursor fromStart;
  return Value(row, field, fromStart);
}

Variant RowStore::Value(size_t row, int field, CellCursor& cursor) const {
  std::string_view bytes;
  if (!Cell(row, field, bytes, cursor)) return Variant::Null();
  return DecodeCell(bytes, fields_[field]);
}

Row RowStore::Values(size_t row) const {
  Row values;
  values.reserve(fields_.size());
  // One walk of the row: a find or a filter decodes every row whole.
  CellCursor cursor;
  for (size_t field = 0; field < fields_.size(); ++field) values.push_back(Value(row, static_cast<int>(field), cursor));
  return values;
}

size_t RowStore::MemoryBytes() const {
  // deleted_ is counted as one bit per flag.
  return blockBytes_ + rows_.capacity() * sizeof(const char*) + deleted_.capacity() / 8;
}

}  // namespace ado
