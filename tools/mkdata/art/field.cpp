// The playing field: a meadow seen slightly from above under a strip of
// sky, nine dirt holes, and a wooden board at the top whose cream slot the
// game tints red as the time bar. Four pictures with swaying grass, nodding
// tulips and a butterfly beating its wings.
#include <cmath>

#include "art/art.h"
#include "art/canvas.h"
#include "art/field_parts.h"
#include "art/geometry.h"
#include "art/rng.h"

namespace knuffix::mkdata::art {
namespace {

constexpr int kHorizon = 50;  // where the meadow meets the hills
constexpr float kPi = 3.14159265f;

void DrawBoard(Canvas& c) {
  // A plank across the top framing the cream slot of the time bar
  // (2, 2)-(318, 12): lit from above, the groove dark above and light below.
  for (int y = 0; y <= 14; ++y) {
    const int shade = y == 0 ? 7 : (y == 14 ? 1 : (y == 13 ? 8 : (y == 1 ? 1 : 5)));
    for (int x = 0; x < kScreenWidth; ++x) c.Set(x, y, pal::kWood.Step(shade));
  }
  for (int y = 1; y <= 13; ++y) c.Set(1, y, pal::kWood.Step(1)), c.Set(kScreenWidth - 1, y, pal::kWood.Step(8));
  c.FillRect(2, 2, 318, 12, pal::kBone.Step(6));
  for (int x = 2; x <= 318; ++x) c.Set(x, 2, pal::kBone.Step(4)), c.Set(x, 12, pal::kLight);
  // Nails at both ends.
  for (int x : {0, 319}) c.Set(x, 7, pal::kSteel.Step(12));
}

void DrawSky(Canvas& c) {
  for (int y = 15; y < kHorizon; ++y) {
    // Bands that widen towards the horizon, with a staggered edge so the
    // steps do not read as stripes.
    const float t = float(y - 15) / float(kHorizon - 15);
    for (int x = 0; x < kScreenWidth; ++x) {
      const float wobble = ((x / 4 + y) % 2) * 0.04f;
      c.Set(x, y, pal::kSky.At(0.15f + 0.85f * std::pow(t + wobble, 0.8f)));
    }
  }
  // Clouds. They stay put: the four pictures cycle twice a second, too
  // fast for anything up there to move.
  struct Cloud {
    float x, y, s;
  };
  for (const Cloud& k : {Cloud{58, 26, 1.0f}, Cloud{236, 21, 0.8f}, Cloud{150, 34, 0.55f}}) {
    const float s = k.s;
    const float puffs[5][3] = {{-14, 3, 8}, {-4, -1, 10}, {8, 0, 9}, {17, 4, 6}, {2, 5, 8}};
    for (const auto& p : puffs)
      c.PaintEllipse(k.x + p[0] * s, k.y + p[1] * s, p[2] * s * 1.3f, p[2] * s * 0.7f,
                     [&](float nx, float ny) {
                       const float l = LightAt(nx, ny);
                       return l > 0.35f ? pal::kSpark.Step(7) : (l > 0.12f ? pal::kSpark.Step(5) : pal::kSpark.Step(3));
                     });
  }
}

void DrawHills(Canvas& c) {
  // Far hills, then a row of round tree tops, then the meadow's far edge.
  for (int x = 0; x < kScreenWidth; ++x) {
    const float h = 8 + 4 * std::sin(float(x) * 0.021f + 1.0f) + 3 * std::sin(float(x) * 0.057f);
    for (int y = int(kHorizon - h); y < kHorizon; ++y) c.Set(x, y, pal::kFoliage.Step(4));
  }
  Scatter rng(7);
  for (int i = 0; i < 26; ++i) {
    const float x = float(i) * 13.0f + float(rng.Below(8));
    const float r = 5.0f + float(rng.Below(4));
    c.ShadeEllipse(x, kHorizon - r * 0.5f, r * 1.2f, r, pal::kFoliage, 0.1f, 0.85f);
  }
}

// The meadow: lighter stripes of mown grass that run towards the back, so
// the field reads as seen from above and in depth.
void DrawMeadow(Canvas& c) {
  for (int y = kHorizon - 2; y < kScreenHeight; ++y) {
    const float depth = float(y - kHorizon) / float(kScreenHeight - kHorizon);  // 0 far, 1 near
    const float spread = 0.35f + 0.65f * depth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const float u = (float(x) - 160.0f) / spread;  // position in far units
      const int stripe = int(std::floor(u / 36.0f + 100.0f)) % 2;
      int shade = 6 + stripe;
      if (depth < 0.12f) shade -= 1;
      if (y < kHorizon) shade = 4;
      c.Set(x, y, pal::kGrass.Step(shade));
    }
  }
}

void DrawTuft(Canvas& c, float x, float y, float size, int sway, int shade) {
  const uint8_t dark = pal::kGrass.Step(shade), light = pal::kGrass.Step(shade + 3);
  c.Line(x, y, x - 2 * size + sway * 0.5f, y - 3 * size, dark);
  c.Line(x + 1, y, x + 1 + sway, y - 4 * size, light);
  c.Line(x + 2, y, x + 3 * size + sway * 0.5f, y - 3 * size, dark);
}

void DrawDaisy(Canvas& c, float x, float y, int nod) {
  c.Line(x, y, x + nod * 0.5f, y - 5, pal::kGrass.Step(3));
  const float hx = x + nod, hy = y - 6;
  for (int k = 0; k < 5; ++k) {
    const float a = float(k) * 2 * kPi / 5 + 0.3f;
    c.Set(int(hx + 1.6f * std::cos(a) + 0.5f), int(hy + 1.2f * std::sin(a) + 0.5f), pal::kBone.Step(7));
  }
  c.Set(int(hx + 0.5f), int(hy + 0.5f), pal::kYellow.Step(5));
}

// The big flower near the right edge, nodding over the four pictures.
void DrawTulip(Canvas& c, float x, float y, int frame) {
  const float nod = 1.0f * std::sin(float(frame) * kPi / 2);
  c.ThickLine(x, y, x + nod * 0.6f, y - 14, 1.5f, pal::kGrass.Step(2));
  c.ShadeEllipse(x + 3, y - 5, 3.5f, 1.6f, pal::kGrass, 0.2f, 0.9f);
  const float hx = x + nod, hy = y - 17;
  c.ShadeEllipse(hx, hy, 3.6f, 4.0f, pal::kBlood, 0.45f, 1.0f);
  c.FillPolygon({{hx - 3.6f, hy - 1}, {hx - 2.6f, hy - 6}, {hx - 1, hy - 2}, {hx, hy - 6.5f},
                 {hx + 1, hy - 2}, {hx + 2.6f, hy - 6}, {hx + 3.6f, hy - 1}},
                pal::kBlood.Step(24));
  c.Set(int(hx - 1), int(hy - 2), pal::kBlood.Step(31));
}

// A butterfly over the meadow, beating its wings once over the four
// pictures: open, half, closed, half.
void DrawButterfly(Canvas& c, float x, float y, int frame) {
  const float open[4] = {1.0f, 0.55f, 0.15f, 0.55f};
  const float w = open[frame % 4];
  const float bob = frame % 4 == 2 ? -1.0f : 0.0f;
  for (int side : {-1, 1}) {
    const float s = float(side);
    c.ShadeEllipse(x + s * (1.0f + 2.6f * w), y - 1.5f + bob, 0.6f + 2.4f * w, 2.4f, pal::kBlue, 0.45f, 1.0f);
    c.ShadeEllipse(x + s * (1.0f + 1.8f * w), y + 1.5f + bob, 0.5f + 1.6f * w, 1.6f, pal::kCheese, 0.5f, 1.0f);
  }
  c.Line(x, y - 2 + bob, x, y + 2 + bob, pal::kInk);
  c.Set(int(x) - 1, int(y - 3 + bob), pal::kInk);
  c.Set(int(x) + 1, int(y - 3 + bob), pal::kInk);
}

}  // namespace

void DrawHole(Canvas& c, int hole) {
  const HoleRect& r = kHoleRects[hole];
  const float cx = float(r.x1 + r.x2 + 1) / 2, cy = float(r.y1 + r.y2 + 1) / 2;
  const float rx = float(r.x2 - r.x1 + 1) / 2, ry = float(r.y2 - r.y1 + 1) / 2;
  // Shadow of the mound on the grass, to the lower right.
  c.PaintEllipse(cx + 2, cy + 1.5f, rx, ry, [&](float, float) { return pal::kGrass.Step(3); });
  // The mound of thrown-up earth, lit from the top left.
  c.PaintEllipse(cx, cy, rx, ry, [&](float nx, float ny) {
    const float l = LightAt(nx * 0.9f, ny * 0.9f);
    const bool edge = nx * nx + ny * ny > 0.8f;
    return pal::kEarth.At((edge ? 0.35f : 0.42f) + 0.55f * l);
  });
  // Clumps on the rim.
  Scatter rng(uint32_t(100 + hole));
  for (int i = 0; i < 7; ++i) {
    const float a = rng.Unit() * 2 * kPi;
    const float px = cx + std::cos(a) * rx * 0.82f, py = cy + std::sin(a) * ry * 0.72f;
    c.ShadeEllipse(px, py, 2.2f, 1.4f, pal::kEarth, 0.3f, 1.0f);
  }
  // The opening: the back wall shows in its upper part, the depth in front.
  const Vec2 o = OpeningCentre(hole);
  c.PaintEllipse(o.x, o.y, kOpeningRx + 1.2f, kOpeningRy + 1.0f,
                 [&](float, float ny) { return pal::kEarth.Step(ny < 0 ? 3 : 6); });
  c.PaintEllipse(o.x, o.y, kOpeningRx, kOpeningRy, [&](float nx, float ny) {
    const float backWall = -ny - 0.1f * std::abs(nx);  // near the back lip
    if (backWall > 0.55f) return pal::kEarth.Step(3);
    if (backWall > 0.1f) return pal::kEarth.Step(1);
    return pal::kEarth.Step(0);
  });
}

void DrawFieldBase(Canvas& c, int frame) {
  DrawBoard(c);
  DrawSky(c);
  DrawHills(c);
  DrawMeadow(c);
  // Grass tufts and daisies, scattered but kept clear of the holes.
  Scatter rng(11);
  const int sway[4] = {0, 1, 0, -1};
  for (int i = 0; i < 170; ++i) {
    const float x = float(rng.Below(kScreenWidth)), y = float(kHorizon + 4 + rng.Below(kScreenHeight - kHorizon - 3));
    bool nearHole = false;
    for (const HoleRect& r : kHoleRects)
      if (x > r.x1 - 6 && x < r.x2 + 6 && y > r.y1 - 2 && y < r.y2 + 6) nearHole = true;
    if (nearHole) continue;
    const float depth = (y - kHorizon) / float(kScreenHeight - kHorizon);
    const int s = sway[(frame + i) % 4];
    if (i % 9 == 0)
      DrawDaisy(c, x, y, depth > 0.4f ? s : 0);
    else
      DrawTuft(c, x, y, 0.6f + depth * 0.8f, (depth > 0.3f && i % 3 == 0) ? s : 0, 3 + (i % 3));
  }
  DrawTulip(c, 300, 150, frame);
  DrawTulip(c, 22, 104, frame + 1);
  DrawButterfly(c, 36.5f, 86.5f, frame);
  for (int h = 0; h < kHoles; ++h) DrawHole(c, h);
}

std::vector<Image> FieldBackgrounds() {
  std::vector<Image> out;
  for (int frame = 0; frame < 4; ++frame) {
    Canvas c(kScreenWidth, kScreenHeight);
    DrawFieldBase(c, frame);
    out.push_back(c.ToImage());
  }
  return out;
}

}  // namespace knuffix::mkdata::art
