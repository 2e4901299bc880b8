// The hand-drawn letters (sources/glyphs.inc) as bitmaps, and the two ways
// the generator enlarges them.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace knuffix::mkdata::art {

// A one-bit bitmap, row by row.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x] != 0;
  }
};

// The 5 x 8 letter of a code page 437 code, if one was drawn.
std::optional<Bitmap> BaseGlyph(uint8_t code);
// Twice the size with diagonal steps smoothed (each pixel becomes four; an
// empty quarter between two set neighbours is filled, so a diagonal runs as
// a smooth stroke and square corners stay square).
Bitmap ScaleTwice(const Bitmap& b);
// Strokes one pixel wider to the right.
Bitmap Embolden(const Bitmap& b);
// Strokes one pixel thicker downwards (the height stays).
Bitmap EmboldenDown(const Bitmap& b);
// The bitmap placed at (dx, dy) in a larger one of the given size.
Bitmap Place(const Bitmap& b, int width, int height, int dx, int dy);

}  // namespace knuffix::mkdata::art
