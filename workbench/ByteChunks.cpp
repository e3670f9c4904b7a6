#include "ByteChunks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

}  // namespace

char* TByteChunks::Reserve(std::size_t count, Place& place) {
  if (chunks_.empty() || used_ + count > lastSize_) {
    lastSize_ = std::max(count, kChunkBytes);
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(lastSize_));
    capacity_ += lastSize_;
    used_ = 0;
  }
  place = {std::uint32_t(chunks_.size() - 1), std::uint32_t(used_)};
  used_ += count;
  return chunks_.back().get() + place.offset;
}

TByteChunks::Place TByteChunks::Add(std::string_view bytes) {
  Place place;
  char* out = Reserve(bytes.size(), place);
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return place;
}

void TByteChunks::Clear() {
  chunks_.clear();
  lastSize_ = used_ = capacity_ = 0;
}
