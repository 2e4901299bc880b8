#include "art/palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace knuffix::mkdata::art {
namespace {

struct Rgb {
  float r, g, b;
};

using Colours = std::array<Rgb, 256>;

// Fills a ramp through three anchors (dark, middle, light); the middle sits
// at `mid` of the way, so hue can shift from cool shadows to warm lights.
void FillRamp(Colours& c, Ramp ramp, Rgb dark, Rgb middle, Rgb light, float mid = 0.5f) {
  for (int k = 0; k < ramp.count; ++k) {
    const float t = ramp.count == 1 ? 1.0f : float(k) / float(ramp.count - 1);
    Rgb a = dark, b = middle;
    float u = t / mid;
    if (t > mid) {
      a = middle;
      b = light;
      u = (t - mid) / (1.0f - mid);
    }
    c[ramp.first + k] = {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u};
  }
}

int Dac(float v) { return std::clamp(int(std::lround(v)), 0, 63); }

// The colour the red tint of the time bar and the result screen asks for
// (green and blue cut to 12 %), and how far the nearest entry lies from it
// by the largest component difference.
int TintError(const graphics::pxf::Palette& p, int entry, int count) {
  const int r = p[3 * entry], g = p[3 * entry + 1] * 12 / 100, b = p[3 * entry + 2] * 12 / 100;
  int best = 64;
  for (int i = 0; i < count; ++i)
    best = std::min(best, std::max({std::abs(r - p[3 * i]), std::abs(g - p[3 * i + 1]),
                                    std::abs(b - p[3 * i + 2])}));
  return best;
}

graphics::pxf::Palette Build() {
  Colours c{};
  c[pal::kTransparent] = {0, 0, 0};
  FillRamp(c, pal::kSteel, {3, 3, 5}, {30, 31, 35}, {58, 59, 62});
  c[pal::kWhite] = {63, 63, 63};
  c[pal::kLight] = {60, 58, 50};
  FillRamp(c, pal::kGrass, {4, 12, 3}, {18, 38, 8}, {46, 60, 22}, 0.55f);
  FillRamp(c, pal::kEarth, {2, 1, 1}, {22, 13, 6}, {46, 34, 20}, 0.5f);
  FillRamp(c, pal::kFurGrey, {9, 9, 13}, {30, 30, 34}, {54, 54, 56});
  FillRamp(c, pal::kFurBrown, {10, 5, 3}, {32, 19, 9}, {54, 40, 24});
  FillRamp(c, pal::kFurBlack, {3, 3, 5}, {11, 10, 14}, {26, 24, 30});
  FillRamp(c, pal::kPink, {22, 7, 10}, {48, 24, 28}, {63, 46, 48});
  c[pal::kInk] = {2, 1, 3};
  c[pal::kMenuShadow] = {6, 2, 10};
  FillRamp(c, pal::kBlood, {7, 0, 1}, {40, 2, 3}, {63, 7, 5}, 0.6f);
  FillRamp(c, pal::kRedBrown, {5, 1, 1}, {34, 4, 4}, {63, 8, 8});
  FillRamp(c, pal::kWood, {12, 5, 2}, {34, 19, 8}, {56, 40, 22});
  FillRamp(c, pal::kCloak, {3, 2, 6}, {13, 9, 20}, {30, 25, 40}, 0.55f);
  FillRamp(c, pal::kBone, {26, 24, 18}, {46, 44, 36}, {62, 61, 55});
  FillRamp(c, pal::kSky, {20, 34, 54}, {34, 46, 60}, {52, 58, 63});
  FillRamp(c, pal::kYellow, {32, 18, 0}, {56, 44, 4}, {63, 62, 36});
  FillRamp(c, pal::kFoliage, {4, 10, 10}, {12, 24, 16}, {26, 40, 24});
  FillRamp(c, pal::kTileBlue, {8, 6, 22}, {18, 16, 40}, {34, 34, 56});
  FillRamp(c, pal::kTileRose, {24, 8, 26}, {44, 20, 42}, {62, 44, 58});
  c[pal::kRing] = {63, 60, 18};
  FillRamp(c, pal::kCheese, {34, 14, 0}, {56, 36, 4}, {63, 52, 16});
  FillRamp(c, pal::kBlue, {6, 10, 30}, {16, 28, 52}, {40, 52, 63});
  FillRamp(c, pal::kSpark, {30, 36, 42}, {46, 52, 56}, {60, 62, 63});
  c[pal::kMenuText] = {63, 60, 44};
  c[pal::kSpare] = {32, 0, 16};

  graphics::pxf::Palette p{};
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = uint8_t(Dac(c[i].r));
    p[3 * i + 1] = uint8_t(Dac(c[i].g));
    p[3 * i + 2] = uint8_t(Dac(c[i].b));
  }
  // The fill entries go one by one where the red tint of the palette so far
  // misses most: each takes the very colour the worst entry asks for.
  for (int fill = pal::kFirstTintFill; fill <= pal::kLastTintFill; ++fill) {
    int worst = 1, worstError = -1;
    for (int i = 1; i < fill; ++i) {
      const int e = TintError(p, i, fill);
      if (e > worstError) worstError = e, worst = i;
    }
    p[3 * fill] = p[3 * worst];
    p[3 * fill + 1] = uint8_t(p[3 * worst + 1] * 12 / 100);
    p[3 * fill + 2] = uint8_t(p[3 * worst + 2] * 12 / 100);
  }
  return p;
}

constexpr std::array<Ramp, 20> kRamps = {
    pal::kSteel, pal::kGrass, pal::kEarth, pal::kFurGrey, pal::kFurBrown, pal::kFurBlack,
    pal::kPink,  pal::kBlood, pal::kRedBrown, pal::kWood, pal::kCloak,   pal::kBone,
    pal::kSky,   pal::kYellow, pal::kFoliage, pal::kTileBlue, pal::kTileRose, pal::kCheese,
    pal::kBlue,  pal::kSpark};

}  // namespace

uint8_t Ramp::At(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  return uint8_t(first + std::lround(t * float(count - 1)));
}

uint8_t Ramp::Step(int k) const { return uint8_t(first + std::clamp(k, 0, count - 1)); }

const graphics::pxf::Palette& GamePalette() {
  static const graphics::pxf::Palette palette = Build();
  return palette;
}

const Ramp* RampOf(uint8_t colour) {
  for (const Ramp& r : kRamps)
    if (r.Holds(colour)) return &r;
  return nullptr;
}

}  // namespace knuffix::mkdata::art
