// The intro, 30 frames a second: the title drops onto a dark screen, the
// field opens around the middle hole, a grey rat rises, the camera moves
// in close while it looks around, the hammer comes down on it, and the
// camera pulls back to the title over the flattened rat.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "art/geometry.h"
#include "art/palette.h"
#include "movies/movies.h"
#include "movies/props.h"

namespace knuffix::mkdata::movies {

namespace {

constexpr int kFrames = 126;
constexpr int kHole = 4;
constexpr int kKind = 0;
constexpr float kLogoX = 160, kLogoY = 58;  // the title's centre on the screen
// The timeline, in frames.
constexpr int kLogoLands = 14;
constexpr int kIrisStart = 12, kIrisOpen = 32;
constexpr int kRatRises = 32;   // 5 rising pictures, 2 frames each
constexpr int kCloseUp = 42;    // the camera moves in; the rat looks around
constexpr int kHammerShows = 58, kHammerSwings = 62;  // pictures 1-3, 2 frames each
constexpr int kBlow = 68;
constexpr int kHammerLifts = kBlow + 10;
constexpr int kPullBack = 88;   // the full view again, the title bounces back
constexpr int kSubtitle = 96;
constexpr std::string_view kSubtitleText = "DIE RATTEN SIND LOS!";

// Twice as close, the hole a little below the middle.
Camera CloseUp() {
  const art::Vec2 hole = art::OpeningCentre(kHole);
  return {int(hole.x) - kMovieWidth / 4, int(hole.y) - 62, 2};
}

Camera CameraAt(int n) { return n >= kCloseUp && n < kPullBack ? CloseUp() : Camera{}; }

// The rat's picture at frame n: rising, looking around, squashed; -1 before it shows.
int RatPicture(int n) {
  if (n < kRatRises) return -1;
  if (n < kCloseUp) return (n - kRatRises) / 2;
  if (n < kBlow) return 5 + ((n - kCloseUp) / 2) % 10;
  return std::min(15 + (n - kBlow) / 3, 18);
}

int HammerPicture(int n) {
  if (n < kHammerShows || n >= kPullBack) return -1;
  if (n < kHammerSwings) return 0;
  if (n < kBlow) return (n - kHammerSwings) / 2 + 1;
  if (n < kHammerLifts) return 4;
  return std::max(3 - (n - kHammerLifts) / 2, 0);
}

// The title grows to its own size, never past it (its pixels stay the
// field's), and bounces by moving: it drops in from above at the pull-back.
float LogoScale(int n) {
  if (n < kLogoLands) return 0.15f + 0.85f * EaseOut(float(n) / kLogoLands);
  return 1.0f;
}
float LogoDrop(int n) {
  if (n < kLogoLands) return -10.0f * (1.0f - EaseOutBack(float(n) / kLogoLands));
  if (n >= kPullBack && n < kPullBack + 10) return -24.0f * (1.0f - EaseOutBack(float(n - kPullBack) / 10));
  return 0.0f;
}

void DrawLogo(Stage& frame, const Props& props, const Image& subtitle, int n) {
  if (n >= kCloseUp && n < kPullBack) return;
  const float scale = LogoScale(n);
  frame.SpriteScaled(props.logo, kLogoX, kLogoY + LogoDrop(n), scale, scale);
  // The line under the title comes in one letter after the other.
  if (n >= kSubtitle) {
    const int letters = std::min(n - kSubtitle + 1, int(kSubtitleText.size()));
    const int cell = subtitle.width / int(kSubtitleText.size());
    Image part = subtitle;
    for (int r = 0; r < part.height; ++r)
      for (int c = letters * cell + 2; c < part.width; ++c) part.pixels[size_t(r) * part.width + c] = 0;
    frame.Sprite(part, int(kLogoX) - subtitle.width / 2, int(kLogoY) + props.logo.height / 2 + 6);
  }
}

Stage IntroFrame(const Props& props, const Image& subtitle, int n) {
  Stage stage(art::pal::kInk);
  stage.Backdrop(props.Field(n, 8));
  if (n > kBlow) props.DrawBlood(stage, std::min(1 + (n - kBlow) / 3, 3), kHole);
  if (const int p = RatPicture(n); p >= 0) props.DrawRat(stage, kKind, p, kHole);
  if (const int p = HammerPicture(n); p >= 0) props.DrawHammer(stage, p, kHole);
  if (n == kBlow + 1) stage.Shift(0, 2, art::pal::kInk);
  if (n == kBlow + 2) stage.Shift(1, -1, art::pal::kInk);
  if (n < kIrisOpen) {
    const art::Vec2 hole = art::OpeningCentre(kHole);
    const float t = n < kIrisStart ? 0.0f : EaseOut(float(n - kIrisStart) / (kIrisOpen - kIrisStart));
    stage.Iris(hole.x, hole.y, 190.0f * t, art::pal::kInk);
  }
  Stage frame = stage.Shot(CameraAt(n));
  DrawLogo(frame, props, subtitle, n);
  return frame;
}

}  // namespace

MoviePictures IntroPictures() {
  const Props props;
  MoviePictures movie;
  movie.palette = art::GamePalette();
  const Image subtitle = art::RenderText(props.textFont, kSubtitleText, art::pal::kWhite, art::pal::kInk);
  for (int n = 0; n < kFrames; ++n) {
    movie.frames.push_back(IntroFrame(props, subtitle, n).MovieFrame());
    movie.zooms.push_back(CameraAt(n).zoom);
  }
  int hx = 0, hy = 0;
  Props::HammerAt(kHole, hx, hy);
  int rx = 0, ry = 0;
  Props::RatAt(props.rats[kKind], 9, kHole, rx, ry);
  const int logoX = int(std::floor(kLogoX - props.logo.width / 2.0f));
  const int logoY = int(std::floor(kLogoY - props.logo.height / 2.0f));
  movie.moments = {{"the title", kLogoLands, props.logo, logoX, logoY, Camera{}},
                   {"the rat", kCloseUp + 8, props.rats[kKind].pictures[9], rx, ry, CloseUp()},
                   {"the hammer blow", kBlow, props.hammer[4], hx, hy, CloseUp()},
                   {"the title at the end", kFrames - 1, props.logo, logoX, logoY, Camera{}}};
  return movie;
}

}  // namespace knuffix::mkdata::movies
