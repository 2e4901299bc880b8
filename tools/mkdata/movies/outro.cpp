// The outro, 18 frames a second, the reward for a game won with at least
// 90 %: rats rise on the field, the hammer flattens the brown one (frame 35,
// the knock and its cry), the scythe-man sweeps the field (frame 50, the
// swoosh), a black rat's head flies off with a cry (frame 57), and the end.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "art/geometry.h"
#include "art/palette.h"
#include "movies/movies.h"
#include "movies/props.h"

namespace knuffix::mkdata::movies {

namespace {

constexpr int kFrames = 84;

// The rats of the scene: kind, hole, the frame it starts to rise, and the
// scythe's picture that crosses its hole (-1: the scythe finds it flat).
struct Actor {
  int kind, hole, rises, cutBy;
};
constexpr Actor kHammered{1, 4, 4, -1};
constexpr Actor kActors[] = {kHammered, {0, 0, 10, 5}, {2, 6, 16, 7}};
constexpr int kCrier = 2;  // the black rat in hole 6

constexpr int kScytheStart = kOutroScytheFrame - 5;  // picture 5 crosses hole 0 at frame 50
constexpr int kScytheLeaves = kScytheStart + 16;  // in a puff of smoke
constexpr int kPuffFrames = 6;
constexpr int kHammerSwings = kOutroBlowFrame - 4;  // pictures 0-4, the blow on picture 4
constexpr int kHammerLeaves = kOutroBlowFrame + 8;
constexpr int kEndTitle = 64;

int CutFrame(const Actor& a) { return a.cutBy < 0 ? -1 : kScytheStart + a.cutBy; }

void DrawActor(Stage& stage, const Props& props, const Actor& a, int n) {
  if (n < a.rises) return;
  const int cut = CutFrame(a);
  if (cut >= 0 && n >= cut) {
    props.DrawBeheading(stage, a.kind, std::min(n - cut, 9), a.hole);
    return;
  }
  if (a.hole == kHammered.hole && n >= kOutroBlowFrame) {
    props.DrawRat(stage, a.kind, std::min(15 + (n - kOutroBlowFrame), 18), a.hole);
    return;
  }
  const int up = n - a.rises;
  props.DrawRat(stage, a.kind, up < 5 ? up : 5 + (up - 5) % 10, a.hole);
}

int HammerPicture(int n) {
  if (n < kHammerSwings || n >= kHammerLeaves) return -1;
  if (n <= kOutroBlowFrame) return n - kHammerSwings;
  if (n < kOutroBlowFrame + 3) return 4;
  return std::max(3 - (n - kOutroBlowFrame - 3), 0);
}

// The cry: a speech bubble above the flying head.
struct Bubble {
  Image text;
  float cx, cy;
};

// The head at the top of its flight, up and to the right of the hole.
art::Vec2 FlyingHead() {
  const art::Vec2 hole = art::OpeningCentre(kActors[kCrier].hole);
  return {hole.x + 8, hole.y - 40};
}

Bubble CryBubble(const Props& props) {
  const art::Vec2 head = FlyingHead();
  return {art::RenderText(props.titleFont, "AUA!", art::pal::kBlood.Step(22)), head.x - 44, head.y - 22};
}

Stage BubbleStage(const Bubble& b) {
  Stage s(0);
  const float rx = b.text.width / 2.0f + 10, ry = b.text.height / 2.0f + 6;
  // The tail points down to the head; an outline in ink around it all.
  const art::Vec2 head = FlyingHead();
  const art::Vec2 tip{head.x - 10, head.y - 4};
  s.FillTriangle(b.cx + rx * 0.1f - 1, b.cy, b.cx + rx * 0.55f + 1, b.cy, tip.x + 1, tip.y + 1, art::pal::kInk);
  s.FillEllipse(b.cx, b.cy, rx + 1, ry + 1, art::pal::kInk);
  s.FillTriangle(b.cx + rx * 0.1f, b.cy, b.cx + rx * 0.55f, b.cy, tip.x, tip.y, art::pal::kWhite);
  s.FillEllipse(b.cx, b.cy, rx, ry, art::pal::kWhite);
  s.Sprite(b.text, int(std::lround(b.cx - b.text.width / 2.0f)), int(std::lround(b.cy - b.text.height / 2.0f)));
  return s;
}

// The bubble as a sprite: what BubbleStage drew, cut to its box.
Image ToSprite(const Stage& s, int& x, int& y) {
  int x1 = kMovieWidth, y1 = kMovieTop + kMovieHeight, x2 = -1, y2 = -1;
  for (int sy = 0; sy < kMovieTop + kMovieHeight; ++sy)
    for (int sx = 0; sx < kMovieWidth; ++sx)
      if (s.At(sx, sy) != 0) x1 = std::min(x1, sx), y1 = std::min(y1, sy), x2 = std::max(x2, sx), y2 = std::max(y2, sy);
  Image image;
  if (x2 < 0) return image;
  image.width = uint16_t(x2 - x1 + 1);
  image.height = uint16_t(y2 - y1 + 1);
  for (int sy = y1; sy <= y2; ++sy)
    for (int sx = x1; sx <= x2; ++sx) image.pixels.push_back(s.At(sx, sy));
  x = x1;
  y = y1;
  return image;
}

// Words in the title font at twice its size, gold lit from the top, with an
// ink outline and a deep shadow, like the game's title.
Image GoldWords(const Props& props, std::string_view words) {
  const Image plain = art::RenderText(props.titleFont, words, 1);
  const int w = plain.width * 2 + 8, h = plain.height * 2 + 8;
  auto letter = [&](int x, int y) {
    x = x < 0 ? -1 : x / 2, y = y < 0 ? -1 : y / 2;
    return x >= 0 && y >= 0 && x < plain.width && y < plain.height && plain.pixels[size_t(y) * plain.width + x] != 0;
  };
  Stage s(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (letter(x - 2, y - 2)) {
        s.Put(x, y, art::pal::kCheese.At(1.0f - float(y - 2) / float(plain.height * 2) * 0.9f));
      } else if (letter(x - 5, y - 5)) {
        s.Put(x, y, art::pal::kMenuShadow);
      } else if (letter(x - 1, y - 2) || letter(x - 3, y - 2) || letter(x - 2, y - 1) || letter(x - 2, y - 3)) {
        s.Put(x, y, art::pal::kInk);
      }
    }
  Image image;
  image.width = uint16_t(w);
  image.height = uint16_t(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixels.push_back(s.At(x, y));
  return image;
}

// Where the reaper stands: the middle of his cloak in his last picture.
art::Vec2 ReaperCentre(const Image& picture) {
  int x1 = picture.width, y1 = picture.height, x2 = -1, y2 = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (art::pal::kCloak.Holds(picture.pixels[size_t(y) * picture.width + x]))
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  if (x2 < 0) return {60, 70};
  return {(x1 + x2) / 2.0f, (y1 + y2) / 2.0f};
}

// A cartoon puff of smoke, k = 0 to kPuffFrames - 1: it swells over the
// reaper, hides him, and thins away.
void DrawPuff(Stage& stage, art::Vec2 at, int k) {
  const float size[kPuffFrames] = {0.6f, 1.1f, 1.4f, 1.3f, 0.95f, 0.55f};
  const float s = size[k];
  const struct {
    float dx, dy, r;
  } clouds[] = {{0, 0, 26}, {-22, 14, 18}, {22, 12, 19}, {-14, -20, 17}, {16, -18, 16}, {0, 28, 15}, {-30, -2, 13},
                {31, -4, 13}};
  const int shown = k < 4 ? 8 : 8 - (k - 3) * 2;  // thinning: fewer clouds
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < shown; ++i) {
      const float cx = at.x + clouds[i].dx * s * 1.2f, cy = at.y + clouds[i].dy * s, r = clouds[i].r * s;
      if (pass == 0) stage.FillEllipse(cx, cy, r * 1.2f + 1, r + 1, art::pal::kSteel.Step(7));
      if (pass == 1) stage.FillEllipse(cx, cy, r * 1.2f, r, art::pal::kSteel.Step(13));
      if (pass == 2) stage.FillEllipse(cx - r * 0.35f, cy - r * 0.35f, r * 0.5f, r * 0.4f, art::pal::kWhite);
    }
}

struct Scene {
  const Props& props;
  Image bubble;
  int bubbleX = 0, bubbleY = 0;
  Image ending;
  art::Vec2 reaper;
};

Stage OutroFrame(const Scene& scene, int n) {
  const Props& props = scene.props;
  Stage stage(art::pal::kInk);
  stage.Backdrop(props.Field(n, 5));
  if (n > kOutroBlowFrame) props.DrawBlood(stage, std::min(1 + (n - kOutroBlowFrame) / 2, 5), kHammered.hole);
  for (const Actor& a : kActors) DrawActor(stage, props, a, n);
  if (const int p = HammerPicture(n); p >= 0) props.DrawHammer(stage, p, kHammered.hole);
  const int puff = n - (kScytheLeaves - kPuffFrames / 2);
  if (n >= kScytheStart && n < kScytheLeaves) stage.Sprite(props.scythe[std::min(n - kScytheStart, 9)], 0, 0);
  if (puff >= 0 && puff < kPuffFrames) DrawPuff(stage, scene.reaper, puff);
  if (n >= kOutroCryFrame && n < kOutroCryFrame + 9) stage.Sprite(scene.bubble, scene.bubbleX, scene.bubbleY);
  if (n == kOutroBlowFrame + 1) stage.Shift(0, 2, art::pal::kInk);
  if (n == kOutroBlowFrame + 2) stage.Shift(1, -1, art::pal::kInk);
  if (n < 10) stage.Iris(160, 120, 190.0f * EaseOut(n / 10.0f), art::pal::kInk);
  if (n >= kEndTitle) {
    const float t = EaseOutBack(float(n - kEndTitle) / 8);
    stage.SpriteScaled(scene.ending, 160, 64, 0.2f + 0.8f * t, 0.2f + 0.8f * t);
  }
  return stage;
}

}  // namespace

MoviePictures OutroPictures() {
  const Props props;
  Scene scene{props, {}, 0, 0, GoldWords(props, "ENDE"), ReaperCentre(props.scythe[9])};
  scene.bubble = ToSprite(BubbleStage(CryBubble(props)), scene.bubbleX, scene.bubbleY);
  MoviePictures movie;
  movie.palette = art::GamePalette();
  for (int n = 0; n < kFrames; ++n) {
    movie.frames.push_back(OutroFrame(scene, n).MovieFrame());
    movie.zooms.push_back(1);  // the outro stays in the full view
  }
  int hx = 0, hy = 0;
  Props::HammerAt(kHammered.hole, hx, hy);
  movie.moments = {{"the hammer blow", kOutroBlowFrame, props.hammer[4], hx, hy, Camera{}},
                   {"the scythe", kOutroScytheFrame, props.scythe[5], 0, 0, Camera{}},
                   {"the cry", kOutroCryFrame, scene.bubble, scene.bubbleX, scene.bubbleY, Camera{}}};
  return movie;
}

}  // namespace knuffix::mkdata::movies
