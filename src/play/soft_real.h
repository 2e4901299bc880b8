// The second build's real numbers: binary floating point computed with
// integer operations only. A SoftReal holds the 64 bits of an IEEE double
// and every operation rounds to the nearest value, ties to even, exactly as
// the processor does, so sums, products and quotients come out bit for bit
// the same in both builds. Sine and cosine are evaluated from their series
// in this arithmetic; they may differ from the processor's library in the
// last bit, which none of the game's rounded results can see.
#pragma once
#include <bit>
#include <cstdint>

namespace knuffix::play {

class SoftReal {
 public:
  constexpr SoftReal() = default;
  constexpr SoftReal(int32_t i) : bits_(FromInt(i)) {}  // NOLINT: integers convert as in the game's formulas
  static SoftReal Ratio(int32_t num, int32_t den) { return SoftReal(num) / SoftReal(den); }
  static constexpr SoftReal Pi() { return FromBits(0x400921FB54442D18); }

  friend SoftReal operator+(SoftReal a, SoftReal b);
  friend SoftReal operator-(SoftReal a, SoftReal b) { return a + b.Negated(); }
  friend SoftReal operator*(SoftReal a, SoftReal b);
  friend SoftReal operator/(SoftReal a, SoftReal b);
  friend bool operator<(SoftReal a, SoftReal b);
  friend bool operator==(SoftReal a, SoftReal b);

  // To the nearest integer, halves away from zero (saturating at the ends
  // of the 32-bit range; 0 for a NaN).
  int32_t Round() const;
  // Toward zero (saturating like Round).
  int32_t Trunc() const;
  SoftReal Sin() const;
  SoftReal Cos() const;

  // The IEEE double encoding, so that tests can compare with the processor.
  static constexpr SoftReal FromBits(uint64_t bits) {
    SoftReal r;
    r.bits_ = bits;
    return r;
  }
  constexpr uint64_t Bits() const { return bits_; }

 private:
  static constexpr uint64_t kSignBit = uint64_t(1) << 63;

  static constexpr uint64_t FromInt(int32_t i) {
    if (i == 0) return 0;
    const uint64_t sign = i < 0 ? kSignBit : 0;
    const uint64_t magnitude = i < 0 ? uint64_t(-int64_t(i)) : uint64_t(i);
    const int width = std::bit_width(magnitude);  // 1 .. 32, exact in 53 bits
    const uint64_t fraction = (magnitude << (53 - width)) & ((uint64_t(1) << 52) - 1);
    return sign | (uint64_t(1023 + width - 1) << 52) | fraction;
  }
  constexpr SoftReal Negated() const { return FromBits(bits_ ^ kSignBit); }
  // Integer part and whether the dropped fraction was at least one half.
  int32_t ToInt(bool roundHalfAway) const;

  uint64_t bits_ = 0;
};

}  // namespace knuffix::play
