// Where an item of length c starts when it is centred between a and b, in
// the 16-bit arithmetic of the screen's coordinates (the division truncates
// toward zero). Shared by the option menu and the result screen.
#pragma once
#include <cstdint>

namespace knuffix::play {

constexpr int16_t CentreOffset(int16_t a, int16_t b, int16_t c) { return int16_t(a + int16_t(b - a - c) / 2); }

}  // namespace knuffix::play
