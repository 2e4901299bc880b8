/*
 * Serialises a font as a 7-byte header and low-byte-first row words, padding with zeros or
 * dropping surplus rows to fit 255 glyphs.
 */
#include "graphics/font_format.h"

namespace knuffix::graphics::fnt {

std::vector<uint8_t> EncodeFont(const Font& font) {
  std::vector<uint8_t> out = {4, 'F', 'O', 'N', 'T', font.width, font.height};
  const size_t words = GlyphBytes(font.height) / 2;
  out.reserve(kHeaderSize + words * 2);
  for (size_t i = 0; i < words; ++i) {
    uint16_t w = i < font.rows.size() ? font.rows[i] : 0;
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  return out;
}

}  // namespace knuffix::graphics::fnt
