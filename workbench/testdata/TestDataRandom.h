#pragma once
// The random generator of test-data runs: a 32-bit state updated as state * 22695477 + 1 whose
// draws are bits 16 to 30 (0 to 32767). A run seeds it once, so a fixed seed repeats a run.
#include <cstdint>

class TTestDataRandom {
 public:
  // Sets the state and drops the first draw.
  void Seed(std::uint32_t seed) {
    state_ = seed;
    Next();
  }
  int Next() {
    state_ = state_ * 22695477u + 1u;
    return int((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_ = 1;
};
