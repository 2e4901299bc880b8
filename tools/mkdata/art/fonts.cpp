// The two fonts: the text font, the hand-drawn letters as they are in an
// eight-row cell; the title font, the same letters doubled, rounded and made
// bold, capitals only, with room above for the umlaut dots.
#include <algorithm>

#include "art/art.h"
#include "art/canvas.h"
#include "art/glyphs.h"

namespace knuffix::mkdata::art {
namespace {

using graphics::fnt::Font;

void StoreGlyph(Font& font, int code, const Bitmap& b) {
  for (int y = 0; y < font.height && y < b.height; ++y) {
    uint16_t word = 0;
    for (int x = 0; x < b.width && x <= 14; ++x)
      if (b.At(x, y)) word |= uint16_t(1u << (14 - x));
    font.rows[size_t(code) * font.height + y] = word;
  }
}

// Code page 437 codes of the lower-case letters with the capital the title
// font shows for them.
uint8_t TitleCapital(uint8_t code) {
  if (code >= 'a' && code <= 'z') return uint8_t(code - 'a' + 'A');
  if (code == 0x84) return 0x8E;  // ä -> Ä
  if (code == 0x94) return 0x99;  // ö -> Ö
  if (code == 0x81) return 0x9A;  // ü -> Ü
  return code;
}

// The title font's letter: the full-height capital (the umlauts built from
// A, O, U with dots above), on ten rows.
std::optional<Bitmap> TitleBase(uint8_t code) {
  code = TitleCapital(code);
  uint8_t letter = code;
  bool dots = false;
  if (code == 0x8E) letter = 'A', dots = true;
  if (code == 0x99) letter = 'O', dots = true;
  if (code == 0x9A) letter = 'U', dots = true;
  std::optional<Bitmap> g = BaseGlyph(letter);
  if (!g) return std::nullopt;
  Bitmap b = Place(*g, 5, 10, 0, 2);
  if (dots) b.bits[1] = b.bits[3] = 1;
  return b;
}

}  // namespace

Font TextFont() {
  Font font;
  font.width = 6;
  font.height = 8;
  font.rows.assign(size_t(graphics::fnt::kGlyphCount) * font.height, 0);
  for (int code = 0; code < graphics::fnt::kGlyphCount; ++code)
    if (std::optional<Bitmap> g = BaseGlyph(uint8_t(code))) StoreGlyph(font, code, *g);
  return font;
}

Font TitleFont() {
  Font font;
  font.width = 13;
  font.height = 20;
  font.rows.assign(size_t(graphics::fnt::kGlyphCount) * font.height, 0);
  for (int code = 0; code < graphics::fnt::kGlyphCount; ++code) {
    std::optional<Bitmap> g = TitleBase(uint8_t(code));
    if (!g) continue;
    // Rows 0-3 of the doubled letter carry the dots, 4-17 the capital,
    // 18-19 the descenders of , ; _ and ß.
    StoreGlyph(font, code, EmboldenDown(Embolden(ScaleTwice(*g))));
  }
  return font;
}

Image RenderText(const Font& font, std::string_view text, uint8_t colour, uint8_t shadow) {
  const int extra = shadow ? 2 : 0;
  Canvas c(std::max(1, int(text.size()) * font.width + 1 + extra), font.height + extra);
  auto draw = [&](int ox, int oy, uint8_t col) {
    int x = ox;
    for (unsigned char ch : text) {
      if (ch < graphics::fnt::kGlyphCount)
        for (int j = 0; j < font.height; ++j) {
          const uint16_t word = font.rows[size_t(ch) * font.height + j];
          for (int k = 0; k <= font.width && k <= 14; ++k)
            if (word & (1u << (14 - k))) c.Set(x + k, oy + j, col);
        }
      x += font.width;
    }
  };
  if (shadow) draw(2, 2, shadow);
  draw(0, 0, colour);
  return c.ToImage();
}

Image TitleLogo() {
  // "KNUFFIX" in the title font at twice its size: a gold face lit from the
  // top, a dark outline and a deep shadow.
  const Font font = TitleFont();
  const Image plain = RenderText(font, "KNUFFIX", 1);
  const int w = plain.width * 2 + 8, h = plain.height * 2 + 8;
  Canvas c(w, h);
  auto letter = [&](int x, int y) {
    x /= 2, y /= 2;
    return x >= 0 && y >= 0 && x < plain.width && y < plain.height && plain.pixels[size_t(y) * plain.width + x] != 0;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (letter(x - 2, y - 2)) {
        const float t = float(y - 2) / float(plain.height * 2);
        c.Set(x, y, pal::kCheese.At(1.0f - t * 0.9f));
      } else if (letter(x - 5, y - 5)) {
        c.Set(x, y, pal::kMenuShadow);
      }
    }
  // A glint along the top of each stroke.
  for (int y = 1; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (letter(x - 2, y - 2) && !letter(x - 2, y - 3)) c.Set(x, y, pal::kWhite);
  c.Outline([](uint8_t) { return pal::kInk; });
  return c.ToImage();
}

}  // namespace knuffix::mkdata::art
