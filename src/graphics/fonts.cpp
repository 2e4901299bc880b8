// Fonts: up to 16 ".fnt" fonts in slots of conventional memory and the
// built-in 6 x 6 font, drawn pixel by pixel through the clip window.
#include <string>

#include "graphics/builtin_font.h"
#include "graphics/font_format.h"
#include "graphics/graphics.h"

namespace knuffix::graphics {

using platform::OpenMode;
namespace doserr = platform::doserr;

namespace {
// Turbo Pascal's "Disk read error", for an I/O failure the loader does not test.
constexpr int kDiskReadError = 100;
}  // namespace

uint8_t Graphics::LoadFont(std::string_view name) {
  int slot = 0;
  while (slot < kFontSlots && fontSlots[slot].height != 0) ++slot;
  if (slot == kFontSlots) {
    graphError = graph_error::kNoMemory;
    return kBuiltinFontSlot;
  }
  auto& dos = board_.dos;
  std::string fileName(name);
  if (fileName.find('.') == std::string::npos) fileName += ".fnt";
  uint16_t handle = 0;
  if (dos.Open(fileName, OpenMode::Read, handle) != doserr::kOk) {
    graphError = graph_error::kReadError;
    return kBuiltinFontSlot;
  }
  auto fail = [&](uint8_t error) {
    graphError = error;
    dos.Close(handle);
    return kBuiltinFontSlot;
  };

  uint8_t head[fnt::kHeaderSize];
  uint32_t done = 0;
  if (dos.Read(handle, head, fnt::kHeaderSize, done) != doserr::kOk || done != fnt::kHeaderSize)
    return fail(graph_error::kReadError);
  const uint8_t width = head[5], height = head[6];
  const bool magic = head[0] == 4 && head[1] == 'F' && head[2] == 'O' && head[3] == 'N' && head[4] == 'T';
  // Cells wider than 15 columns or taller than 128 rows are outside the format.
  if (!magic || width == 0 || height == 0 || width > fnt::kMaxWidth || height > fnt::kMaxHeight)
    return fail(graph_error::kBadFormat);

  const uint32_t bytes = uint32_t(fnt::GlyphBytes(height));
  if (dos.LargestFreeBlock() < bytes) return fail(graph_error::kNoMemory);
  const FarPtr glyphs = dos.GetMem(bytes);
  if (glyphs.IsNull()) return fail(graph_error::kNoMemory);
  const uint16_t status = dos.ReadToMemory(handle, glyphs.Linear(), bytes, done);
  if (status != doserr::kOk) dos.RunError(kDiskReadError);
  if (done != bytes) {
    dos.FreeMem(glyphs);
    return fail(graph_error::kReadError);
  }
  fontSlots[slot] = {glyphs, width, height};
  dos.Close(handle);
  return uint8_t(slot);
}

void Graphics::SelectFont(uint8_t slot) {
  if (slot < kFontSlots && fontSlots[slot].height != 0) currentFont = slot;
}

void Graphics::DrawText(int16_t x, int16_t y, std::string_view s, uint8_t colour) {
  if (currentFont == kBuiltinFontSlot) {
    DrawTextBuiltIn(x, y, s, colour);
    return;
  }
  if (currentFont >= kFontSlots) return;
  const FontSlot& font = fontSlots[currentFont];
  if (font.width == 0) return;
  const auto* glyphs = board_.mem.Direct(font.glyphs.Linear(), fnt::GlyphBytes(font.height));
  if (glyphs == nullptr) return;
  for (char ch : s) {
    const auto c = static_cast<uint8_t>(ch);
    // Code 255 has no glyph in the file: it advances without drawing.
    if (c < fnt::kGlyphCount) {
      const uint8_t* rows = glyphs + size_t(c) * font.height * 2;
      for (int j = 0; j < font.height; ++j) {
        const uint16_t word = uint16_t(rows[2 * j] | (rows[2 * j + 1] << 8));
        // width + 1 columns: a bit just right of the cell lands on the next cell.
        for (int k = 0; k <= font.width && k <= 14; ++k)
          if (word & (1u << (14 - k))) PutPixel(int16_t(x + k), int16_t(y + j), colour);
      }
    }
    x = int16_t(x + font.width);
  }
}

void Graphics::DrawTextBuiltIn(int16_t x, int16_t y, std::string_view s, uint8_t colour) {
  for (char ch : s) {
    const uint8_t* rows = kBuiltinFont.data() + size_t(static_cast<uint8_t>(ch)) * kBuiltinCell;
    for (int j = 0; j < kBuiltinCell; ++j)
      for (int k = 0; k < kBuiltinCell; ++k)
        if (rows[j] & (1u << (5 - k))) PutPixel(int16_t(x + k), int16_t(y + j), colour);
    x = int16_t(x + kBuiltinCell);
  }
}

uint16_t Graphics::TextWidth(std::string_view s) const {
  // The built-in font measures its own 6-pixel cell.
  const uint8_t width = currentFont < kFontSlots ? fontSlots[currentFont].width : kBuiltinCell;
  return uint16_t(s.size() * width);
}

uint16_t Graphics::TextHeight(std::string_view s) const {
  if (s.empty()) return 0;
  return currentFont < kFontSlots ? fontSlots[currentFont].height : kBuiltinCell;
}

}  // namespace knuffix::graphics
