// The small pictures of the game screen: the hit counter's digits and
// minus sign, the blood marks that grow around a hole.
#include <cmath>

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

// Cartoon splats around the opening (which lies at (25, 15) of the picture
// seen from bloodPositions): drops at level 1, then blobs, rays and more
// drops at each level, each level keeping what the one before had.
std::vector<Image> BloodMarks() {
  std::vector<Image> out;
  const float cx = 25, cy = 15;
  struct Blob {
    float angle, distance, size;
    int level;
  };
  std::vector<Blob> blobs;
  Scatter rng(77);
  for (int level = 1; level <= 6; ++level)
    for (int k = 0; k < 3 + level; ++k)
      blobs.push_back({rng.Unit() * 2 * kPi, 0.75f + rng.Unit() * 0.5f + 0.06f * float(level),
                       1.0f + 0.5f * float(level) * rng.Unit(), level});
  for (int level = 1; level <= 6; ++level) {
    Canvas c(64, 30);
    for (const Blob& b : blobs) {
      if (b.level > level) continue;
      const float grow = 1.0f + 0.12f * float(level - b.level);
      const float dx = std::cos(b.angle) * 22.0f * b.distance, dy = std::sin(b.angle) * 9.0f * b.distance;
      const float x = cx + dx, y = cy + dy, s = b.size * grow;
      // A ray from the splat's middle to the blob, then the blob.
      c.ThickLine(cx + dx * 0.6f, cy + dy * 0.6f, x, y, s * 0.8f, pal::kBlood.Step(14));
      c.ShadeEllipse(x, y, s * 1.3f, s, pal::kBlood, 0.35f, 0.95f);
    }
    c.Outline([](uint8_t) { return pal::kBlood.Step(2); });
    out.push_back(c.ToImage());
  }
  return out;
}

}  // namespace knuffix::mkdata::art
