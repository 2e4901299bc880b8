/*
 * Draws by testing pixel centres: each shape works out a bounding box or a row span, clips it to
 * the canvas and then writes straight into the pixel array, while lines and Blit clip through Set.
 * The flat and shaded ellipses and the flat polygon are thin wrappers that pass a colour function
 * to PaintEllipse or PaintPolygon. Those two leave a pixel alone when the function returns 0,
 * whereas FillRect, Line and ThickLine write the colour they are given, so 0 there erases.
 */
#include "art/canvas.h"

#include <algorithm>
#include <cmath>

namespace knuffix::mkdata::art {

// With y pointing down, a positive angle turns clockwise on screen: (1, 0) turned by a quarter
// circle becomes (0, 1), which is below the origin.
Vec2 Rotate(Vec2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

float LightAt(float nx, float ny) {
  // The normal's third part follows from its unit length; max keeps the root real for points just
  // outside the circle. The centre (0, 0) gives 0.66, (-0.45, -0.6) about 1, and the right edge
  // (1, 0) comes to -0.45, clamped to 0.
  const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
  // Direction towards the light: left, up, towards the viewer.
  const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
  return std::clamp(nx * lx + ny * ly + nz * lz, 0.0f, 1.0f);
}

Canvas::Canvas(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

// Both corners are included, so x1 = 2 and x2 = 4 fill three columns; a rectangle with x2 < x1
// draws nothing.
void Canvas::FillRect(int x1, int y1, int x2, int y2, uint8_t c) {
  for (int y = std::max(0, y1); y <= std::min(height_ - 1, y2); ++y)
    for (int x = std::max(0, x1); x <= std::min(width_ - 1, x2); ++x) pixels_[Index(x, y)] = c;
}

void Canvas::PaintEllipse(float cx, float cy, float rx, float ry,
                          const std::function<uint8_t(float, float)>& colourAt) {
  if (rx <= 0 || ry <= 0) return;
  const int x1 = int(std::floor(cx - rx)), x2 = int(std::ceil(cx + rx));
  const int y1 = int(std::floor(cy - ry)), y2 = int(std::ceil(cy + ry));
  for (int y = std::max(0, y1); y <= std::min(height_ - 1, y2); ++y)
    for (int x = std::max(0, x1); x <= std::min(width_ - 1, x2); ++x) {
      // The pixel centre in units of the radii: with cx = 10 and rx = 3, pixel 7 gives (7.5 - 10)
      // / 3 = -0.83.
      const float nx = (float(x) + 0.5f - cx) / rx, ny = (float(y) + 0.5f - cy) / ry;
      if (nx * nx + ny * ny <= 1.0f) {
        const uint8_t c = colourAt(nx, ny);
        if (c != 0) pixels_[Index(x, y)] = c;
      }
    }
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, uint8_t c) {
  PaintEllipse(cx, cy, rx, ry, [c](float, float) { return c; });
}

void Canvas::ShadeEllipse(float cx, float cy, float rx, float ry, Ramp ramp, float lo, float hi) {
  PaintEllipse(cx, cy, rx, ry, [&](float nx, float ny) {
    return ramp.At(lo + (hi - lo) * LightAt(nx, ny));
  });
}

// Fills row by row: collects where the edges cross the row's centre line, sorts the crossings and
// paints between each pair. Where the outline overlaps itself an even number of times, the area
// therefore stays empty. The last point joins back to the first.
void Canvas::PaintPolygon(const std::vector<Vec2>& pts,
                          const std::function<uint8_t(float, float)>& colourAt) {
  if (pts.size() < 3) return;
  float top = pts[0].y, bottom = pts[0].y;
  for (const Vec2& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  std::vector<float> xs;
  for (int y = std::max(0, int(std::floor(top))); y <= std::min(height_ - 1, int(std::ceil(bottom)));
       ++y) {
    const float sy = float(y) + 0.5f;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
      // Each edge includes its upper end but not its lower one, so a corner lying exactly on the
      // centre line is not counted twice where the outline passes through it. Level edges never
      // match, which also keeps the division below from dividing by zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Takes the pixels whose centres lie from the left crossing up to, but not on, the right
      // one: crossings at 2.0 and 5.0 give pixels 2 to 4. Two polygons sharing an edge thus do not
      // both paint the same pixel along it.
      const int x1 = std::max(0, int(std::ceil(xs[i] - 0.5f)));
      const int x2 = std::min(width_ - 1, int(std::ceil(xs[i + 1] - 0.5f)) - 1);
      for (int x = x1; x <= x2; ++x) {
        const uint8_t c = colourAt(float(x) + 0.5f, sy);
        if (c != 0) pixels_[Index(x, y)] = c;
      }
    }
  }
}

void Canvas::FillPolygon(const std::vector<Vec2>& pts, uint8_t c) {
  PaintPolygon(pts, [c](float, float) { return c; });
}

void Canvas::Line(float x1, float y1, float x2, float y2, uint8_t c) {
  const float dx = x2 - x1, dy = y2 - y1;
  // One step per pixel along the longer axis leaves no gaps; at least one step keeps t from being
  // 0 / 0 when both ends coincide.
  const int steps = std::max(1, int(std::ceil(std::max(std::abs(dx), std::abs(dy)))));
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    Set(int(std::floor(x1 + dx * t)), int(std::floor(y1 + dy * t)), c);
  }
}

void Canvas::ThickLine(float x1, float y1, float x2, float y2, float width, uint8_t c) {
  const float r = width / 2;
  const int bx1 = int(std::floor(std::min(x1, x2) - r)), bx2 = int(std::ceil(std::max(x1, x2) + r));
  const int by1 = int(std::floor(std::min(y1, y2) - r)), by2 = int(std::ceil(std::max(y1, y2) + r));
  const float dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  for (int y = std::max(0, by1); y <= std::min(height_ - 1, by2); ++y)
    for (int x = std::max(0, bx1); x <= std::min(width_ - 1, bx2); ++x) {
      const float px = float(x) + 0.5f - x1, py = float(y) + 0.5f - y1;
      // The place on the segment nearest to the pixel, 0 at the start and 1 at the end. The clamp
      // makes the round ends; a line without length becomes a disc.
      const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
      const float ex = px - t * dx, ey = py - t * dy;
      if (ex * ex + ey * ey <= r * r) pixels_[Index(x, y)] = c;
    }
}

void Canvas::Outline(const std::function<uint8_t(uint8_t)>& outlineOf) {
  // Results go into a copy while the tests read the old pixels, so a pixel already recoloured
  // cannot affect its neighbours.
  std::vector<uint8_t> out = pixels_;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const uint8_t c = pixels_[Index(x, y)];
      if (c == 0) continue;
      // A drawn pixel at the canvas border counts as next to a transparent one.
      if (Get(x - 1, y) == 0 || Get(x + 1, y) == 0 || Get(x, y - 1) == 0 || Get(x, y + 1) == 0 ||
          !Inside(x - 1, y) || !Inside(x + 1, y) || !Inside(x, y - 1) || !Inside(x, y + 1))
        out[Index(x, y)] = outlineOf(c);
    }
  pixels_ = std::move(out);
}

void Canvas::Blit(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.height_; ++j)
    for (int i = 0; i < other.width_; ++i) {
      const uint8_t c = other.pixels_[other.Index(i, j)];
      if (c != 0) Set(x + i, y + j, c);
    }
}

void Canvas::BlitRotated(const Canvas& other, Vec2 from, Vec2 to, float radians) {
  // The diagonal of `other` is the farthest any of its pixels can lie from `from`, provided `from`
  // is within it.
  const float reach = std::hypot(float(other.width_), float(other.height_));
  for (int y = int(to.y - reach); y <= int(to.y + reach); ++y)
    for (int x = int(to.x - reach); x <= int(to.x + reach); ++x) {
      if (!Inside(x, y)) continue;
      // The source pixel that lands here: turn back by -radians.
      const Vec2 s = Rotate(Vec2{float(x) + 0.5f - to.x, float(y) + 0.5f - to.y}, -radians) + from;
      const uint8_t c = other.Get(int(std::floor(s.x)), int(std::floor(s.y)));
      if (c != 0 && s.x >= 0 && s.y >= 0) pixels_[Index(x, y)] = c;
    }
}

void Canvas::Remap(const std::function<bool(int, int)>& pick,
                   const std::function<uint8_t(uint8_t)>& remap) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      uint8_t& c = pixels_[Index(x, y)];
      // Transparent pixels are skipped, so a remap cannot add to the drawn shape.
      if (c != 0 && pick(x, y)) c = remap(c);
    }
}

void Canvas::ClearWhere(const std::function<bool(int, int)>& clear) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (clear(x, y)) pixels_[Index(x, y)] = 0;
}

graphics::pxf::Image Canvas::ToImage() const {
  graphics::pxf::Image image;
  // The image holds 16-bit sizes, so the canvas must not exceed 65535 either way.
  image.width = uint16_t(width_);
  image.height = uint16_t(height_);
  image.pixels = pixels_;
  return image;
}

Sprite CropToContent(const Canvas& c) {
  // The box starts inside out, so the first drawn pixel sets all four sides; x2 stays -1 only if
  // there was none.
  int x1 = c.Width(), y1 = c.Height(), x2 = -1, y2 = -1;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Get(x, y) != 0) x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  Sprite s;
  if (x2 < 0) {
    s.image.width = s.image.height = 1;
    s.image.pixels = {0};
    return s;
  }
  s.x = x1;
  s.y = y1;
  // Both edges belong to the box: columns 3 to 7 make a width of 5.
  s.image.width = uint16_t(x2 - x1 + 1);
  s.image.height = uint16_t(y2 - y1 + 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s.image.pixels.push_back(c.Get(x, y));
  return s;
}

uint8_t DarkOutline(uint8_t colour) {
  // A colour that belongs to no ramp gives null here and falls back to ink.
  const Ramp* r = RampOf(colour);
  return r ? r->Darkest() : pal::kInk;
}

}  // namespace knuffix::mkdata::art
