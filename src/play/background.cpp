/*
 * Draws a turned, endlessly repeated picture by stepping two texture coordinates along each screen
 * row, and fades a palette copy toward a target. The drawing reads both sine tables, which hold
 * zeros until BuildSineTables has run, so that call comes first. The fades share fadePalette: each
 * call moves it one step and writes it to the DAC, and the caller repeats until it gets true.
 */
#include "play/background.h"

#include <algorithm>
#include <cstring>

#include "play/game_numbers.h"
#include "play/real.h"

namespace knuffix::play {

Background::Background(platform::Board& board, graphics::Graphics& graphics)
    : board_(board), graphics_(graphics) {}

void Background::BuildSineTables() {
  for (int32_t a = -360; a <= 360; ++a) {
    sineTable[size_t(a + 360)] = numbers::SineEntry<Real>(a);
    cosineTable[size_t(a + 360)] = numbers::CosineEntry<Real>(a);
  }
}

void Background::DrawRotatedBackground(int32_t angle, int32_t scale, const graphics::Picture& picture,
                                       int32_t originX, int32_t originY, int32_t stepU, int32_t stepV) {
  const size_t frameBytes = size_t(graphics_.screenWidth) * graphics_.screenHeight;
  if (graphics_.frameBuffer < platform::Memory::kExtendedStart || frameBytes == 0) return;
  uint8_t* frame = board_.mem.Direct(graphics_.frameBuffer, frameBytes);
  if (frame == nullptr) return;
  const bool tileComplete = uint32_t(picture.width) * picture.height >= kTileBytes &&
                            picture.data >= platform::Memory::kExtendedStart;
  const uint8_t* tile = tileComplete ? board_.mem.Direct(picture.data, kTileBytes) : nullptr;
  if (tile == nullptr) {
    std::memset(frame, 0, frameBytes);
    return;
  }
  // An angle of 400 uses the entry of 360; the clamp keeps the index within 0 .. 720.
  const size_t index = size_t(std::clamp(angle, -360, 360) + 360);
  // Products in 64 bits, arithmetic shift, the low 32 bits kept; the
  // rest of the arithmetic wraps in 32 bits, done on unsigned values.
  const uint32_t s = uint32_t(int64_t(sineTable[index]) * scale >> kFixedShift);
  const uint32_t c = uint32_t(int64_t(cosineTable[index]) * scale >> kFixedShift);
  const uint32_t du = c + uint32_t(stepU);
  const uint32_t dv = s + uint32_t(stepV);
  const int width = graphics_.screenWidth;
  for (int r = 0; r < graphics_.screenHeight; ++r) {
    const uint32_t y = uint32_t(r + originY);
    uint32_t u = uint32_t(originX) * c + y * s;
    uint32_t v = y * c - uint32_t(originX) * s;
    for (int x = 0; x < width; ++x) {
      // 0x8080 puts u = v = 0 on row 128, column 128, and the mask keeps the index inside the
      // tile. The column's carry goes into the row: v = 0 and u = 128 << 9 give 0x8100, which is
      // row 129, column 0.
      const uint32_t texel = ((uint32_t(int32_t(v) >> kFixedShift) << 8) +
                              uint32_t(int32_t(u) >> kFixedShift) + 0x8080) & 0xFFFF;
      *frame++ = tile[texel];
      u += du;
      v -= dv;
    }
  }
}

bool Background::FadeToward(const std::array<uint8_t, 768>& target, uint8_t step) {
  if (fadePalette == target) return true;
  for (size_t i = 0; i < fadePalette.size(); ++i) {
    // Worked in int, so nothing wraps: 250 toward 255 with step 10 gives min(260, 255) = 255. The
    // step that arrives still returns false; only the next call returns true.
    const int from = fadePalette[i], to = target[i];
    fadePalette[i] = uint8_t(from < to ? std::min(from + step, to) : std::max(from - step, to));
  }
  WriteFadePalette();
  return false;
}

bool Background::FadePaletteToColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t step) {
  std::array<uint8_t, 768> target;
  for (size_t i = 0; i < target.size(); i += 3) {
    target[i] = red;
    target[i + 1] = green;
    target[i + 2] = blue;
  }
  return FadeToward(target, step);
}

bool Background::FadePaletteToPicture(uint8_t step) { return FadeToward(graphics_.paletteArray, step); }

void Background::WriteFadePalette() {
  // One index write is enough, since the DAC moves to the next colour after three data bytes.
  board_.Out8(kDacWriteIndex, 0);
  for (uint8_t value : fadePalette) board_.Out8(kDacData, value);
}

}  // namespace knuffix::play
