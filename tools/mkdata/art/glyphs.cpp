/*
 * Turns hand-drawn 5 x 8 letters from text rows into one-bit bitmaps and enlarges them. BaseGlyph
 * finds a letter by its code; the other functions each take a bitmap and return a new one, so
 * callers can chain them. Neighbours are read through Bitmap::At, which gives false outside the
 * bitmap, so pixels at the edge need no special case.
 */
#include "art/glyphs.h"

#include <string_view>

namespace knuffix::mkdata::art {
namespace {

struct GlyphSource {
  int code;
  std::string_view rows;
};

constexpr GlyphSource kGlyphs[] = {
#include "art/sources/glyphs.inc"
};

}  // namespace

std::optional<Bitmap> BaseGlyph(uint8_t code) {
  for (const GlyphSource& g : kGlyphs) {
    if (g.code != code) continue;
    Bitmap b;
    b.width = 5;
    b.height = 8;
    b.bits.assign(40, 0);
    int x = 0, y = 0;
    for (char ch : g.rows) {
      if (ch == '|') {
        ++y, x = 0;
        continue;
      }
      // Any character but '#' leaves its cell blank and still advances; cells past the fifth
      // column or eighth row are dropped, and rows not given stay blank.
      if (y < 8 && x < 5 && ch == '#') b.bits[size_t(y) * 5 + x] = 1;
      ++x;
    }
    return b;
  }
  return std::nullopt;
}

Bitmap ScaleTwice(const Bitmap& b) {
  Bitmap out;
  out.width = b.width * 2;
  out.height = b.height * 2;
  out.bits.assign(size_t(out.width) * out.height, 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const bool p = b.At(x, y), a = b.At(x, y - 1), r = b.At(x + 1, y), l = b.At(x - 1, y),
                 d = b.At(x, y + 1);
      // top-left, top-right, bottom-left, bottom-right; a quarter is only
      // ever filled, never cut, so square corners stay square.
      bool e[4] = {p, p, p, p};
      // With only (1, 0) and (0, 1) set, the empty pixel (1, 1) has l and a set, d and r clear, so
      // its top-left quarter, (2, 2) in the result, is filled.
      if (l == a && l != d && a != r) e[0] = e[0] || a;
      if (a == r && a != l && r != d) e[1] = e[1] || r;
      if (d == l && d != r && l != a) e[2] = e[2] || l;
      if (r == d && r != a && d != l) e[3] = e[3] || d;
      for (int k = 0; k < 4; ++k)
        out.bits[size_t(2 * y + k / 2) * out.width + 2 * x + k % 2] = e[k] ? 1 : 0;
    }
  return out;
}

Bitmap Embolden(const Bitmap& b) {
  Bitmap out = b;
  out.width = b.width + 1;
  out.bits.assign(size_t(out.width) * out.height, 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.bits[size_t(y) * out.width + x] = (b.At(x, y) || b.At(x - 1, y)) ? 1 : 0;
  return out;
}

Bitmap EmboldenDown(const Bitmap& b) {
  // Pixels are tested in b, not in out, or a set pixel would run on down to the bottom row.
  Bitmap out = b;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (b.At(x, y - 1)) out.bits[size_t(y) * out.width + x] = 1;
  return out;
}

Bitmap Place(const Bitmap& b, int width, int height, int dx, int dy) {
  Bitmap out;
  out.width = width;
  out.height = height;
  out.bits.assign(size_t(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.bits[size_t(y) * width + x] = b.At(x - dx, y - dy) ? 1 : 0;
  return out;
}

}  // namespace knuffix::mkdata::art
