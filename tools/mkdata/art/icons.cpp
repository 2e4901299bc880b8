// The small pictures of the game screen: the hit counter's digits and
// minus sign, the blood marks that grow around a hole.
#include <cmath>
#include <iterator>
#include <utility>

#include "art/art.h"
#include "art/canvas.h"
#include "art/glyphs.h"
#include "art/rng.h"

namespace knuffix::mkdata::art {
namespace {

constexpr float kPi = 3.14159265f;

// A digit: the hand-drawn letter doubled and bold, gold from a light top to
// a deep bottom, in a dark outline.
Image DigitPicture(uint8_t code) {
  const Bitmap g = Embolden(ScaleTwice(*BaseGlyph(code)));
  const int rows = 14;  // the seven letter rows doubled
  Canvas c(g.width + 2, rows + 2);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y)) {
        const float t = float(y) / float(rows - 1);
        uint8_t col = pal::kYellow.At(1.0f - 0.75f * t);
        if (!g.At(x, y - 1)) col = pal::kWhite;
        c.Set(x + 1, y + 1, col);
      }
  // Outline on the outside, so the digit keeps its full weight.
  Canvas o = c;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Get(x, y) == 0 && (c.Get(x - 1, y) || c.Get(x + 1, y) || c.Get(x, y - 1) || c.Get(x, y + 1) ||
                               c.Get(x + 1, y + 1)))
        o.Set(x, y, pal::kInk);
  return o.ToImage();
}

}  // namespace

std::vector<Image> Digits() {
  std::vector<Image> out;
  for (uint8_t d = '0'; d <= '9'; ++d) out.push_back(DigitPicture(d));
  out.push_back(DigitPicture('-'));
  return out;
}

namespace {

// A cartoon splat: a round middle with lobes around it, lit from the top
// left, and a glint.
void DrawSplat(Canvas& c, float x, float y, float size, uint32_t seed) {
  Scatter rng(seed);
  const int lobes = 5 + rng.Below(3);
  for (int k = 0; k < lobes; ++k) {
    const float a = float(k) * 2 * kPi / float(lobes) + rng.Unit() * 0.6f;
    const float d = size * (0.75f + 0.35f * rng.Unit());
    const float r = size * (0.3f + 0.25f * rng.Unit());
    c.ShadeEllipse(x + std::cos(a) * d * 1.25f, y + std::sin(a) * d * 0.7f, r * 1.25f, r * 0.8f, pal::kBlood, 0.4f,
                   0.9f);
  }
  c.ShadeEllipse(x, y, size * 1.25f, size * 0.75f, pal::kBlood, 0.45f, 1.0f);
  c.Set(int(x - size * 0.4f), int(y - size * 0.3f), pal::kPink.Step(7));
}

}  // namespace

// Cartoon splats on the rim around the opening (which lies at (25, 15) of
// the picture placed at bloodPositions): each level keeps the splats of the
// one before, lets them grow, and adds new ones and drops.
std::vector<Image> BloodMarks() {
  const float cx = 25, cy = 15;
  struct Splat {
    float x, y, size;
    int level;
  };
  const Splat splats[] = {
      {cx - 14, cy - 6, 2.6f, 1}, {cx + 17, cy - 4, 2.2f, 2}, {cx - 21, cy + 3, 2.4f, 3},
      {cx + 4, cy - 9, 2.0f, 3},  {cx + 22, cy + 5, 2.6f, 4}, {cx - 8, cy + 9, 2.2f, 5},
      {cx + 12, cy + 10, 2.4f, 5}, {cx - 27, cy - 5, 1.8f, 6}, {cx + 28, cy - 3, 1.8f, 6},
  };
  std::vector<Image> out;
  Scatter drops(77);
  std::vector<std::pair<Vec2, int>> dropAt;
  for (int level = 1; level <= 6; ++level)
    for (int k = 0; k < 2 + level; ++k) {
      const float a = drops.Unit() * 2 * kPi, d = 1.15f + 0.35f * drops.Unit();
      dropAt.push_back({{cx + std::cos(a) * 22.0f * d, cy + std::sin(a) * 10.0f * d}, level});
    }
  for (int level = 1; level <= 6; ++level) {
    Canvas c(64, 32);
    for (size_t k = 0; k < std::size(splats); ++k) {
      const Splat& s = splats[k];
      if (s.level > level) continue;
      DrawSplat(c, s.x, s.y, 1.3f * s.size * (1.0f + 0.16f * float(level - s.level)), uint32_t(300 + k));
    }
    for (const auto& [at, from] : dropAt)
      if (from <= level) c.ShadeEllipse(at.x, at.y, 1.3f, 1.0f, pal::kBlood, 0.4f, 0.9f);
    c.Outline([](uint8_t) { return pal::kBlood.Step(3); });
    out.push_back(c.ToImage());
  }
  return out;
}

}  // namespace knuffix::mkdata::art
