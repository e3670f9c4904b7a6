#pragma once
// TByteChunks: runs of bytes stored one after another in large chunks that never move, so a text
// put there stays where it was put and a large result costs little more than its bytes. Chunks are
// not cleared when they are made: every byte handed out is written by its caller, and filling a
// result touches its memory once. Once a store is large its chunks are mapped on huge-page
// boundaries and asked for huge pages: first touch of fresh memory is what filling a large result
// costs, and a huge page takes one fault where small pages take 512.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TByteChunks {
 public:
  struct Place {
    std::uint32_t chunk = 0;
    std::uint32_t offset = 0;
  };

  TByteChunks() = default;
  TByteChunks(const TByteChunks&) = delete;
  TByteChunks& operator=(const TByteChunks&) = delete;
  ~TByteChunks();

  // Room for `count` bytes in one run, for the caller to fill; `place` tells where it is.
  char* Reserve(std::size_t count, Place& place);
  // Copies `bytes` into the store.
  Place Add(std::string_view bytes);
  const char* At(Place place) const { return chunks_[place.chunk].bytes + place.offset; }
  std::string_view View(Place place, std::size_t length) const { return {At(place), length}; }
  // Gives back the room of the last chunk that no run uses yet; a later run takes a new chunk. A
  // store that has stopped growing then holds little more than its runs.
  void ReleaseSpare();
  void Clear();
  // Bytes held, used or not.
  std::size_t Capacity() const { return capacity_; }

 private:
  struct Chunk {
    char* bytes;
    std::size_t size;
    bool mapped;  // from mmap rather than the heap
  };
  void AddChunk(std::size_t atLeast);
  static void Release(const Chunk& chunk);

  std::vector<Chunk> chunks_;
  std::size_t used_ = 0;  // bytes used in the last chunk
  std::size_t capacity_ = 0;
};
