// The three kinds of rat: grey, brown and black, rising out of a hole,
// looking around, squashed flat by the hammer, and losing their heads to
// the scythe. Every picture is drawn where a hole at ratOrigins (0, 0)
// would show it, then cut to its box; the box's corner gives the offset.
#include <cmath>

#include "art/art.h"
#include "art/canvas.h"
#include "art/geometry.h"

namespace knuffix::mkdata::art {
namespace {

constexpr float kPi = 3.14159265f;

enum class Eyes { Open, Closed, Crossed, Wide };

struct Fur {
  Ramp coat;
  Ramp belly;  // belly and muzzle
  float bellyLo, bellyHi;
  uint8_t eye, glint, whisker;
};

// Grey with a pale belly, brown with a cream belly and muzzle, black with
// a grizzled grey muzzle and red eyes.
Fur FurOf(int kind) {
  switch (kind) {
    case 1: return {pal::kFurBrown, pal::kBone, 0.2f, 0.95f, pal::kInk, pal::kWhite, pal::kFurBrown.Step(1)};
    case 2:
      return {pal::kFurBlack, pal::kFurGrey, 0.05f, 0.5f, pal::kBlood.Step(28), pal::kYellow.Step(7),
              pal::kFurBlack.Step(7)};
    default: return {pal::kFurGrey, pal::kFurGrey, 0.45f, 1.0f, pal::kInk, pal::kWhite, pal::kFurGrey.Step(1)};
  }
}

struct Pose {
  float sink = 0;        // pixels the whole rat stands lower than fully risen
  float turn = 0;        // head turned -1 (to the left) .. 1 (to the right)
  float nodUp = 0;       // nose lifted, pixels
  float wide = 1, tall = 1;  // squash and stretch of the body and head
  Eyes eyes = Eyes::Open;
  int whiskers = 0;      // -1, 0, 1: twitch
  bool paws = false;     // front paws on the rim
  bool tongue = false;
  bool stars = false;
  bool whiskersShown = true;  // thin lines break up when a head is turned
  int tail = -1;              // the tail over the rim in this wag phase, -1: hidden
  bool overRim = false;       // flattened over the opening, not down in it
};

// Where the rat's body sits when fully risen. The click rectangles of the
// holes are wide but low, and the rectangle of a hole behind begins some
// 16 rows above a hole's own, so a risen rat stays low: a stout body that
// fills the opening and a head whose ears end short of the hole behind.
// A fully risen rat shows its head and shoulders, the rest stays in the
// hole.
constexpr float kBodyX = kOpeningCentre.x;
constexpr float kBodyY = kOpeningCentre.y + 2.0f;
constexpr float kBodyRx = 14.5f, kBodyRy = 10.0f;
// The head's centre above the body's, and its size.
constexpr float kNeck = 12.5f;
constexpr float kHeadRx = 9.0f, kHeadRy = 7.0f;
constexpr float kEarR = 4.0f;

// The head alone, centred at (hx, hy) on canvas c.
void DrawHead(Canvas& c, const Fur& fur, float hx, float hy, const Pose& p) {
  const float w = p.wide, t = p.tall;
  const float turn = p.turn;
  // Ears behind the head, the far one hidden a little when turned.
  for (int side : {-1, 1}) {
    const float ex = hx + float(side) * 7.0f * w - turn * 2.0f, ey = hy - 5.0f * t;
    const float size = 1.0f - 0.15f * turn * float(side);
    c.ShadeEllipse(ex, ey, kEarR * w * size, (kEarR - 0.2f) * t * size, fur.coat, 0.2f, 0.9f);
    c.ShadeEllipse(ex + 0.3f * float(side), ey + 0.4f, (kEarR - 1.7f) * w * size, (kEarR - 1.9f) * t * size,
                   pal::kPink, 0.3f, 0.95f);
  }
  // A shadow under the chin parts the head from the shoulders.
  c.FillEllipse(hx, hy + 1.2f, kHeadRx * w + 0.4f, kHeadRy * t + 0.4f, fur.coat.Step(1));
  c.ShadeEllipse(hx, hy, kHeadRx * w, kHeadRy * t, fur.coat, 0.2f, 1.0f);
  // Snout pointing at the viewer, moving with the turn.
  const float sx = hx + turn * 4.0f * w, sy = hy + 3.0f * t - p.nodUp;
  c.ShadeEllipse(sx, sy, 5.0f * w, 3.6f * t, fur.coat, 0.35f, 1.0f);
  c.ShadeEllipse(sx + turn * 2.5f, sy + 0.5f, 2.8f * w, 2.2f * t, fur.belly, fur.bellyLo + 0.1f, fur.bellyHi);
  // Whiskers, three a side.
  const float wy = sy + 0.5f + float(p.whiskers) * 0.6f;
  for (int side : {-1, 1})
    if (p.whiskersShown)
    for (int k = -1; k <= 1; ++k) {
      const float x0 = sx + float(side) * 3.0f * w, y0 = wy + float(k) * 0.9f;
      c.Line(x0, y0, x0 + float(side) * 7.0f * w, y0 + float(k) * 2.2f - float(p.whiskers) * 0.7f, fur.whisker);
    }
  // Nose and the two front teeth.
  c.ShadeEllipse(sx + turn * 3.5f, sy - 0.8f, 1.9f, 1.4f, pal::kPink, 0.4f, 1.0f);
  if (!p.tongue) {
    c.FillRect(int(sx + turn * 3) - 1, int(sy + 2.5f * t), int(sx + turn * 3), int(sy + 2.5f * t) + 1, pal::kLight);
  } else {
    c.ShadeEllipse(sx + turn * 3 + 1.5f, sy + 3.5f * t, 1.8f, 2.2f, pal::kPink, 0.5f, 1.0f);
  }
  // Eyes.
  for (int side : {-1, 1}) {
    const float ex = hx + turn * 3.0f * w + float(side) * 3.6f * w, ey = hy - 1.5f * t - p.nodUp * 0.5f;
    const int x = int(std::floor(ex)), y = int(std::floor(ey));
    switch (p.eyes) {
      case Eyes::Open:
        c.FillRect(x, y - 1, x + 1, y + 1, fur.eye);
        c.Set(x, y - 1, fur.glint);
        break;
      case Eyes::Wide:
        c.FillEllipse(ex, ey, 1.7f, 2.0f, pal::kWhite);
        c.FillRect(x, y, x, y, pal::kInk);
        break;
      case Eyes::Closed:
        c.Line(float(x) - 1, float(y), float(x) + 1.5f, float(y), fur.coat.Darkest());
        break;
      case Eyes::Crossed:
        c.Line(float(x) - 1, float(y) - 1, float(x) + 1, float(y) + 1, pal::kInk);
        c.Line(float(x) - 1, float(y) + 1, float(x) + 1, float(y) - 1, pal::kInk);
        break;
    }
  }
}

void DrawBody(Canvas& c, const Fur& fur, float bx, float by, const Pose& p) {
  c.ShadeEllipse(bx, by, kBodyRx * p.wide, kBodyRy * p.tall, fur.coat, 0.15f, 0.95f);
  // A lighter belly.
  c.ShadeEllipse(bx + 0.5f, by + 2.0f * p.tall, 8.0f * p.wide, 7.0f * p.tall, fur.belly, fur.bellyLo, fur.bellyHi);
}

void DrawStars(Canvas& c, float x, float y) {
  for (int k = 0; k < 3; ++k) {
    const float a = float(k) * 2 * kPi / 3 + 0.4f;
    const float sx = x + 14 * std::cos(a), sy = y + 4 * std::sin(a);
    c.Line(sx - 2, sy, sx + 2, sy, pal::kYellow.Step(7));
    c.Line(sx, sy - 2, sx, sy + 2, pal::kYellow.Step(7));
    c.Set(int(sx), int(sy), pal::kWhite);
  }
}

// Lower edge of the opening's front lip at column x; rows at or below it
// are hidden by the earth in front.
float LipY(float x) {
  const float u = (x - kOpeningCentre.x) / kOpeningRx;
  if (std::abs(u) >= 1) return kOpeningCentre.y - 1.0f;
  return kOpeningCentre.y + kOpeningRy * std::sqrt(1 - u * u) - 0.5f;
}

// Hides what stands behind the front lip and darkens what is down in the
// opening.
void SinkIntoHole(Canvas& c) {
  c.ClearWhere([](int x, int y) { return float(y) + 0.5f >= LipY(float(x) + 0.5f); });
  c.Remap([](int x, int y) {
    const float u = (float(x) + 0.5f - kOpeningCentre.x) / kOpeningRx;
    const float back = kOpeningCentre.y - kOpeningRy * std::sqrt(std::max(0.0f, 1 - u * u));
    return float(y) > back + 4.0f;
  },
          [](uint8_t c) {
            const Ramp* r = RampOf(c);
            return r ? r->Step(c - r->first - 2) : c;
          });
}

void DrawPaws(Canvas& c, const Fur& fur, float dx) {
  for (int side : {-1, 1}) {
    const float px = kOpeningCentre.x + float(side) * 7.0f + dx, py = LipY(px) - 0.5f;
    c.ShadeEllipse(px, py, 3.2f, 2.0f, fur.coat, 0.3f, 1.0f);
    for (int k = -1; k <= 1; ++k) c.Set(int(px + float(k) * 1.3f), int(py + 1.2f), pal::kPink.Step(5));
  }
}

// The tail, curling out of the hole over the right-hand rim and wagging.
void DrawTail(Canvas& c, int phase) {
  const float wag = std::sin(float(phase) * kPi / 5) * 2.0f;
  Vec2 prev{kOpeningCentre.x + 8.0f, LipY(kOpeningCentre.x + 8.0f) - 1.5f};
  for (int i = 1; i <= 8; ++i) {
    const float t = float(i) / 8.0f;
    const Vec2 p{kOpeningCentre.x + 9.0f + 9.5f * t, LipY(kOpeningCentre.x + 8.0f) - 1.0f - 9.0f * t * t + wag * t * t};
    c.ThickLine(prev.x, prev.y, p.x, p.y, 2.4f - t, pal::kPink.Step(5));
    prev = p;
  }
}

Canvas DrawRat(int kind, const Pose& p) {
  const Fur fur = FurOf(kind);
  Canvas c(kScreenWidth, kScreenHeight);
  const float by = kBodyY + p.sink + kBodyRy * (1 - p.tall);
  DrawBody(c, fur, kBodyX, by, p);
  const float hy = by - kNeck * p.tall;
  DrawHead(c, fur, kBodyX + p.turn * 1.5f, hy, p);
  c.Outline(DarkOutline);
  if (!p.overRim) SinkIntoHole(c);
  if (p.tail >= 0) {
    Canvas tail(kScreenWidth, kScreenHeight);
    DrawTail(tail, p.tail);
    tail.Outline([](uint8_t) { return pal::kPink.Step(0); });
    c.Blit(tail, 0, 0);
  }
  if (p.paws) DrawPaws(c, fur, p.turn);
  if (p.stars) DrawStars(c, kBodyX, hy - 6);
  return c;
}

// The square canvas turned clockwise by k quarter turns about its middle.
Canvas QuarterTurns(const Canvas& src, int k) {
  const int n = src.Width();
  Canvas out(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int sx = x, sy = y;
      for (int t = 0; t < k % 4; ++t) {
        const int nx = sy, ny = n - 1 - sx;  // one turn back
        sx = nx, sy = ny;
      }
      out.Set(x, y, src.Get(sx, sy));
    }
  return out;
}

SpriteSet Collect(const std::vector<Canvas>& frames) {
  SpriteSet set;
  for (const Canvas& c : frames) {
    Sprite s = CropToContent(c);
    set.offsets.push_back({int16_t(s.x - 1), int16_t(s.y - 1)});
    set.pictures.push_back(std::move(s.image));
  }
  return set;
}

}  // namespace

SpriteSet RatPictures(int kind) {
  std::vector<Canvas> frames;
  // Rising: eyes first, then the head, the shoulders, the paws on the rim.
  for (float sink : {15.0f, 11.0f, 7.5f, 3.5f, 0.0f}) {
    Pose p;
    p.sink = sink;
    p.paws = sink == 0.0f;
    frames.push_back(DrawRat(kind, p));
  }
  // Looking around: left, a blink, right, a sniff; picture 14 leads back to 5.
  struct Look {
    float turn;
    Eyes eyes;
    int whiskers;
    float nod;
  };
  const Look looks[10] = {{0, Eyes::Open, 0, 0},     {-0.5f, Eyes::Open, 1, 0},  {-1, Eyes::Open, 0, 0},
                          {-1, Eyes::Closed, -1, 0}, {-0.5f, Eyes::Open, 0, 0},  {0.4f, Eyes::Open, 1, 0},
                          {1, Eyes::Open, 0, 0},     {1, Eyes::Open, -1, 1},     {0.5f, Eyes::Closed, 0, 0},
                          {0, Eyes::Open, 1, 1}};
  for (const Look& l : looks) {
    Pose p;
    p.turn = l.turn;
    p.eyes = l.eyes;
    p.whiskers = l.whiskers;
    p.nodUp = l.nod;
    p.paws = true;
    p.tail = int(frames.size()) - 5;  // one wag over the ten pictures
    frames.push_back(DrawRat(kind, p));
  }
  // Squashed: flatter and wider, crossed-out eyes, stars.
  const float flat[4][2] = {{1.15f, 0.62f}, {1.3f, 0.42f}, {1.4f, 0.3f}, {1.4f, 0.24f}};
  for (int k = 0; k < 4; ++k) {
    Pose p;
    p.wide = flat[k][0];
    p.tall = flat[k][1];
    p.eyes = Eyes::Crossed;
    p.tongue = k >= 1;
    p.stars = k == 1 || k == 2;
    p.overRim = true;  // spread over the opening, then slipping into it
    p.sink = k < 3 ? -4.5f : -2.5f;
    frames.push_back(DrawRat(kind, p));
  }
  frames.push_back(frames.back());  // 19: loaded, never shown
  return Collect(frames);
}

namespace {

// A puff of dust: a few lit balls of light earth, dark earth at the edge.
void DustPuff(Canvas& c, float cx, float cy, float r, int seed) {
  Canvas puff(kScreenWidth, kScreenHeight);
  for (int k = 0; k < 5; ++k) {
    const float a = float(k * 72 + seed * 37) * kPi / 180.0f;
    const float d = k == 0 ? 0.0f : 0.55f * r;
    const float size = r * (k == 0 ? 0.75f : 0.5f + 0.08f * float((k + seed) % 3));
    puff.ShadeEllipse(cx + d * 1.2f * std::cos(a), cy + d * 0.8f * std::sin(a), size * 1.2f, size * 0.85f, pal::kEarth,
                      0.7f, 1.0f);
  }
  puff.Outline([](uint8_t) { return pal::kEarth.Step(5); });
  c.Blit(puff, 0, 0);
}

// The head of a rat the scythe has hit, seen as every kind shares it: a ball
// of dust with pink ears, a pink nose and crossed-out eyes, turned by `spin`
// quarter turns of its ears.
void DustyHead(Canvas& c, float hx, float hy, int spin) {
  const float tilt = float(spin % 4) * 0.5f - 0.75f;
  for (int side : {-1, 1}) {
    const float ex = hx + float(side) * 5.5f + tilt * 2.0f, ey = hy - 5.0f + float(side) * tilt * 1.5f;
    c.ShadeEllipse(ex, ey, 3.2f, 3.0f, pal::kPink, 0.35f, 1.0f);
  }
  DustPuff(c, hx, hy, 6.5f, spin);
  for (int side : {-1, 1}) {
    const float x = hx + float(side) * 3.0f + tilt, y = hy - 1.0f;
    c.Line(x - 1, y - 1, x + 1, y + 1, pal::kInk);
    c.Line(x - 1, y + 1, x + 1, y - 1, pal::kInk);
  }
  c.ShadeEllipse(hx + tilt * 1.5f, hy + 2.5f, 1.6f, 1.2f, pal::kPink, 0.4f, 1.0f);
}

void BloodDrop(Canvas& c, float x, float y, float size) {
  c.FillEllipse(x, y, size, size * 1.25f, pal::kBlood.Step(20));
  c.Set(int(x - size * 0.3f), int(y - size * 0.4f), pal::kBlood.Step(30));
}

// A splat of blood on the rim in front of the opening, growing with `grow`.
void RimSplat(Canvas& c, float grow) {
  if (grow <= 0) return;
  const float y = kOpeningCentre.y + kOpeningRy - 1.0f;
  c.ShadeEllipse(kOpeningCentre.x + 2, y, 4.0f + 6.0f * grow, 1.5f + 1.2f * grow, pal::kBlood, 0.45f, 0.9f);
  c.ShadeEllipse(kOpeningCentre.x - 8 * grow, y + 0.5f, 2.0f * grow, 1.0f * grow, pal::kBlood, 0.45f, 0.9f);
}

// The pictures grey and brown rats share (the game copies them from one set
// into the other): the scythe's stroke throws up a cloud of dust that hides
// the body in its hole; out of it flies the head as a dusty ball with pink
// ears, tumbles, lands on the rim and rolls back in, while the blood on the
// rim grows. Nothing in them has a fur colour, so they belong to either rat.
SpriteSet SharedBeheading() {
  struct Step {
    float cloud;         // size of the cloud over the opening, 0: settled
    float headLift, headDx;  // the head above the rim, 0 with headDx 0: not shown
    int spin;
    float drops;         // how far the drops have flown, 0: none
    float splat;
    bool slash;
  };
  const Step steps[10] = {{6.5f, 0, 0, 0, 0, 0, true},        {8.0f, 8, 0, 0, 0.3f, 0.2f, false},
                          {8.5f, 15, 2, 1, 0.6f, 0.4f, false},  {8.0f, 20, 5, 2, 0.9f, 0.5f, false},
                          {7.0f, 19, 9, 3, 1.2f, 0.6f, false},  {5.5f, 13, 12, 0, 1.5f, 0.75f, false},
                          {4.0f, 4, 14, 1, 0, 0.85f, false},    {2.5f, 1, 10, 2, 0, 0.95f, false},
                          {1.5f, 0, 0, 0, 0, 1.0f, false},      {1.5f, 0, 0, 0, 0, 1.0f, false}};
  std::vector<Canvas> frames;
  const float rimY = kOpeningCentre.y + 2.0f;
  for (const Step& s : steps) {
    Canvas c(kScreenWidth, kScreenHeight);
    RimSplat(c, s.splat);
    if (s.cloud > 0) {
      // The cloud rests on the front lip and billows up as it grows.
      DustPuff(c, kOpeningCentre.x - 6, rimY - 0.3f * s.cloud, s.cloud * 0.8f, 1);
      DustPuff(c, kOpeningCentre.x + 6, rimY - 0.4f * s.cloud, s.cloud * 0.75f, 2);
      DustPuff(c, kOpeningCentre.x, rimY - 0.9f * s.cloud, s.cloud, 0);
    }
    if (s.drops > 0)
      for (int k = 0; k < 3; ++k) {
        const float dx = (float(k) - 1.0f) * 7.0f * s.drops, up = 10.0f * s.drops - 5.0f * s.drops * s.drops;
        BloodDrop(c, kOpeningCentre.x + dx, rimY - 12.0f - up - float(k % 2) * 3, 1.3f);
      }
    if (s.headLift > 0 || s.headDx > 0) {
      // Lands on the rim to the right, then rolls back into the hole.
      DustyHead(c, kOpeningCentre.x + s.headDx * 0.9f, rimY - 9.0f - s.headLift, s.spin);
    }
    if (s.slash) {
      c.ThickLine(kOpeningCentre.x - 17, rimY - 10, kOpeningCentre.x + 17, rimY - 14, 1.6f, pal::kSpark.Step(7));
      c.Line(kOpeningCentre.x - 19, rimY - 9, kOpeningCentre.x - 12, rimY - 10.5f, pal::kSpark.Step(4));
    }
    frames.push_back(std::move(c));
  }
  return Collect(frames);
}

}  // namespace

SpriteSet BeheadingPictures(int kind) {
  if (kind != 2) return SharedBeheading();
  const Fur fur = FurOf(kind);
  std::vector<Canvas> frames;
  // The head drawn once on its own canvas, then placed turned.
  Pose face;
  face.eyes = Eyes::Wide;
  face.whiskersShown = false;
  Canvas head(40, 40);
  DrawHead(head, fur, 20, 20, face);
  head.Outline(DarkOutline);
  Pose dead = face;
  dead.eyes = Eyes::Crossed;
  dead.tongue = true;
  Canvas deadHead(40, 40);
  DrawHead(deadHead, fur, 20, 20, dead);
  deadHead.Outline(DarkOutline);

  struct Step {
    float lift, dx;
    int quarterTurns;  // the head spins in quarter turns: no thin line breaks up
    float bodySink;
    bool slash, stump, dead;
  };
  const Step steps[10] = {
      {0, 0, 0, 0, false, false, false},   {0, 0, 0, 0, true, false, false},
      {5, 1, 0, 0, false, true, false},    {14, 3, 1, 0, false, true, false},
      {21, 6, 2, 1, false, true, true},    {23, 9, 3, 3, false, true, true},
      {19, 12, 0, 6, false, true, true},   {10, 15, 1, 10, false, true, true},
      {0, 19, 2, 16, false, true, true},   {0, 19, 2, 30, false, true, true}};
  const float neckY = kBodyY - 11.0f;
  for (const Step& s : steps) {
    Canvas c(kScreenWidth, kScreenHeight);
    Pose p;
    p.sink = s.bodySink;
    DrawBody(c, fur, kBodyX, kBodyY + s.bodySink, p);
    if (s.stump) {
      c.ShadeEllipse(kBodyX, neckY + s.bodySink + 1, 6.0f, 2.2f, pal::kBlood, 0.4f, 1.0f);
      c.FillEllipse(kBodyX - 1, neckY + s.bodySink + 0.5f, 2.5f, 0.8f, pal::kBlood.Step(31));
    }
    c.Outline(DarkOutline);
    SinkIntoHole(c);
    if (s.bodySink < 10) DrawPaws(c, fur, 0);
    const Vec2 headAt{kBodyX + s.dx, neckY - 2.0f - s.lift};
    // The head lands on the rim to the right of the opening.
    const Vec2 landed{kOpeningCentre.x + 18.0f, kOpeningCentre.y - 2.0f};
    const Vec2 at = s.lift == 0 && s.dx > 0 ? landed : headAt;
    if (s.stump && s.lift > 0) {
      // Cartoon drops from the neck.
      for (int k = 0; k < 3; ++k)
        c.FillEllipse(kBodyX - 4 + float(k) * 4, neckY - 4 - s.lift * (0.3f + 0.2f * float(k)), 1.2f, 1.6f,
                      pal::kBlood.Step(26));
    }
    const Canvas turned = QuarterTurns(s.dead ? deadHead : head, s.quarterTurns);
    c.Blit(turned, int(std::lround(at.x)) - 20, int(std::lround(at.y)) - 22);
    if (s.slash) {
      c.ThickLine(kBodyX - 16, neckY + 1, kBodyX + 16, neckY - 2, 1.6f, pal::kSpark.Step(7));
      c.Line(kBodyX - 20, neckY + 2, kBodyX - 14, neckY + 1.5f, pal::kSpark.Step(4));
    }
    frames.push_back(std::move(c));
  }
  return Collect(frames);
}

}  // namespace knuffix::mkdata::art
