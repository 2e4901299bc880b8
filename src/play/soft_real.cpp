#include "play/soft_real.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace knuffix::play {

namespace {

using Wide = unsigned __int128;

constexpr uint64_t kSign = uint64_t(1) << 63;
constexpr uint64_t kImplicitBit = uint64_t(1) << 52;
constexpr uint64_t kFractionMask = kImplicitBit - 1;
constexpr uint64_t kInfinityBits = 0x7FF0000000000000;
constexpr uint64_t kNanBits = 0x7FF8000000000000;
constexpr int32_t kSmallestStep = -1074;  // exponent of the last bit of the smallest subnormal

enum class Kind { Finite, Infinite, NotANumber };

// A double taken apart: (-1)^negative x significand x 2^exponent.
struct Parts {
  bool negative = false;
  Kind kind = Kind::Finite;
  int32_t exponent = 0;
  uint64_t significand = 0;  // 0 for both zeros
};

Parts Unpack(uint64_t bits) {
  Parts p;
  p.negative = (bits & kSign) != 0;
  const int32_t field = int32_t((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & kFractionMask;
  if (field == 0x7FF) {
    p.kind = fraction == 0 ? Kind::Infinite : Kind::NotANumber;
  } else if (field == 0) {
    p.exponent = kSmallestStep;
    p.significand = fraction;
  } else {
    p.exponent = field - 1075;
    p.significand = fraction | kImplicitBit;
  }
  return p;
}

int BitWidth(Wide m) {
  const uint64_t high = uint64_t(m >> 64);
  return high != 0 ? 64 + std::bit_width(high) : std::bit_width(uint64_t(m));
}

// m x 2^e, rounded to the nearest double, ties to even. An inexact m must
// carry a set bit below the rounding position (callers keep such a sticky bit).
uint64_t RoundPack(bool negative, int32_t e, Wide m) {
  const uint64_t sign = negative ? kSign : 0;
  if (m == 0) return sign;
  const int32_t lsb = std::max(e + BitWidth(m) - 53, kSmallestStep);
  const int32_t shift = lsb - e;
  uint64_t significand = 0;
  if (shift <= 0) {
    significand = uint64_t(m << -shift);
  } else if (shift <= 127) {
    const Wide dropped = m & ((Wide(1) << shift) - 1);
    const Wide half = Wide(1) << (shift - 1);
    significand = uint64_t(m >> shift);
    if (dropped > half || (dropped == half && (significand & 1) != 0)) ++significand;
  } else if (shift == 128 && m > Wide(1) << 127) {
    significand = 1;
  }
  // A significand that rounded up to 2^53 (or a subnormal up to 2^52)
  // carries into the exponent field by itself.
  const uint64_t field = uint64_t(lsb - kSmallestStep);
  if (field >= 0x7FF) return sign | kInfinityBits;
  const uint64_t bits = (field << 52) + significand;
  return sign | std::min(bits, kInfinityBits);
}

// Orders doubles like the numbers they stand for; both zeros give 0.
int64_t OrderKey(uint64_t bits) {
  const int64_t magnitude = int64_t(bits & ~kSign);
  return (bits & kSign) != 0 ? -magnitude : magnitude;
}

bool IsNan(uint64_t bits) { return Unpack(bits).kind == Kind::NotANumber; }

// The factor of pi / 2 is split so that k x kHalfPiHigh is exact for the
// small k of the game's angles (it has 33 significant bits).
constexpr SoftReal kHalfPiHigh = SoftReal::FromBits(0x3FF921FB54400000);
constexpr SoftReal kHalfPiLow = SoftReal::FromBits(0x3DD0B4611A626331);
constexpr SoftReal kTwoOverPi = SoftReal::FromBits(0x3FE45F306DC9C883);
constexpr int kSeriesTerms = 13;  // up to r^25 / 25!, far below the last bit for |r| <= pi/4

// first, first x (-r^2) / (a (a+1)), ... summed from the smallest term up.
SoftReal Series(SoftReal first, SoftReal r, int32_t a) {
  const SoftReal r2 = r * r;
  std::array<SoftReal, kSeriesTerms> terms{};
  terms[0] = first;
  for (int k = 1; k < kSeriesTerms; ++k, a += 2) terms[k] = terms[k - 1] * r2 / SoftReal(-a * (a + 1));
  SoftReal sum = 0;
  for (int k = kSeriesTerms - 1; k >= 0; --k) sum = sum + terms[k];
  return sum;
}

SoftReal SineKernel(SoftReal r) { return Series(r, r, 2); }
SoftReal CosineKernel(SoftReal r) { return Series(1, r, 1); }

// x = k x pi / 2 + r with |r| <= pi / 4; returns r and k mod 4.
std::pair<SoftReal, int32_t> ReduceQuarterTurns(SoftReal x) {
  const int32_t k = (x * kTwoOverPi).Round();
  const SoftReal r = (x - SoftReal(k) * kHalfPiHigh) - SoftReal(k) * kHalfPiLow;
  return {r, ((k % 4) + 4) % 4};
}

}  // namespace

SoftReal operator+(SoftReal a, SoftReal b) {
  Parts x = Unpack(a.bits_), y = Unpack(b.bits_);
  if (x.kind == Kind::NotANumber || y.kind == Kind::NotANumber) return SoftReal::FromBits(kNanBits);
  if (x.kind == Kind::Infinite) {
    if (y.kind == Kind::Infinite && x.negative != y.negative) return SoftReal::FromBits(kNanBits);
    return a;
  }
  if (y.kind == Kind::Infinite) return b;
  if (x.significand == 0 && y.significand == 0) return SoftReal::FromBits(x.negative && y.negative ? kSign : 0);
  if (x.significand == 0) return b;
  if (y.significand == 0) return a;
  if (x.exponent < y.exponent) std::swap(x, y);
  const int32_t gap = x.exponent - y.exponent;
  Wide big, small;
  int32_t e;
  if (gap <= 74) {
    big = Wide(x.significand) << gap;
    small = y.significand;
    e = y.exponent;
  } else {
    // y lies far below half a step of x: only its sign can matter, as a sticky bit.
    big = Wide(x.significand) << 3;
    small = 1;
    e = x.exponent - 3;
  }
  if (x.negative == y.negative) return SoftReal::FromBits(RoundPack(x.negative, e, big + small));
  if (big == small) return SoftReal::FromBits(0);
  if (big > small) return SoftReal::FromBits(RoundPack(x.negative, e, big - small));
  return SoftReal::FromBits(RoundPack(y.negative, e, small - big));
}

SoftReal operator*(SoftReal a, SoftReal b) {
  const Parts x = Unpack(a.bits_), y = Unpack(b.bits_);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::NotANumber || y.kind == Kind::NotANumber) return SoftReal::FromBits(kNanBits);
  if (x.kind == Kind::Infinite || y.kind == Kind::Infinite) {
    const bool zeroFactor = (x.kind == Kind::Finite && x.significand == 0) ||
                            (y.kind == Kind::Finite && y.significand == 0);
    return SoftReal::FromBits(zeroFactor ? kNanBits : (negative ? kSign : 0) | kInfinityBits);
  }
  const Wide product = Wide(x.significand) * y.significand;
  return SoftReal::FromBits(RoundPack(negative, x.exponent + y.exponent, product));
}

SoftReal operator/(SoftReal a, SoftReal b) {
  Parts x = Unpack(a.bits_), y = Unpack(b.bits_);
  const uint64_t sign = x.negative != y.negative ? kSign : 0;
  if (x.kind == Kind::NotANumber || y.kind == Kind::NotANumber) return SoftReal::FromBits(kNanBits);
  if (x.kind == Kind::Infinite) {
    return SoftReal::FromBits(y.kind == Kind::Infinite ? kNanBits : sign | kInfinityBits);
  }
  if (y.kind == Kind::Infinite) return SoftReal::FromBits(sign);
  if (y.significand == 0) return SoftReal::FromBits(x.significand == 0 ? kNanBits : sign | kInfinityBits);
  if (x.significand == 0) return SoftReal::FromBits(sign);
  // Subnormals are brought to 53 bits first, so the quotient has at least 64.
  for (Parts* p : {&x, &y}) {
    while (p->significand < kImplicitBit) {
      p->significand <<= 1;
      --p->exponent;
    }
  }
  const Wide numerator = Wide(x.significand) << 64;
  const Wide quotient = numerator / y.significand;
  const bool inexact = numerator % y.significand != 0;
  return SoftReal::FromBits(
      RoundPack(sign != 0, x.exponent - y.exponent - 65, (quotient << 1) | Wide(inexact ? 1 : 0)));
}

bool operator<(SoftReal a, SoftReal b) {
  if (IsNan(a.bits_) || IsNan(b.bits_)) return false;
  return OrderKey(a.bits_) < OrderKey(b.bits_);
}

bool operator==(SoftReal a, SoftReal b) {
  if (IsNan(a.bits_) || IsNan(b.bits_)) return false;
  return OrderKey(a.bits_) == OrderKey(b.bits_);
}

int32_t SoftReal::ToInt(bool roundHalfAway) const {
  const Parts p = Unpack(bits_);
  if (p.kind == Kind::NotANumber) return 0;
  constexpr uint64_t kLimit = uint64_t(1) << 40;  // anything above saturates
  uint64_t magnitude = kLimit;
  if (p.kind == Kind::Finite) {
    if (p.exponent >= 0) {
      if (std::bit_width(p.significand) + p.exponent <= 40) magnitude = p.significand << p.exponent;
    } else if (p.exponent < -64) {
      magnitude = 0;  // below 2^-11
    } else {
      const int32_t shift = -p.exponent;
      const Wide dropped = Wide(p.significand) & ((Wide(1) << shift) - 1);
      magnitude = shift == 64 ? 0 : p.significand >> shift;
      if (roundHalfAway && dropped >= Wide(1) << (shift - 1)) ++magnitude;
    }
  }
  if (p.negative) {
    return magnitude >= uint64_t(1) << 31 ? std::numeric_limits<int32_t>::min() : -int32_t(magnitude);
  }
  return magnitude > uint64_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                     : int32_t(magnitude);
}

int32_t SoftReal::Round() const { return ToInt(true); }
int32_t SoftReal::Trunc() const { return ToInt(false); }

// Accurate to the last bit or two for the game's arguments (a few turns);
// the reduction loses precision far beyond 10^5.
SoftReal SoftReal::Sin() const {
  if (Unpack(bits_).kind != Kind::Finite) return FromBits(kNanBits);
  const auto [r, quarter] = ReduceQuarterTurns(*this);
  switch (quarter) {
    case 0: return SineKernel(r);
    case 1: return CosineKernel(r);
    case 2: return SineKernel(r).Negated();
    default: return CosineKernel(r).Negated();
  }
}

SoftReal SoftReal::Cos() const {
  if (Unpack(bits_).kind != Kind::Finite) return FromBits(kNanBits);
  const auto [r, quarter] = ReduceQuarterTurns(*this);
  switch (quarter) {
    case 0: return CosineKernel(r);
    case 1: return SineKernel(r).Negated();
    case 2: return CosineKernel(r).Negated();
    default: return SineKernel(r);
  }
}

}  // namespace knuffix::play
