#include "ByteChunks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kSmallChunkBytes = 1 << 20;
// From this size on a store takes mapped chunks of whole huge pages: a small one (a few messages)
// keeps to the heap, where a huge page would make its first byte cost 2 MB.
constexpr std::size_t kLargeStoreBytes = 4 << 20;
constexpr std::size_t kHugePageBytes = 2 << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// `bytes` (a multiple of kHugePageBytes) of fresh memory starting on a huge-page boundary.
char* MapAligned(std::size_t bytes) {
  const std::size_t span = bytes + kHugePageBytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(mapped);
  char* aligned = start + (kHugePageBytes - reinterpret_cast<std::uintptr_t>(start) % kHugePageBytes) %
                              kHugePageBytes;
  const std::size_t head = std::size_t(aligned - start);
  if (head > 0) munmap(start, head);
  if (span - head > bytes) munmap(aligned + bytes, span - head - bytes);
  // Only a hint: where huge pages are off the chunk works with small ones.
  madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace

TByteChunks::~TByteChunks() { Clear(); }

void TByteChunks::AddChunk(std::size_t atLeast) {
  Chunk chunk{};
  if (capacity_ < kLargeStoreBytes) {
    chunk.size = std::max(atLeast, kSmallChunkBytes);
    chunk.bytes = new char[chunk.size];
  } else {
    chunk.size = RoundUp(std::max(atLeast, kHugePageBytes), kHugePageBytes);
    chunk.bytes = MapAligned(chunk.size);
    chunk.mapped = true;
  }
  chunks_.push_back(chunk);
  capacity_ += chunk.size;
  used_ = 0;
}

void TByteChunks::Release(const Chunk& chunk) {
  if (chunk.mapped) munmap(chunk.bytes, chunk.size);
  else delete[] chunk.bytes;
}

char* TByteChunks::Reserve(std::size_t count, Place& place) {
  if (chunks_.empty() || used_ + count > chunks_.back().size) AddChunk(count);
  place = {std::uint32_t(chunks_.size() - 1), std::uint32_t(used_)};
  used_ += count;
  return chunks_.back().bytes + place.offset;
}

TByteChunks::Place TByteChunks::Add(std::string_view bytes) {
  Place place;
  char* out = Reserve(bytes.size(), place);
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
  return place;
}

void TByteChunks::ReleaseSpare() {
  // Heap chunks belong to small stores, whose spare room is not worth a new chunk later.
  if (chunks_.empty() || !chunks_.back().mapped) return;
  Chunk& last = chunks_.back();
  const std::size_t keep = RoundUp(std::max<std::size_t>(used_, 1), std::size_t(sysconf(_SC_PAGESIZE)));
  if (keep >= last.size) return;
  munmap(last.bytes + keep, last.size - keep);
  capacity_ -= last.size - keep;
  last.size = keep;
}

void TByteChunks::Clear() {
  for (const Chunk& chunk : chunks_) Release(chunk);
  chunks_.clear();
  used_ = capacity_ = 0;
}
