// A small indexed-colour drawing surface for the generator: filled and
// shaded shapes in float coordinates (pixel centres at +0.5), lines, and an
// outline pass. Colour 0 is transparent; nothing drawn here uses it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "art/palette.h"
#include "graphics/pxf_format.h"

namespace knuffix::mkdata::art {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
// Rotates p around the origin by `radians` (screen y points down).
Vec2 Rotate(Vec2 p, float radians);

// Light from the top left, a little from the front: a lit ellipsoid's
// brightness for a surface normal (nx, ny) in the picture plane.
float LightAt(float nx, float ny);

class Canvas {
 public:
  Canvas(int width, int height, uint8_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  uint8_t Get(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : 0; }
  void Set(int x, int y, uint8_t c) {
    if (Inside(x, y)) pixels_[Index(x, y)] = c;
  }
  std::vector<uint8_t>& Pixels() { return pixels_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  void FillRect(int x1, int y1, int x2, int y2, uint8_t c);
  void FillEllipse(float cx, float cy, float rx, float ry, uint8_t c);
  // Each pixel of the ellipse gets colourAt(nx, ny): nx, ny in [-1, 1] its
  // place within the ellipse.
  void PaintEllipse(float cx, float cy, float rx, float ry,
                    const std::function<uint8_t(float nx, float ny)>& colourAt);
  // A lit ellipsoid shaded on `ramp` between the brightness lo and hi.
  void ShadeEllipse(float cx, float cy, float rx, float ry, Ramp ramp, float lo = 0.15f,
                    float hi = 1.0f);
  void FillPolygon(const std::vector<Vec2>& points, uint8_t c);
  void PaintPolygon(const std::vector<Vec2>& points,
                    const std::function<uint8_t(float x, float y)>& colourAt);
  void Line(float x1, float y1, float x2, float y2, uint8_t c);
  // A line of the given width with round ends.
  void ThickLine(float x1, float y1, float x2, float y2, float width, uint8_t c);
  // Every drawn pixel next to a transparent one (4-neighbours) becomes
  // outlineOf(its colour).
  void Outline(const std::function<uint8_t(uint8_t)>& outlineOf);
  // Draws `other` over this canvas at (x, y), colour 0 transparent.
  void Blit(const Canvas& other, int x, int y);
  // Draws `other` turned by `radians` around its point `from`, which lands
  // on `to` (nearest pixel, colour 0 transparent).
  void BlitRotated(const Canvas& other, Vec2 from, Vec2 to, float radians);
  // Makes every pixel transparent where clear(x, y) holds.
  void ClearWhere(const std::function<bool(int x, int y)>& clear);
  // Replaces every pixel c where pick(x, y) holds by remap(c).
  void Remap(const std::function<bool(int x, int y)>& pick,
             const std::function<uint8_t(uint8_t)>& remap);

  graphics::pxf::Image ToImage() const;

 private:
  size_t Index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// The drawn part of a canvas, cut to its bounding box, and where that box
// lay on the canvas. A canvas with nothing drawn gives one transparent pixel
// at (0, 0).
struct Sprite {
  graphics::pxf::Image image;
  int x = 0, y = 0;
};
Sprite CropToContent(const Canvas& c);

// The outline rule most sprites use: the darkest entry of the colour's own
// ramp, or the ink colour.
uint8_t DarkOutline(uint8_t colour);

}  // namespace knuffix::mkdata::art
