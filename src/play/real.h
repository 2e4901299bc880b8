// The game's real numbers. Every real computation of the game (the sine
// tables, the slider's step, the time bar, the roundings of the game loop,
// the menu and the result screen) goes through `Real`, so the two builds
// differ only here: the first uses the processor's floating point, the
// second (KNUFFIX_SOFT_REAL) a software implementation.
#pragma once
#include <cmath>
#include <cstdint>

namespace knuffix::play {

// The processor's arithmetic: an IEEE double.
class HardReal {
 public:
  constexpr HardReal() = default;
  constexpr HardReal(int32_t i) : v_(i) {}  // NOLINT: integers convert as in the game's formulas
  // num / den, computed as a division of reals (0.316 is Ratio(316, 1000)).
  static HardReal Ratio(int32_t num, int32_t den) { return HardReal(num) / HardReal(den); }
  static HardReal Pi() { return HardReal::FromDouble(3.14159265358979323846); }

  friend HardReal operator+(HardReal a, HardReal b) { return FromDouble(a.v_ + b.v_); }
  friend HardReal operator-(HardReal a, HardReal b) { return FromDouble(a.v_ - b.v_); }
  friend HardReal operator*(HardReal a, HardReal b) { return FromDouble(a.v_ * b.v_); }
  friend HardReal operator/(HardReal a, HardReal b) { return FromDouble(a.v_ / b.v_); }
  friend bool operator<(HardReal a, HardReal b) { return a.v_ < b.v_; }
  friend bool operator==(HardReal a, HardReal b) { return a.v_ == b.v_; }

  // To the nearest integer, halves away from zero.
  int32_t Round() const { return int32_t(std::lround(v_)); }
  // Toward zero.
  int32_t Trunc() const { return int32_t(v_); }
  HardReal Sin() const { return FromDouble(std::sin(v_)); }
  HardReal Cos() const { return FromDouble(std::cos(v_)); }

 private:
  static HardReal FromDouble(double d) {
    HardReal r;
    r.v_ = d;
    return r;
  }
  double v_ = 0;
};

#ifdef KNUFFIX_SOFT_REAL
}  // namespace knuffix::play
#include "play/soft_real.h"
namespace knuffix::play {
using Real = SoftReal;
#else
using Real = HardReal;
#endif

}  // namespace knuffix::play
