// Matching a picture's colours onto a palette of the game (6-bit DAC
// values). A colour the palette holds (at the DAC's 6 bits) becomes that
// entry, and an indexed pixel keeps its own index where that entry holds
// its colour; any other colour becomes the entry nearest to it in CIELAB,
// where equal distances are equally different to the eye. With
// transparency in the picture, transparent pixels become entry 0 and the
// others are matched among entries 1-255 only; without, entry 0 is a
// colour like the others.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pxf_format.h"
#include "png_io.h"

namespace knuffix::pxfconv {

// The DAC's 6 bits of an 8-bit value, rounded, and back (exactly: To6(To8(v)) == v).
inline uint8_t To6(uint8_t v) { return uint8_t((v * 63 + 127) / 255); }
inline uint8_t To8(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Whether every visible colour of the picture is one of the palette's.
bool AllColoursIn(const PngPicture& picture, const graphics::pxf::Palette& palette);

// One palette index per pixel.
std::vector<uint8_t> MatchColours(const PngPicture& picture, const graphics::pxf::Palette& palette);

}  // namespace knuffix::pxfconv
