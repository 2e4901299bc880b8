// The scythe-man: a hooded reaper who rises at the back of the field,
// winds up, and mows the rows of holes from the back to the front with a
// huge blade; and the small scythe of the charge icon.
#include <algorithm>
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
  float thickness = 0;
};

// The cutting edge for the sweep pictures, chosen so the edge runs through
// the holes of the row that picture kills and through none of the rows still
// to come.
Blade SweepEdgeFor(int picture) {
  switch (picture) {
    case 5: return {{{122, 108}, {145, 110}, {168, 110.5f}, {190, 109}, {206, 106}}, 9};
    case 6: return {{{94, 123}, {120, 126}, {150, 128}, {185, 128}, {215, 126}, {238, 121}}, 10};
    case 7: return {{{44, 142}, {70, 147}, {100, 151}, {130, 150}, {160, 148}, {195, 146}, {230, 145}, {262, 141}},
                    12};
    case 8: return {{{112, 175}, {135, 174}, {160, 171}, {185, 167}, {210, 162}, {228, 156}}, 11};
    default: return {{}, 0};
  }
}

// The sweep's blade: that edge, with the tip hooking upwards, away from
// the rows still to come.
Blade SweepBlade(int picture) {
  Blade b = SweepEdgeFor(picture);
  if (!b.edge.empty()) b.edge.push_back(b.edge.back() + Vec2{7, -5});
  return b;
}

// The blade held before the sweep, pointing at the field: low in front
// while he rises, then raised high for the wind-up (below the time bar).
Blade HeldBlade(int picture) {
  switch (picture) {
    case 2: return {{{88, 40}, {102, 42}, {116, 44}, {128, 46}, {138, 50}}, 9};
    case 3: return {{{86, 26}, {100, 25}, {114, 24}, {126, 25}, {136, 28}}, 9};
    default: return {{{84, 21}, {99, 19}, {114, 18}, {127, 19}, {138, 23}}, 9};
  }
}

// A gently curved blade from `heel`, turned by `angle`: the follow-through
// of picture 9, after the last row.
Blade CurvedBlade(Vec2 heel, float angle, float length) {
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
    for (const Vec2& e : b.edge) best = std::min(best, std::hypot(e.x - x, e.y - y));
    const float t = std::clamp(best / b.thickness, 0.0f, 1.0f);
    return pal::kSteel.At(0.95f - 0.6f * t);
  });
  for (size_t i = 0; i + 1 < n; ++i)
    c.Line(b.edge[i].x, b.edge[i].y, b.edge[i + 1].x, b.edge[i + 1].y, pal::kWhite);
}

// The smear of a fast blade: a band from where its back was in the
// picture before to where its back is now, in pale streaks.
void DrawStreaks(Canvas& c, const Blade& from, const Blade& to) {
  if (from.edge.empty() || to.edge.empty()) return;
  const size_t n = to.edge.size();
  auto back = [](const Blade& b, float t) {
    const float at = t * float(b.edge.size() - 1);
    const size_t i = std::min(b.edge.size() - 2, size_t(at));
    const Vec2 p = b.edge[i] + (b.edge[i + 1] - b.edge[i]) * (at - float(i));
    return p + Vec2{0, -b.thickness * (1.0f - 0.85f * t)};
  };
  for (int k = 0; k < 3; ++k) {
    const float f = 0.2f + 0.3f * float(k);
    Vec2 prev{};
    for (size_t i = 0; i <= 2 * n; ++i) {
      const float t = float(i) / float(2 * n);
      const Vec2 a = back(to, t), b = back(from, t);
      const Vec2 p = a + (b - a) * f;
      if (i > 0)
        c.ThickLine(prev.x, prev.y, p.x, p.y, k == 0 ? 2.0f : 1.2f, pal::kSpark.Step(7 - 2 * k));
      prev = p;
    }
  }
}

// The reaper, facing right: a robe with folds and a rim of light on its
// left, a pointed hood around a grinning skull, and sleeves that reach to
// the bony hands on the snath at `hands`. `rise` 0..1 lifts him out of the
// ground.
void DrawReaper(Canvas& c, float rise, Vec2 hands, int frame) {
  Canvas r(kScreenWidth, kScreenHeight);
  const float x = kReaperX, top = kGround - 88.0f;
  const float flutter = std::sin(float(frame) * 1.3f) * 2.0f;
  // Robe: widening from the shoulders to a ragged hem that flutters.
  auto halfWidth = [&](float y) { return 13.0f + 17.0f * std::clamp((y - top - 22) / 62.0f, 0.0f, 1.0f); };
  std::vector<Vec2> robe;
  for (float y = top + 20; y <= kGround - 6; y += 4) robe.push_back({x + 2 + halfWidth(y), y});
  for (int k = 0; k <= 10; ++k) {
    const float hx = x + 2 + halfWidth(kGround) - float(k) * 2 * halfWidth(kGround) / 10;
    robe.push_back({hx + (k % 2 ? flutter : 0.0f), kGround - ((k % 2) ? 0.0f : 6.0f)});
  }
  for (float y = kGround - 6; y >= top + 20; y -= 4) robe.push_back({x + 2 - halfWidth(y) - 2 * flutter * (y - top) / 90.0f, y});
  r.PaintPolygon(robe, [&](float px, float py) {
    const float u = std::clamp((px - x - 2) / halfWidth(py), -1.0f, 1.0f);
    const float fold = std::sin(u * 9.0f + (py - top) * 0.04f);
    return pal::kCloak.At(0.12f + 0.55f * LightAt(u * 0.95f, -0.1f) + 0.12f * fold);
  });
  // Hood with its tip falling back, and the dark opening around the skull.
  r.ShadeEllipse(x, top + 14, 14.0f, 15.0f, pal::kCloak, 0.15f, 0.85f);
  r.FillPolygon({{x - 12, top + 8}, {x - 20, top + 22}, {x - 8, top + 20}}, pal::kCloak.Step(3));
  r.FillEllipse(x + 4, top + 16, 8.5f, 10.0f, pal::kCloak.Step(0));
  // The skull: cranium, deep sockets with red sparks, nose, a row of teeth.
  r.ShadeEllipse(x + 5, top + 15, 6.2f, 6.5f, pal::kBone, 0.15f, 0.95f);
  r.ShadeEllipse(x + 6, top + 20, 4.2f, 2.6f, pal::kBone, 0.1f, 0.8f);
  const int sx = int(x) + 5, sy = int(top) + 14;
  r.FillRect(sx - 4, sy - 1, sx - 2, sy + 1, pal::kInk);
  r.FillRect(sx + 1, sy - 1, sx + 3, sy + 1, pal::kInk);
  r.Set(sx - 3, sy, pal::kBlood.Step(31));
  r.Set(sx + 2, sy, pal::kBlood.Step(31));
  r.Set(sx, sy + 3, pal::kInk);
  for (int k = -2; k <= 3; ++k) r.Set(sx + k, sy + 6, k % 2 ? pal::kBone.Step(2) : pal::kBone.Step(7));
  r.Outline([](uint8_t) { return pal::kInk; });
  // The far arm behind, the near arm in front: tapered sleeves with a lit
  // upper edge and dark cuffs, each outlined on its own so it stands off the
  // robe; bony hands round the snath.
  auto arm = [&](Vec2 from, Vec2 to, float light) {
    Canvas a(kScreenWidth, kScreenHeight);
    const Vec2 d = to - from;
    const float len = std::hypot(d.x, d.y);
    const Vec2 n{-d.y / len, d.x / len};
    a.PaintPolygon({from + n * 4.5f, to + n * 5.5f, to - n * 5.5f, from - n * 4.5f}, [&](float px, float py) {
      const Vec2 q = Vec2{px, py} - from;
      const float side = (q.x * n.x + q.y * n.y) / 5.0f;  // -1 .. 1 across the sleeve
      return pal::kCloak.At(light + 0.25f * std::clamp(-side, -1.0f, 1.0f));
    });
    a.FillEllipse(to.x, to.y, 3.0f, 3.0f, pal::kCloak.Step(0));
    a.Outline([](uint8_t) { return pal::kInk; });
    r.Blit(a, 0, 0);
    Canvas h(kScreenWidth, kScreenHeight);
    h.ShadeEllipse(to.x + d.x / len * 3, to.y + d.y / len * 3, 3.4f, 3.0f, pal::kBone, 0.25f, 1.0f);
    h.Outline([](uint8_t) { return pal::kBone.Step(0); });
    r.Blit(h, 0, 0);
  };
  arm({x - 6, top + 32}, hands + Vec2{-10, 6}, 0.35f);
  arm({x + 8, top + 29}, hands + Vec2{-3, -1}, 0.6f);
  // Rising out of the ground: he is drawn lower, and nothing below the
  // ground line shows.
  const int drop = int(94.0f * (1 - rise));
  for (int py = 0; py <= int(kGround) + 1 && py < kScreenHeight; ++py)
    for (int px = 0; px < kScreenWidth; ++px) {
      const uint8_t col = r.Get(px, py - drop);
      if (col != 0) c.Set(px, py, col);
    }
  // A shadow pool at his feet once he stands.
  if (rise > 0.5f)
    for (int px = int(x) - 30; px <= int(x) + 34; ++px) c.Set(px, int(kGround) + 2, c.Get(px, int(kGround) + 2) ? c.Get(px, int(kGround) + 2) : pal::kGrass.Step(2));
}

// Puffs of earth where he comes out of the ground, spreading and thinning
// over the first pictures.
void DrawDust(Canvas& c, int picture) {
  const float spread = 1.0f + 0.5f * float(picture);
  for (int k = -3; k <= 3; ++k) {
    if (picture == 2 && (k % 2) == 0) continue;
    const float x = kReaperX + 2 + float(k) * 11.0f * spread, y = kGround - 1 - std::abs(float(k)) * 1.5f;
    const float r = 4.5f - std::abs(float(k)) * 0.5f;
    c.ShadeEllipse(x, y, r * 1.3f, r * 0.9f, pal::kEarth, 0.45f, 1.0f);
  }
  c.Outline(DarkOutline);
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
  const Vec2 hands[10] = {{78, 66}, {78, 66}, {82, 62}, {82, 52}, {80, 46},
                          {92, 70}, {96, 80}, {98, 88}, {100, 92}, {96, 86}};
  const float rise[10] = {0.25f, 0.6f, 1, 1, 1, 1, 1, 1, 1, 1};
  Blade previous;
  for (int k = 0; k < 10; ++k) {
    Canvas c(kScreenWidth, kScreenHeight);
    Blade blade;
    if (k >= 5 && k <= 8) {
      blade = SweepBlade(k);
    } else if (k < 5) {
      blade = HeldBlade(k);
    } else {
      // Follow-through: the blade low at the front, turned away.
      blade = CurvedBlade({150, 182}, 0.1f, 60);
    }
    DrawReaper(c, rise[k], hands[k], k);
    if (k <= 2) DrawDust(c, k);
    if (k >= 2) {
      DrawSnath(c, hands[k], blade.edge.front());
      if (k >= 5 && k <= 8) DrawStreaks(c, previous, blade);
      DrawBlade(c, blade);
    }
    previous = blade;
    out.push_back(c.ToImage());
  }
  return out;
}

Image ChargeIcon() {
  // A small scythe: the snath across the picture, the crescent blade at
  // its top bending down to the left, a bright edge.
  Canvas c(30, 24);
  // (Points off the pixel centres, so no pixel lies exactly on a shape's
  // border, where compilers could round apart.)
  c.ThickLine(8.03f, 22.47f, 23.03f, 2.47f, 3.0f, pal::kWood.Step(3));
  c.Line(8.03f, 21.47f, 22.03f, 2.47f, pal::kWood.Step(7));
  c.ThickLine(12.03f, 15.03f, 16.03f, 17.47f, 2.2f, pal::kWood.Step(5));  // the grip
  std::vector<Vec2> blade;
  const int n = 10;
  for (int i = 0; i <= n; ++i) {  // the cutting edge, heel to tip
    const float t = float(i) / float(n);
    blade.push_back({23.03f - 21.0f * t, 4.03f + 9.0f * t * t});
  }
  for (int i = n; i >= 0; --i) {  // the back, thick at the heel
    const float t = float(i) / float(n);
    blade.push_back({23.03f - 20.0f * t, 3.53f + 9.0f * t * t - 4.5f * (1 - t)});
  }
  c.PaintPolygon(blade, [](float, float y) { return pal::kSteel.At(0.401f + 0.05f * y); });
  for (int i = 0; i < n; ++i) c.Line(blade[i].x, blade[i].y, blade[i + 1].x, blade[i + 1].y, pal::kWhite);
  c.Outline([](uint8_t) { return pal::kInk; });
  return c.ToImage();
}

}  // namespace knuffix::mkdata::art
