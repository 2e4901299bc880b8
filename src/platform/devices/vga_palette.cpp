// The palette the VGA BIOS loads on every mode switch: the 16 CGA colours,
// a ramp of 16 greys, nine rings of 24 hues (three brightnesses, each in
// three saturations) and 8 black entries. Values are 6-bit DAC levels.
#include "platform/devices/vga.h"

namespace knuffix::platform {
namespace {

constexpr uint8_t kCga[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each ring blends from its lowest to its highest level in five steps.
constexpr uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// Step (0-4) of one colour channel at hue position p of a ring: rising over
// four hues, high for eight, falling over four, low for eight.
constexpr int RampStep(int p) {
  p = (p % 24 + 24) % 24;
  if (p <= 4) return p;
  if (p <= 12) return 4;
  if (p <= 16) return 16 - p;
  return 0;
}

std::array<uint8_t, 768> BuildDefaultPalette() {
  std::array<uint8_t, 768> pal{};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) pal[size_t(i * 3 + c)] = kCga[i][c];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) pal[size_t((16 + i) * 3 + c)] = kGreys[i];
  for (int ring = 0; ring < 9; ++ring) {
    for (int hue = 0; hue < 24; ++hue) {
      size_t at = size_t((32 + ring * 24 + hue) * 3);
      // Blue leads red by eight hues, green trails it by eight.
      pal[at + 0] = kRingLevels[ring][RampStep(hue)];
      pal[at + 1] = kRingLevels[ring][RampStep(hue - 8)];
      pal[at + 2] = kRingLevels[ring][RampStep(hue + 8)];
    }
  }
  return pal;  // entries 248-255 stay black
}

}  // namespace

const std::array<uint8_t, 768>& Vga::DefaultPalette() {
  static const std::array<uint8_t, 768> palette = BuildDefaultPalette();
  return palette;
}

}  // namespace knuffix::platform
