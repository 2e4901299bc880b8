// The game's one random generator: Random(n) gives 0 .. n-1, uniformly.
// It is seeded once at start-up from the board's clock, so a headless run
// on the virtual clock draws the same numbers every time. The rats depend
// on the order of the draws, so every user shares this one instance.
#pragma once
#include <cstdint>

namespace knuffix::play {

class RandomGenerator {
 public:
  void Seed(uint32_t seed) { state_ = seed; }

  // 0 .. n-1; 0 for n = 0. A 32-bit linear congruential step; the high bits
  // of the state pick the number, since the low ones repeat quickly.
  uint32_t Random(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return uint32_t((uint64_t(state_) * n) >> 32);
  }

  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 0;
};

}  // namespace knuffix::play
