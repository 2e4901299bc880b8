// The ".fnt" bitmap font file: "FONT" magic, cell width and height, then
// 255 glyphs (codes 0-254) of `height` 16-bit rows each. Pure byte work for
// the data generator and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace knuffix::graphics::fnt {

constexpr size_t kHeaderSize = 7;
constexpr int kGlyphCount = 255;
constexpr uint8_t kMaxWidth = 15;
constexpr uint8_t kMaxHeight = 128;

// Bytes of glyph data that follow the header.
constexpr size_t GlyphBytes(uint8_t height) { return size_t(height) * kGlyphCount * 2; }

struct Font {
  uint8_t width = 0;
  uint8_t height = 0;
  // kGlyphCount * height row words, glyph c at c * height; bit 14 is the
  // leftmost column, bit 15 is never drawn.
  std::vector<uint16_t> rows;
};

// The file bytes; missing rows are written as 0.
std::vector<uint8_t> EncodeFont(const Font& font);

}  // namespace knuffix::graphics::fnt
