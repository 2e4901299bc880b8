// The scythe-man: a hooded reaper who rises at the back of the field,
// winds up, and mows the rows of holes from the back to the front with a
// huge blade; and the small scythe of the charge icon.
#include <cmath>

#include "art/art.h"
#include "art/canvas.h"
#include "art/geometry.h"

namespace knuffix::mkdata::art {
namespace {

constexpr float kPi = 3.14159265f;

// Where the reaper stands (the hem of his robe) and his hands.
constexpr float kReaperX = 62.0f;
constexpr float kGround = 106.0f;

// The blade of one picture: its heel at the snath, the cutting edge as
// points from heel to tip, and how thick the blade is at the heel.
struct Blade {
  std::vector<Vec2> edge;
  float thickness;
};

// The cutting edge for the sweep pictures, chosen so the edge runs through
// the holes of the row that picture kills and through none of the rows still
// to come.
Blade SweepBlade(int picture) {
  switch (picture) {
    case 5: return {{{122, 108}, {145, 110}, {168, 110.5f}, {190, 109}, {206, 106}}, 7};
    case 6: return {{{94, 123}, {120, 126}, {150, 128}, {185, 128}, {215, 126}, {238, 121}}, 8};
    case 7: return {{{44, 142}, {70, 147}, {100, 151}, {130, 150}, {160, 148}, {195, 146}, {230, 145}, {262, 141}},
                    9};
    case 8: return {{{112, 175}, {135, 174}, {160, 171}, {185, 167}, {210, 162}, {228, 156}}, 9};
    default: return {{}, 0};
  }
}

// The raised blade before the sweep: a crescent above the reaper.
Blade RaisedBlade(Vec2 heel, float angle, float length) {
  Blade b;
  b.thickness = 6;
  for (int i = 0; i <= 6; ++i) {
    const float t = float(i) / 6.0f;
    const Vec2 along = Rotate({length * t, 4.0f * std::sin(t * kPi) + 3.0f * t * t}, angle);
    b.edge.push_back(heel + along);
  }
  return b;
}

void DrawBlade(Canvas& c, const Blade& b) {
  if (b.edge.size() < 2) return;
  // The blade is the band between the edge and a back line above it that
  // narrows to the tip.
  std::vector<Vec2> shape;
  const size_t n = b.edge.size();
  for (size_t i = 0; i < n; ++i) shape.push_back(b.edge[i]);
  for (size_t i = n; i-- > 0;) {
    const float t = float(i) / float(n - 1);
    const float thick = b.thickness * (1.0f - 0.85f * t);
    const Vec2 dir = (i + 1 < n ? b.edge[i + 1] - b.edge[i] : b.edge[i] - b.edge[i - 1]);
    const float len = std::hypot(dir.x, dir.y);
    const Vec2 up{dir.y / len, -dir.x / len};  // left of the direction: upwards for a blade going right
    shape.push_back(b.edge[i] + up * thick);
  }
  c.PaintPolygon(shape, [&](float x, float y) {
    // Brighter towards the cutting edge.
    float best = 1e9f;
    for (const Vec2& e : b.edge) best = std::min(best, std::hypot(e.x - x, (e.y - y) * 1.0f));
    const float t = std::clamp(best / b.thickness, 0.0f, 1.0f);
    return pal::kSteel.At(0.95f - 0.6f * t);
  });
  for (size_t i = 0; i + 1 < n; ++i)
    c.Line(b.edge[i].x, b.edge[i].y, b.edge[i + 1].x, b.edge[i + 1].y, pal::kWhite);
}

// Speed streaks between where the blade was and where it is now.
void DrawStreaks(Canvas& c, const Blade& from, const Blade& to) {
  if (from.edge.empty() || to.edge.empty()) return;
  for (int k = 1; k <= 3; ++k) {
    const float f = float(k) / 4.0f;
    const size_t n = to.edge.size();
    Vec2 prev{};
    for (size_t i = 0; i < n; ++i) {
      const Vec2 a = to.edge[i];
      const Vec2 b = from.edge[std::min(from.edge.size() - 1, i * from.edge.size() / n)];
      const Vec2 p = a + (b - a) * f + Vec2{0, -to.thickness};
      if (i > 0 && i % 2 == size_t(k % 2)) c.Line(prev.x, prev.y, p.x, p.y, pal::kSpark.Step(8 - 2 * k));
      prev = p;
    }
  }
}

// The reaper: robe, hood with a skull in its shadow, two bony hands on the
// snath. `rise` 0..1 lifts him out of the ground; the hands hold the snath
// at `hands`.
void DrawReaper(Canvas& c, float rise, Vec2 hands, int frame) {
  Canvas r(kScreenWidth, kScreenHeight);
  const float x = kReaperX, top = kGround - 86.0f;
  const float sway = std::sin(float(frame) * 0.9f) * 1.5f;
  // Robe with a ragged hem.
  std::vector<Vec2> robe = {{x - 12, top + 14}, {x + 12, top + 14}, {x + 22, top + 40},
                            {x + 30 + sway, kGround - 4}};
  for (int k = 0; k <= 8; ++k) {
    const float hx = x + 30 + sway - float(k) * 7.5f;
    robe.push_back({hx, kGround - (k % 2 ? 0.0f : 5.0f)});
  }
  robe.push_back({x - 28 + sway, kGround - 6});
  robe.push_back({x - 20, top + 36});
  r.PaintPolygon(robe, [&](float px, float py) {
    // Folds: darker valleys running down the robe.
    const float fold = std::sin((px - x) * 0.35f + (py - top) * 0.03f);
    const float side = (px - x) / 30.0f;
    return pal::kCloak.At(0.45f - 0.35f * side + 0.18f * fold);
  });
  // Hood.
  r.ShadeEllipse(x, top + 12, 13.5f, 14.0f, pal::kCloak, 0.15f, 0.9f);
  r.FillEllipse(x + 2, top + 15, 8.5f, 9.5f, pal::kCloak.Step(0));
  // Skull in the hood's shadow: cranium, glowing eyes, teeth.
  r.ShadeEllipse(x + 3, top + 14, 6.0f, 6.0f, pal::kBone, 0.1f, 0.85f);
  r.FillRect(int(x) + 1, int(top) + 13, int(x) + 2, int(top) + 14, pal::kInk);
  r.FillRect(int(x) + 5, int(top) + 13, int(x) + 6, int(top) + 14, pal::kInk);
  r.Set(int(x) + 1, int(top) + 13, pal::kBlood.Step(31));
  r.Set(int(x) + 5, int(top) + 13, pal::kBlood.Step(31));
  r.Set(int(x) + 3, int(top) + 16, pal::kInk);
  for (int k = 0; k < 4; ++k) r.Set(int(x) + 1 + k, int(top) + 19, k % 2 ? pal::kBone.Step(7) : pal::kInk);
  // Sleeves reaching to the hands.
  const Vec2 shoulder{x + 8, top + 28};
  r.ThickLine(shoulder.x, shoulder.y, hands.x - 2, hands.y, 8.0f, pal::kCloak.Step(4));
  r.ThickLine(shoulder.x - 12, shoulder.y + 2, hands.x - 8, hands.y + 6, 8.0f, pal::kCloak.Step(3));
  r.Outline([](uint8_t) { return pal::kInk; });
  // Bony hands.
  for (Vec2 h : {hands, hands + Vec2{-7, 6}}) {
    r.ShadeEllipse(h.x, h.y, 3.2f, 2.6f, pal::kBone, 0.2f, 1.0f);
    for (int k = 0; k < 3; ++k) r.Set(int(h.x) - 1 + k, int(h.y) + 2, pal::kBone.Step(2));
  }
  // Rising out of the ground: he is drawn lower, and nothing below the
  // ground line shows.
  const int drop = int(92.0f * (1 - rise));
  for (int py = 0; py <= int(kGround) + 1 && py < kScreenHeight; ++py)
    for (int px = 0; px < kScreenWidth; ++px) {
      const uint8_t col = r.Get(px, py - drop);
      if (col != 0) c.Set(px, py, col);
    }
}

// The snath from the hands to the blade's heel.
void DrawSnath(Canvas& c, Vec2 hands, Vec2 heel) {
  c.ThickLine(hands.x, hands.y, heel.x, heel.y, 3.2f, pal::kWood.Step(2));
  c.Line(hands.x, hands.y - 1, heel.x, heel.y - 1, pal::kWood.Step(5));
}

}  // namespace

std::vector<Image> ScytheMan() {
  std::vector<Image> out;
  // Hands per picture: low while rising, high on the wind-up, then swinging
  // forward and down.
  const Vec2 hands[10] = {{78, 66}, {78, 66}, {80, 64}, {82, 54}, {80, 48},
                          {92, 70}, {96, 80}, {98, 88}, {100, 92}, {96, 86}};
  const float rise[10] = {0.25f, 0.6f, 1, 1, 1, 1, 1, 1, 1, 1};
  Blade previous;
  for (int k = 0; k < 10; ++k) {
    Canvas c(kScreenWidth, kScreenHeight);
    Blade blade;
    if (k >= 5 && k <= 8) {
      blade = SweepBlade(k);
    } else if (k < 5) {
      // Held up: the blade hangs above and behind, swinging higher.
      const float lift[5] = {0.2f, 0.4f, 0.7f, 1.1f, 1.4f};
      const Vec2 heel = hands[k] + Rotate({0, -46}, -0.3f - lift[k] * 0.5f) * (k < 2 ? rise[k] : 1.0f);
      blade = RaisedBlade(heel, -0.2f - lift[k] * 0.3f, 52);
    } else {
      // Follow-through: the blade low at the front, turned away.
      blade = RaisedBlade({150, 182}, 0.1f, 60);
    }
    DrawReaper(c, rise[k], hands[k], k);
    if (k >= 2) {
      DrawSnath(c, hands[k], blade.edge.front());
      if (k >= 6 && k <= 8) DrawStreaks(c, previous, blade);
      DrawBlade(c, blade);
    }
    previous = blade;
    out.push_back(c.ToImage());
  }
  return out;
}

Image ChargeIcon() {
  Canvas c(28, 24);
  c.ThickLine(5, 22, 20, 3, 2.4f, pal::kWood.Step(4));
  c.Line(5, 21, 19, 3, pal::kWood.Step(7));
  Blade b;
  b.thickness = 4;
  for (int i = 0; i <= 6; ++i) {
    const float t = float(i) / 6.0f;
    b.edge.push_back({20.0f - 17.0f * t, 3.0f + 7.0f * t * t + 1.0f * t});
  }
  DrawBlade(c, b);
  c.ShadeEllipse(9, 18, 2.2f, 1.8f, pal::kBone, 0.3f, 1.0f);
  c.Outline([](uint8_t) { return pal::kInk; });
  return c.ToImage();
}

}  // namespace knuffix::mkdata::art
