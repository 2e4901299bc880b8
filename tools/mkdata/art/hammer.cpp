// The hammer: a wooden mallet with steel hoops on a wooden handle. Drawn once level (face
// down, handle to the right) and turned about the hand for the swing, about
// the face for the cursor.
#include <algorithm>
#include <cmath>

#include "art/art.h"
#include "art/canvas.h"
#include "art/geometry.h"

namespace knuffix::mkdata::art {
namespace {

constexpr float kPi = 3.14159265f;

// The level hammer on its own canvas: the striking face's middle at
// kFace, the hand at kGrip.
constexpr Vec2 kFace{14.0f, 31.0f};
constexpr Vec2 kGrip{68.0f, 17.0f};

Canvas LevelHammer() {
  Canvas c(80, 34);
  // Handle: round wood, lit from above, with a leather grip at the end.
  for (int x = 22; x <= 74; ++x)
    for (int y = 14; y <= 20; ++y) {
      const float v = 1.0f - float(y - 14) / 6.0f;
      uint8_t col = pal::kWood.At(0.2f + 0.75f * v);
      if (x >= 58) col = (x % 3 == 0) ? pal::kRedBrown.Step(3) : pal::kRedBrown.At(0.25f + 0.45f * v);
      c.Set(x, y, col);
    }
  c.ShadeEllipse(74, 17, 2.5f, 3.5f, pal::kRedBrown, 0.2f, 0.7f);
  // Head: a wooden barrel, bulging in the middle, lit from the left, with
  // grain along it and steel hoops at both ends; the lower hoop is the face.
  for (int y = 3; y <= 31; ++y) {
    const float along = (float(y) - 17.0f) / 14.0f;        // -1 top .. 1 bottom
    const float half = 11.5f - 1.8f * along * along;      // bulge
    for (int x = 0; x <= 28; ++x) {
      const float u = (float(x) + 0.5f - 14.0f) / half;  // -1 .. 1 across
      if (std::abs(u) > 1) continue;
      const float light = std::clamp(0.55f - 0.5f * u + 0.25f * std::sqrt(1 - u * u) - 0.15f * u * u, 0.0f, 1.0f);
      const bool hoop = y <= 6 || y >= 27;
      uint8_t col;
      if (hoop) {
        col = pal::kSteel.At(0.25f + 0.75f * light + ((y == 3 || y == 27) ? 0.15f : 0.0f));
      } else {
        col = pal::kWood.At(0.15f + 0.8f * light);
        // Grain: thin darker lines along the barrel.
        if ((x == 7 || x == 12 || x == 19) && y % 7 != 0) col = pal::kWood.At(0.05f + 0.7f * light);
      }
      c.Set(x, y, col);
    }
  }
  // The steel collar where the handle goes in.
  c.FillRect(25, 13, 27, 21, pal::kSteel.Step(8));
  c.FillRect(25, 13, 27, 14, pal::kSteel.Step(12));
  return c;
}

// Speed lines behind the head of a falling hammer.
void DrawSwoosh(Canvas& c, Vec2 pivot, float fromAngle, float toAngle) {
  for (int k = 0; k < 3; ++k) {
    const float radius = 50.0f + float(k) * 7.0f;
    const uint8_t col = pal::kSpark.Step(7 - 2 * k);
    const int steps = 24;
    for (int i = 0; i < steps; ++i) {
      const float a = fromAngle + (toAngle - fromAngle) * float(i) / float(steps);
      const Vec2 p = pivot + Rotate({-radius, 0}, a);
      c.Set(int(p.x), int(p.y), col);
    }
  }
}

void DrawImpact(Canvas& c, Vec2 at) {
  for (int k = 0; k < 7; ++k) {
    const float a = kPi + float(k) * kPi / 6;  // the upper half: left, up, right
    const Vec2 d = Rotate({1, 0}, a);
    const Vec2 p1 = at + Vec2{d.x * 17, d.y * 7}, p2 = at + Vec2{d.x * 25, d.y * 11};
    c.ThickLine(p1.x, p1.y, p2.x, p2.y, 1.6f, k % 2 ? pal::kYellow.Step(7) : pal::kWhite);
  }
}

Canvas Turned(const Canvas& level, Vec2 from, Vec2 to, float angle, int w, int h) {
  Canvas c(w, h);
  c.BlitRotated(level, from, to, angle);
  c.Outline([](uint8_t) { return pal::kInk; });
  return c;
}

}  // namespace

std::vector<Image> HammerSwing() {
  const Canvas level = LevelHammer();
  const Vec2 gripAtImpact = kHammerImpact + (kGrip - kFace);
  const float angles[5] = {80, 60, 38, 17, 0};
  std::vector<Image> out;
  for (int k = 0; k < 5; ++k) {
    const float a = angles[k] * kPi / 180;
    Canvas c = Turned(level, kGrip, gripAtImpact, a, 252, 128);
    if (k == 2 || k == 3) DrawSwoosh(c, gripAtImpact, (angles[k - 1] - 4) * kPi / 180, a + 0.1f);
    if (k == 4) DrawImpact(c, kHammerImpact);
    out.push_back(c.ToImage());
  }
  return out;
}

Image CursorHammer() {
  // Tilted, the head touches down at a corner of its face: turn it, find
  // the lowest steel, and move the hammer so that point is the hot spot.
  const Canvas level = LevelHammer();
  const float tilt = -20 * kPi / 180;
  const Vec2 guess{float(kCursorHotSpot.x), float(kCursorHotSpot.y)};
  const Canvas first = Turned(level, kFace, guess, tilt, 96, 56);
  int lowest = 0, left = 0, right = 0;
  for (int y = 0; y < first.Height(); ++y)
    for (int x = 0; x < first.Width(); ++x)
      if (pal::kSteel.Holds(first.Get(x, y))) {
        if (y > lowest) lowest = y, left = x, right = x;
        if (y == lowest) right = x;
      }
  const Vec2 shift{float(kCursorHotSpot.x) - float(left + right) / 2, float(kCursorHotSpot.y - lowest)};
  Canvas c = Turned(level, kFace, guess + shift, tilt, 96, 48);
  return c.ToImage();
}

Image HammerPortrait() {
  // The cursor hammer at twice the size.
  const Image small = CursorHammer();
  Image big;
  big.width = uint16_t(small.width * 2);
  big.height = uint16_t(small.height * 2);
  big.pixels.resize(size_t(big.width) * big.height);
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      big.pixels[size_t(y) * big.width + x] = small.pixels[size_t(y / 2) * small.width + x / 2];
  return big;
}

}  // namespace knuffix::mkdata::art
