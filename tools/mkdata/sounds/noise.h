// A seeded noise generator, so that the data is the same on every build
// (no library generator, whose sequence may differ between versions).
#pragma once
#include <cstdint>

namespace knuffix::mkdata {

class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  // Uniform in [-1, 1).
  double Next();
  // Uniform in [0, 1).
  double Unit();

 private:
  uint64_t NextBits();
  uint64_t state_;
};

}  // namespace knuffix::mkdata
