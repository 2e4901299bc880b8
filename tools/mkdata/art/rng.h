// A tiny seeded generator for scattering details; every picture gets its
// own seed, so the data is the same on every build.
#pragma once
#include <cstdint>

namespace knuffix::mkdata::art {

class Scatter {
 public:
  explicit Scatter(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // 0 .. n - 1
  int Below(int n) { return int(Next() % uint32_t(n)); }
  // [0, 1)
  float Unit() { return float(Next() & 0xFFFF) / 65536.0f; }

 private:
  uint32_t state_;
};

}  // namespace knuffix::mkdata::art
