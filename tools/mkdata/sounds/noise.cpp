#include "sounds/noise.h"

namespace knuffix::mkdata {

// splitmix64: every seed, even 0, gives a full-quality sequence.
uint64_t Noise::NextBits() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Noise::Unit() { return double(NextBits() >> 11) * (1.0 / 9007199254740992.0); }

double Noise::Next() { return 2.0 * Unit() - 1.0; }

}  // namespace knuffix::mkdata
