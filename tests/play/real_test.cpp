// The two forms of the game's real numbers: the software form must round
// every operation exactly as the processor does, and every computation of
// the game must give the same integers in both.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "play/game_numbers.h"
#include "play/real.h"
#include "play/soft_real.h"

namespace knuffix::play {
namespace {

namespace n = numbers;

double ToDouble(SoftReal r) { return std::bit_cast<double>(r.Bits()); }
SoftReal Soft(double d) { return SoftReal::FromBits(std::bit_cast<uint64_t>(d)); }

// Same bits, or both NaN.
void ExpectSame(double expected, SoftReal got, const char* what, double a, double b) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(ToDouble(got))) << what << " " << a << ", " << b;
    return;
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(expected), got.Bits())
      << what << "(" << a << ", " << b << ") = " << expected << ", soft " << ToDouble(got);
}

void ExpectArithmeticMatches(double a, double b) {
  const SoftReal x = Soft(a), y = Soft(b);
  ExpectSame(a + b, x + y, "+", a, b);
  ExpectSame(a - b, x - y, "-", a, b);
  ExpectSame(a * b, x * y, "*", a, b);
  ExpectSame(a / b, x / y, "/", a, b);
  EXPECT_EQ(a < b, x < y) << a << " < " << b;
  EXPECT_EQ(a == b, x == y) << a << " == " << b;
}

TEST(SoftReal, RoundsEveryOperationLikeTheProcessor) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double edge[] = {0.0, -0.0, 1.0, -1.0, 3.0, 0.1, 0.316, 1e300, -1e300, 1e-300, 2.5e-308,
                         tiny, 3 * tiny, std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::min(), 1.0 + std::ldexp(1.0, -52), inf, -inf,
                         std::nan(""), 4503599627370497.0, 9007199254740993.0};
  for (double a : edge)
    for (double b : edge) ExpectArithmeticMatches(a, b);

  // Random bit patterns over the whole range, and numbers of nearby size
  // (where cancellation and the ties of the rounding happen).
  std::mt19937_64 gen(12345);
  for (int i = 0; i < 20000; ++i) {
    const double a = std::bit_cast<double>(gen());
    const double b = std::bit_cast<double>(gen());
    ExpectArithmeticMatches(a, b);
    const double near = a * (1.0 + std::ldexp(double(int64_t(gen() % 2001) - 1000), -50));
    ExpectArithmeticMatches(a, near);
    const double small = double(int32_t(gen() % 4000) - 2000), other = double(int32_t(gen() % 97) + 1);
    ExpectArithmeticMatches(small, other);
  }
}

TEST(SoftReal, ConvertsAndRoundsIntegersLikeTheProcessor) {
  const int32_t ints[] = {0, 1, -1, 7, 255, 1 << 24, (1 << 24) + 1, std::numeric_limits<int32_t>::max(),
                          std::numeric_limits<int32_t>::min()};
  for (int32_t i : ints) EXPECT_EQ(std::bit_cast<uint64_t>(double(i)), SoftReal(i).Bits()) << i;

  // Halves go away from zero; Trunc goes toward it.
  const double values[] = {0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, 26.0, 25.999, -0.0,
                           1e-310, 123456.5, -7.7, 1819.99, 2147483647.0};
  for (double v : values) {
    EXPECT_EQ(int32_t(std::lround(v)), Soft(v).Round()) << v;
    EXPECT_EQ(int32_t(v), Soft(v).Trunc()) << v;
  }
  EXPECT_EQ(Soft(1e20).Round(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Soft(-1e20).Trunc(), std::numeric_limits<int32_t>::min());
}

TEST(SoftReal, SineAndCosineAreAccurateOverTheGamesTurns) {
  for (int a = -360; a <= 360; ++a) {
    const double x = double(a) * 3.14159265358979323846 / 180.0;
    const SoftReal sx = SoftReal(a) * SoftReal::Pi() / SoftReal(180);
    ASSERT_EQ(std::bit_cast<uint64_t>(x), sx.Bits()) << a;
    EXPECT_NEAR(std::sin(x), ToDouble(sx.Sin()), 4e-16) << a;
    EXPECT_NEAR(std::cos(x), ToDouble(sx.Cos()), 4e-16) << a;
  }
}

// Every real computation of the game, over every input the game can give it.
TEST(GameNumbers, AreTheSameInBothBuilds) {
  for (int a = -360; a <= 360; ++a) {
    ASSERT_EQ(n::SineEntry<HardReal>(a), n::SineEntry<SoftReal>(a)) << a;
    ASSERT_EQ(n::CosineEntry<HardReal>(a), n::CosineEntry<SoftReal>(a)) << a;
  }
  for (int max : {25, 18, 8, 63}) {
    for (int x = 0; x <= 319; ++x) ASSERT_EQ(n::SliderValueAt<HardReal>(x, max), n::SliderValueAt<SoftReal>(x, max));
    for (int v = 0; v <= max + 1; ++v) {
      ASSERT_EQ(n::KnobX<HardReal>(v, max), n::KnobX<SoftReal>(v, max));
      ASSERT_EQ(n::SliderMouseX<HardReal>(v, max), n::SliderMouseX<SoftReal>(v, max));
    }
  }
  for (int ticks = 1; ticks <= 65535; ++ticks)
    ASSERT_EQ(n::SpeedSliderValue<HardReal>(ticks), n::SpeedSliderValue<SoftReal>(ticks)) << ticks;
  for (int v = 0; v <= 26; ++v) ASSERT_EQ(n::FrameTicksForSpeed<HardReal>(v), n::FrameTicksForSpeed<SoftReal>(v));
  for (int left = 0; left <= 900; ++left) {
    const int32_t fraction = n::TimeFraction<HardReal>(left, 900);
    ASSERT_EQ(fraction, n::TimeFraction<SoftReal>(left, 900));
    ASSERT_EQ(n::TimeBarWidth<HardReal>(fraction), n::TimeBarWidth<SoftReal>(fraction));
  }
}

// The values the game's screens depend on, worked out by hand.
TEST(GameNumbers, GiveTheGamesKnownValues) {
  EXPECT_EQ(n::SineEntry<Real>(90), 512);
  EXPECT_EQ(n::SineEntry<Real>(30), 256);
  EXPECT_EQ(n::SineEntry<Real>(-90), -512);
  EXPECT_EQ(n::SineEntry<Real>(180), 0);
  EXPECT_EQ(n::SineEntry<Real>(45), 362);  // 362.039
  EXPECT_EQ(n::CosineEntry<Real>(60), 256);
  EXPECT_EQ(n::CosineEntry<Real>(-360), 512);
  // The default 70 ticks a frame open the speed slider at 1 and write 70 back.
  EXPECT_EQ(n::SpeedSliderValue<Real>(70), 1);
  EXPECT_EQ(n::FrameTicksForSpeed<Real>(1), 70);
  EXPECT_EQ(n::FrameTicksForSpeed<Real>(0), 73);
  EXPECT_EQ(n::FrameTicksForSpeed<Real>(25), 36);
  // The right edge maps beyond the maximum and is held there.
  EXPECT_EQ(n::SliderValueAt<Real>(319, 25), 25);
  EXPECT_EQ(n::SliderValueAt<Real>(17, 25), 1);  // 17 / 11.6 = 1.47
  EXPECT_EQ(n::KnobX<Real>(63, 63), 305);
  EXPECT_EQ(n::SliderMouseX<Real>(1, 25), 12);  // 11.6
  // The first frame of a game: 899 of 900 frames left, the bar ends at 316 + 2.
  EXPECT_EQ(n::TimeFraction<Real>(899, 900), 999);
  EXPECT_EQ(n::TimeBarWidth<Real>(999), 316);
  EXPECT_EQ(n::TimeBarWidth<Real>(0), 0);
}

}  // namespace
}  // namespace knuffix::play
