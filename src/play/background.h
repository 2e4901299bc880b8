// The option menu's turning background and the palette fades of the menu
// and the game. The background is a 256 x 256 picture repeated endlessly
// and turned round the screen centre with fixed-point sine and cosine
// tables (512 stands for 1.0); the fades move a copy of the palette,
// `fadePalette`, step by step toward black or toward the pictures' palette
// and write it to the DAC.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/graphics.h"
#include "graphics/picture.h"
#include "platform/pc/board.h"

namespace knuffix::play {

class Background {
 public:
  static constexpr int kTableSize = 721;  // entry a + 360 for a = -360 .. 360
  static constexpr int kFixedShift = 9;   // 9 fraction bits: 512 = 1.0
  static constexpr uint32_t kTileBytes = 256 * 256;
  static constexpr uint16_t kDacWriteIndex = 0x3C8;
  static constexpr uint16_t kDacData = 0x3C9;

  Background(platform::Board& board, graphics::Graphics& graphics);

  void BuildSineTables();
  // Fills the whole frame buffer with `picture` (256 x 256) turned by
  // `angle` degrees (-360 .. 360) and scaled by scale / 512, its centre
  // under the screen point (-originX, -originY). A picture smaller than
  // 256 x 256 cannot be repeated this way; the frame is cleared instead.
  void DrawRotatedBackground(int32_t angle, int32_t scale, const graphics::Picture& picture,
                             int32_t originX, int32_t originY, int32_t stepU, int32_t stepV);
  // One step of every entry of `fadePalette` toward the colour; true (and
  // nothing written) when it was there already.
  bool FadePaletteToColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t step);
  // The same toward the pictures' palette, `paletteArray`.
  bool FadePaletteToPicture(uint8_t step);
  void WriteFadePalette();

  std::array<int32_t, kTableSize> sineTable{};
  std::array<int32_t, kTableSize> cosineTable{};
  std::array<uint8_t, 768> fadePalette{};

 private:
  // Moves every entry of fadePalette at most `step` units toward target.
  bool FadeToward(const std::array<uint8_t, 768>& target, uint8_t step);

  platform::Board& board_;
  graphics::Graphics& graphics_;
};

}  // namespace knuffix::play
