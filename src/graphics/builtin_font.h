// The built-in 6 x 6 font of code page 437, shared by the game and the
// editor: glyph c is the six bytes from c * 6 on, top row first, bit 5 the
// leftmost column.
#pragma once
#include <array>
#include <cstdint>

namespace knuffix::graphics {

constexpr int kBuiltinCell = 6;
extern const std::array<uint8_t, 256 * kBuiltinCell> kBuiltinFont;

}  // namespace knuffix::graphics
