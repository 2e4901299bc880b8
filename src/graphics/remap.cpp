// Palette fade and colour remapping through lookup tables: the shade table
// built from the palette, and the 256 x 256 blend table in scratchBuffer.
#include <algorithm>
#include <cstdlib>

#include "graphics/graphics.h"

namespace knuffix::graphics {

void Graphics::FadeOut() {
  for (int step = 0; step < 63; ++step) {
    for (auto& v : paletteArray)
      if (v > 0) --v;
    WaitRetrace();
    SetPalette();
  }
}

uint8_t Graphics::FindNearestColor(uint8_t r, uint8_t g, uint8_t b) const {
  // Searching with a growing tolerance t (a colour qualifies when each
  // component differs by less than t) finds the lowest index whose largest
  // component difference is smallest; that difference must be below 64.
  int best = 0, bestDistance = 64;
  for (int i = 0; i < 256; ++i) {
    const int d = std::max({std::abs(r - paletteArray[3 * i]), std::abs(g - paletteArray[3 * i + 1]),
                            std::abs(b - paletteArray[3 * i + 2])});
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return uint8_t(best);
}

void Graphics::BuildShadeTable(uint8_t rPercent, uint8_t gPercent, uint8_t bPercent) {
  for (int p = 0; p < 256; ++p)
    shadeTable[p] = FindNearestColor(uint8_t(paletteArray[3 * p] * rPercent / 100),
                                     uint8_t(paletteArray[3 * p + 1] * gPercent / 100),
                                     uint8_t(paletteArray[3 * p + 2] * bPercent / 100));
}

namespace {

// Entry (255, 255) lies one byte past the 65535-byte scratchBuffer.
constexpr uint32_t kLastBlendEntry = 0xFFFF;

// Replaces every pixel p of a clipped rectangle by remap(p).
void RemapRect(uint8_t* frame, size_t stride, const auto& rect, auto remap) {
  for (int y = rect.y1; y <= rect.y2; ++y) {
    uint8_t* row = frame + size_t(y) * stride;
    for (int x = rect.x1; x <= rect.x2; ++x) row[x] = remap(row[x]);
  }
}

// Replaces every frame pixel p under a picture pixel s that is not 0 by
// remap(s, p).
void RemapUnderSprite(const auto& rows, auto remap) {
  for (int k = 0; k < rows.height; ++k) {
    const uint8_t* s = rows.SourceRow(k);
    uint8_t* d = rows.FrameRow(k);
    for (int c = 0; c < rows.width; ++c)
      if (s[c] != 0) d[c] = remap(s[c], d[c]);
  }
}

}  // namespace

void Graphics::ShadeBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Span s;
  if (!ClipBar(x1, y1, x2, y2, s)) return;
  RemapRect(Frame(), screenWidth, s, [this](uint8_t p) { return shadeTable[p]; });
}

void Graphics::DrawSpriteShadow(int16_t x, int16_t y, const Picture& picture) {
  SpriteRows rows;
  if (!PlaceSprite(x, y, picture, rows)) return;
  RemapUnderSprite(rows, [this](uint8_t, uint8_t p) { return shadeTable[p]; });
}

uint8_t Graphics::BlendEntry(uint8_t a, uint8_t b) const {
  const uint32_t index = uint32_t(a) * 256 + b;
  if (index == kLastBlendEntry) return blendLastEntry;
  if (scratchBuffer.IsNull()) return 0;
  return board_.mem.Read8(scratchBuffer.Linear() + index);
}

void Graphics::SetBlendEntry(uint8_t a, uint8_t b, uint8_t value) {
  const uint32_t index = uint32_t(a) * 256 + b;
  if (index == kLastBlendEntry) {
    blendLastEntry = value;
  } else if (!scratchBuffer.IsNull()) {
    board_.mem.Write8(scratchBuffer.Linear() + index, value);
  }
}

void Graphics::BlendBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  Span s;
  if (!ClipBar(x1, y1, x2, y2, s)) return;
  RemapRect(Frame(), screenWidth, s, [&](uint8_t p) { return BlendEntry(p, colour); });
}

void Graphics::DrawSpriteBlended(int16_t x, int16_t y, const Picture& picture) {
  SpriteRows rows;
  if (!PlaceSprite(x, y, picture, rows)) return;
  RemapUnderSprite(rows, [this](uint8_t s, uint8_t p) { return BlendEntry(s, p); });
}

}  // namespace knuffix::graphics
