// The hammer: a steel drum head on a wooden handle. Drawn once level (face
// down, handle to the right) and turned about the hand for the swing, about
// the face for the cursor.
#include <cmath>

#include "art/art.h"
#include "art/canvas.h"
#include "art/geometry.h"

namespace knuffix::mkdata::art {
namespace {

constexpr float kPi = 3.14159265f;

// The level hammer on its own canvas: the striking face's middle at
// kFace, the hand at kGrip.
constexpr Vec2 kFace{14.0f, 30.0f};
constexpr Vec2 kGrip{68.0f, 17.0f};

Canvas LevelHammer() {
  Canvas c(80, 34);
  // Handle: round wood, lit from above, with a leather grip at the end.
  for (int x = 20; x <= 74; ++x)
    for (int y = 14; y <= 20; ++y) {
      const float v = 1.0f - float(y - 14) / 6.0f;
      uint8_t col = pal::kWood.At(0.15f + 0.8f * v);
      if (x >= 58 && (x % 3 == 0)) col = pal::kRedBrown.Step(4);
      else if (x >= 58) col = pal::kRedBrown.At(0.2f + 0.5f * v);
      c.Set(x, y, col);
    }
  c.ShadeEllipse(74, 17, 2.5f, 3.5f, pal::kRedBrown, 0.2f, 0.7f);
  // Head: a steel drum, lit from the left, with bright rims.
  for (int y = 4; y <= 29; ++y)
    for (int x = 3; x <= 25; ++x) {
      const float u = (float(x) - 3.0f) / 22.0f;  // across the drum
      float light = 1.0f - std::abs(u - 0.3f) * 1.4f;
      if (y <= 6 || y >= 27) light += 0.25f;  // the rims
      if (y == 7 || y == 26) light -= 0.35f;  // grooves
      c.Set(x, y, pal::kSteel.At(0.2f + 0.75f * light));
    }
  // The wedge where the handle goes through.
  c.FillRect(11, 15, 16, 19, pal::kWood.Step(2));
  c.Set(12, 16, pal::kWood.Step(5));
  // The face, a little wider than the drum.
  c.FillRect(2, 29, 26, 31, pal::kSteel.Step(11));
  c.FillRect(2, 31, 26, 31, pal::kSteel.Step(6));
  c.FillRect(2, 2, 26, 4, pal::kSteel.Step(13));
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
