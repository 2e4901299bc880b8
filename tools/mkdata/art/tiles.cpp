// The option menu's background: a 256 x 256 tile of cheese wedges, paw
// prints and little hammers on a blue diamond check. The pattern repeats
// every 128 pixels and slides by one diagonal step of 64 over the 30
// pictures, so picture 29 leads into picture 0 and every edge meets its
// opposite one.
#include <cmath>

#include "art/art.h"
#include "art/canvas.h"

namespace knuffix::mkdata::art {
namespace {

constexpr int kTile = 256;
constexpr int kFrames = 30;
constexpr float kPi = 3.14159265f;

void DrawCheese(Canvas& c, Vec2 at, float angle) {
  auto p = [&](float x, float y) { return at + Rotate({x * 1.35f, y * 1.35f}, angle); };
  // Top face, front face, then the holes.
  c.FillPolygon({p(-13, -3), p(10, -9), p(13, -4), p(-10, 2)}, pal::kCheese.Step(7));
  c.FillPolygon({p(-10, 2), p(13, -4), p(13, 7), p(-10, 12)}, pal::kCheese.Step(5));
  c.FillPolygon({p(-13, -3), p(-10, 2), p(-10, 12), p(-13, 7)}, pal::kCheese.Step(3));
  const Vec2 holes[3] = {p(-2, 5), p(7, 1), p(4, 8)};
  const float sizes[3] = {2.4f, 1.8f, 1.4f};
  for (int k = 0; k < 3; ++k) c.FillEllipse(holes[k].x, holes[k].y, sizes[k] * 1.6f, sizes[k] * 1.35f, pal::kCheese.Step(2));
}

void DrawPaw(Canvas& c, Vec2 at, float angle) {
  auto p = [&](float x, float y) { return at + Rotate({x * 1.3f, y * 1.3f}, angle); };
  const Vec2 pad = p(0, 4);
  c.ShadeEllipse(pad.x, pad.y, 9.0f, 7.0f, pal::kTileRose, 0.35f, 0.9f);
  const float toes[4][2] = {{-8, -4}, {-3, -9}, {3, -9}, {8, -4}};
  for (const auto& t : toes) {
    const Vec2 q = p(t[0], t[1]);
    c.ShadeEllipse(q.x, q.y, 3.6f, 3.9f, pal::kTileRose, 0.35f, 0.95f);
  }
}

void DrawLittleHammer(Canvas& c, Vec2 at, float angle) {
  auto p = [&](float x, float y) { return at + Rotate({x, y}, angle); };
  const Vec2 a = p(0, 8), b = p(0, -4);
  c.ThickLine(a.x, a.y, b.x, b.y, 2.5f, pal::kWood.Step(6));
  c.FillPolygon({p(-7, -9), p(7, -9), p(7, -3), p(-7, -3)}, pal::kSteel.Step(11));
  c.FillPolygon({p(-7, -5), p(7, -5), p(7, -3), p(-7, -3)}, pal::kSteel.Step(7));
}

// Draws f at the point and at its copies one tile away, so shapes that
// cross an edge come in again on the other side.
template <class F>
void Wrapped(Vec2 at, F f) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) f(at + Vec2{float(dx * kTile), float(dy * kTile)});
}

Canvas Tile(int frame) {
  Canvas c(kTile, kTile);
  const float slide = 64.0f * float(frame) / float(kFrames);
  // The diamond check, sliding with the pattern.
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      const float u = float(x) - slide + float(y) - slide, v = float(x) - float(y);
      const int cell = int(std::floor(u / 32.0f)) + int(std::floor(v / 32.0f));
      c.Set(x, y, pal::kTileBlue.Step((cell & 1) ? 3 : 4));
    }
  // The motifs on a layer of their own, outlined in the ground's darkest
  // blue so they stand off the check.
  Canvas motifs(kTile, kTile);
  const float beat = 2 * kPi * float(frame) / float(kFrames);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      // The same phase along each diagonal, so a motif meets its own phase
      // after the slide of one cell.
      const float phase = float((i - j + 8) % 4) * kPi / 2;
      const float wobble = 0.25f * std::sin(beat + phase);
      const float bob = 2.0f * std::sin(beat + phase);
      const Vec2 centre{32.0f + 64.0f * float(i) + slide, 32.0f + 64.0f * float(j) + slide + bob};
      Wrapped(centre, [&](Vec2 at) {
        if ((i + j) % 2 == 0)
          DrawCheese(motifs, at, wobble);
        else
          DrawPaw(motifs, at, 0.5f + wobble);
      });
      const Vec2 corner{64.0f * float(i) + slide, 64.0f * float(j) + slide};
      Wrapped(corner, [&](Vec2 at) { DrawLittleHammer(motifs, at, 0.6f * std::sin(beat + phase + kPi)); });
    }
  // The outline must wrap too: a motif cut by an edge continues on the
  // other side, so look at neighbours across the edges.
  Canvas outlined = motifs;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      if (motifs.Get(x, y) == 0) continue;
      auto at = [&](int dx, int dy) { return motifs.Get((x + dx + kTile) % kTile, (y + dy + kTile) % kTile); };
      if (!at(-1, 0) || !at(1, 0) || !at(0, -1) || !at(0, 1)) outlined.Set(x, y, pal::kTileBlue.Step(0));
    }
  c.Blit(outlined, 0, 0);
  return c;
}

}  // namespace

std::vector<Image> OptionTiles() {
  std::vector<Image> out;
  for (int frame = 0; frame < kFrames; ++frame) out.push_back(Tile(frame).ToImage());
  return out;
}

}  // namespace knuffix::mkdata::art
