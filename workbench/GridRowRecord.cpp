/*
 * Packs one row's cell texts into a single byte record and reads cells back from it. Write adds up
 * the row's text, picks the narrowest end width and reserves exactly header plus text in the
 * store. It then fills the header byte, the optional count, the running ends, the optional NULL
 * bits and the bytes. The constructor parses the same layout in the same order into pointers,
 * after which Cell, IsNull and End read in place without copying. The record must therefore
 * outlive any reader built on it.
 */
#include "GridRowRecord.h"

#include <bit>
#include <cstring>

namespace {

enum : unsigned char {
  kWidthBits = 0x03,  // the ends' width: 1 << bits bytes
  kHasNulls = 0x04,
  kNumbered = 0x08,
  kOwnCount = 0x10,  // a 4-byte cell count follows the header
};

// The ends are written as the low bytes of a 4-byte end.
static_assert(std::endian::native == std::endian::little);

// The width must hold the largest end, which is the row's total text length: 300 bytes of text
// need 2-byte ends, 70000 need 4.
unsigned WidthBits(std::size_t length) { return length <= 0xFF ? 0 : length <= 0xFFFF ? 1 : 2; }

bool NullAt(const std::vector<bool>* nulls, std::size_t cell) {
  return nulls && cell < nulls->size() && (*nulls)[cell];
}

}  // namespace

TGridRowRecord::TGridRowRecord(const char* record, int columns) {
  const auto* at = reinterpret_cast<const unsigned char*>(record);
  const unsigned char header = *at++;
  cells_ = columns;
  if (header & kOwnCount) {
    std::uint32_t count = 0;
    std::memcpy(&count, at, sizeof count);
    cells_ = int(count);
    at += sizeof count;
  }
  first_ = (header & kNumbered) ? 1 : 0;
  width_ = 1u << (header & kWidthBits);
  ends_ = at;
  // A numbered row stores no end for column 0, so there are cells_ - first_ ends, but the NULL
  // bits still cover every cell, column 0 included.
  at += std::size_t(cells_ - first_) * width_;
  if (header & kHasNulls) {
    nulls_ = at;
    at += (std::size_t(cells_) + 7) / 8;
  }
  bytes_ = reinterpret_cast<const char*>(at);
}

TByteChunks::Place TGridRowRecord::Write(TByteChunks& store, const std::vector<std::string_view>& cells,
                                         const std::vector<bool>* nulls, bool numbered, int columns) {
  const std::size_t count = cells.size();
  // An empty row is never marked numbered, so first never exceeds count and count - first cannot
  // wrap.
  const std::size_t first = numbered && count > 0 ? 1 : 0;
  std::size_t length = 0;
  bool anyNull = false;
  for (std::size_t cell = first; cell < count; ++cell) {
    length += cells[cell].size();
    anyNull = anyNull || NullAt(nulls, cell);
  }
  const unsigned widthBits = WidthBits(length);
  const std::size_t width = std::size_t(1) << widthBits;
  // The count is written only when it differs from `columns`, so the reader must be given the same
  // column count the writer used.
  const bool ownCount = count != std::size_t(columns);
  const std::size_t head = 1 + (ownCount ? sizeof(std::uint32_t) : 0) + (count - first) * width +
                           (anyNull ? (count + 7) / 8 : 0);
  TByteChunks::Place place;
  auto* out = reinterpret_cast<unsigned char*>(store.Reserve(head + length, place));
  *out++ = static_cast<unsigned char>(widthBits | (anyNull ? kHasNulls : 0) | (first ? kNumbered : 0) |
                                      (ownCount ? kOwnCount : 0));
  if (ownCount) {
    const auto own = std::uint32_t(count);
    std::memcpy(out, &own, sizeof own);
    out += sizeof own;
  }
  unsigned char* ends = out;
  unsigned char* nullBits = ends + (count - first) * width;
  char* bytes = reinterpret_cast<char*>(nullBits + (anyNull ? (count + 7) / 8 : 0));
  if (anyNull) std::memset(nullBits, 0, (count + 7) / 8);
  std::uint32_t end = 0;
  for (std::size_t cell = first; cell < count; ++cell) {
    const std::string_view text = cells[cell];
    if (!text.empty()) std::memcpy(bytes + end, text.data(), text.size());
    end += std::uint32_t(text.size());
    // Copies the low `width` bytes of the running end, which on a little-endian machine hold its
    // value: end 300 at width 2 stores exactly its two low bytes.
    std::memcpy(ends + (cell - first) * width, &end, width);
    if (NullAt(nulls, cell)) nullBits[cell / 8] |= static_cast<unsigned char>(1u << (cell % 8));
  }
  return place;
}

std::uint32_t TGridRowRecord::End(int cell) const {
  // A numbered column 0 has no stored text, so its end is 0 and the next cell starts at byte 0.
  if (cell < first_) return 0;
  const unsigned char* at = ends_ + std::size_t(cell - first_) * width_;
  switch (width_) {
    case 1:
      return *at;
    case 2: {
      std::uint16_t end;
      std::memcpy(&end, at, sizeof end);
      return end;
    }
    default: {
      std::uint32_t end;
      std::memcpy(&end, at, sizeof end);
      return end;
    }
  }
}

std::string_view TGridRowRecord::Cell(int cell) const {
  // Each cell runs from the previous cell's end to its own: with ends 3 and 8, cell 1 is bytes 3
  // to 7, length 5.
  const std::uint32_t begin = cell == 0 ? 0 : End(cell - 1);
  return {bytes_ + begin, End(cell) - begin};
}

bool TGridRowRecord::IsNull(int cell) const {
  // Without NULL bits no cell is NULL; otherwise the bit index is the cell number itself, column 0
  // included.
  return nulls_ && (nulls_[cell / 8] >> (cell % 8)) & 1u;
}
