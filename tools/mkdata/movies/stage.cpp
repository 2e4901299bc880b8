/*
 * Composes a frame in a buffer of one palette index per pixel, row after row. The drawing methods
 * write through Put, which drops whatever falls off the screen, so shapes may hang over an edge;
 * later calls paint over earlier ones. Shot reads a finished stage through At and returns an
 * enlarged copy, and MovieFrame cuts the movie's rows out of either. The rows above kMovieTop can
 * be drawn on but never reach a movie frame, except where a camera looks at them.
 */
#include "movies/stage.h"

#include <algorithm>
#include <cmath>

namespace knuffix::mkdata::movies {

namespace {
constexpr float kPi = 3.14159265f;
}

constexpr int kScreenHeight = kMovieTop + kMovieHeight;

Stage::Stage(uint8_t fill) : pixels_(size_t(kMovieWidth) * kScreenHeight, fill) {}

void Stage::Clear(uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void Stage::Put(int x, int y, uint8_t colour) {
  if (x >= 0 && x < kMovieWidth && y >= 0 && y < kScreenHeight) pixels_[size_t(y) * kMovieWidth + x] = colour;
}

uint8_t Stage::At(int x, int y) const {
  if (x < 0 || x >= kMovieWidth || y < 0 || y >= kScreenHeight) return 0;
  return pixels_[size_t(y) * kMovieWidth + x];
}

void Stage::Backdrop(const Image& screen) {
  for (int y = 0; y < kScreenHeight && y < screen.height; ++y)
    for (int x = 0; x < kMovieWidth && x < screen.width; ++x) Put(x, y, screen.pixels[size_t(y) * screen.width + x]);
}

void Stage::Sprite(const Image& image, int x, int y) {
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c) {
      const uint8_t v = image.pixels[size_t(r) * image.width + c];
      if (v != 0) Put(x + c, y + r, v);
    }
}

void Stage::SpriteScaled(const Image& image, float cx, float cy, float sx, float sy) {
  // A sprite shrunk to nothing draws nothing, and the divisions by the scales below stay valid.
  if (sx <= 0 || sy <= 0) return;
  sx = std::min(sx, 1.0f), sy = std::min(sy, 1.0f);
  const float w = image.width * sx, h = image.height * sy;
  // Walks the target pixels and looks up a source pixel for each, so shrinking leaves no holes. A
  // 10 wide sprite at sx 0.5 and cx 100 spans 97.5 to 102.5: x = 97 takes column 0, x = 98 column
  // 2, and x = 102 gives column 10, which is skipped.
  const int x1 = int(std::floor(cx - w / 2)), y1 = int(std::floor(cy - h / 2));
  for (int y = y1; y <= y1 + int(h); ++y)
    for (int x = x1; x <= x1 + int(w); ++x) {
      // The source pixel under this pixel's centre.
      const int c = int(std::floor((x + 0.5f - (cx - w / 2)) / sx));
      const int r = int(std::floor((y + 0.5f - (cy - h / 2)) / sy));
      if (c < 0 || r < 0 || c >= image.width || r >= image.height) continue;
      const uint8_t v = image.pixels[size_t(r) * image.width + c];
      if (v != 0) Put(x, y, v);
    }
}

void Stage::FillEllipse(float cx, float cy, float rx, float ry, uint8_t colour) {
  for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
      // Tests the pixel's centre, hence the 0.5; the loops run a pixel wide of the shape so that
      // truncation cuts nothing off.
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) Put(x, y, colour);
    }
}

void Stage::FillStar(float cx, float cy, float inner, float outer, int points, float turn, uint8_t colour) {
  for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y)
    for (int x = int(cx - outer * 1.2f) - 1; x <= int(cx + outer * 1.2f) + 1; ++x) {
      const float dx = (x + 0.5f - cx) / 1.2f, dy = y + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The star's edge at this angle: a zigzag between the two radii.
      float a = std::atan2(dy, dx) / (2 * kPi) * float(points) + turn;
      // Keeps the position within one point, 0 to 1. `turn` therefore counts in points, not
      // radians: 0.5 puts the tips where the notches were. With a whole number of points the jump
      // in atan2 at the left vanishes here.
      a -= std::floor(a);
      // The edge is `outer` at a = 0, falls to `inner` at 0.5 and rises again.
      const float edge = inner + (outer - inner) * std::abs(1.0f - 2.0f * a);
      if (d <= edge) Put(x, y, colour);
    }
}

void Stage::FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t colour) {
  auto side = [](float ax, float ay, float bx, float by, float px, float py) {
    // The sign tells on which side of the line from a to b the point p lies; 0 is on the line.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  const int left = int(std::floor(std::min({x1, x2, x3}))), right = int(std::ceil(std::max({x1, x2, x3})));
  const int top = int(std::floor(std::min({y1, y2, y3}))), bottom = int(std::ceil(std::max({y1, y2, y3})));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float a = side(x1, y1, x2, y2, px, py), b = side(x2, y2, x3, y3, px, py),
                  c = side(x3, y3, x1, y1, px, py);
      // Accepting both signs lets the corners come in either turning order.
      if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) Put(x, y, colour);
    }
}

void Stage::Iris(float cx, float cy, float radius, uint8_t colour) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kMovieWidth; ++x) {
      const float dx = (x + 0.5f - cx) / 1.2f, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy > radius * radius) Put(x, y, colour);
    }
}

void Stage::Shift(int dx, int dy, uint8_t fill) {
  // Works into a second buffer, since moving in place would read pixels already overwritten. With
  // dx = 3, column 10 comes from column 7, and columns 0 to 2 keep the fill.
  std::vector<uint8_t> moved(pixels_.size(), fill);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kMovieWidth; ++x) {
      const int sy = y - dy, sx = x - dx;
      if (sy >= 0 && sy < kScreenHeight && sx >= 0 && sx < kMovieWidth)
        moved[size_t(y) * kMovieWidth + x] = pixels_[size_t(sy) * kMovieWidth + sx];
    }
  pixels_ = std::move(moved);
}

Stage Stage::Shot(const Camera& camera) const {
  Stage view(0);
  const int zoom = std::max(camera.zoom, 1);
  // At zoom 2 and camera.x 100, column 5 shows stage column 102, and the view spans 160 x 90 stage
  // pixels. Parts beyond the screen come out as 0.
  for (int r = 0; r < kMovieHeight; ++r)
    for (int c = 0; c < kMovieWidth; ++c) view.Put(c, kMovieTop + r, At(camera.x + c / zoom, camera.y + r / zoom));
  return view;
}

std::vector<uint8_t> Stage::MovieFrame() const {
  return std::vector<uint8_t>(pixels_.begin() + ptrdiff_t(kMovieTop) * kMovieWidth, pixels_.end());
}

}  // namespace knuffix::mkdata::movies
