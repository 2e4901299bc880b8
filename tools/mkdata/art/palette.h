// The one palette every game picture shares, planned as ramps from dark to
// light, and the fixed entries the game relies on.
#pragma once
#include <cstdint>

#include "graphics/pxf_format.h"

namespace knuffix::mkdata::art {

// A run of palette entries from dark (first) to light (first + count - 1).
struct Ramp {
  uint8_t first;
  uint8_t count;
  // Entry for a brightness t in [0, 1] (clamped).
  uint8_t At(float t) const;
  // Entry k steps from the dark end (clamped to the ramp).
  uint8_t Step(int k) const;
  uint8_t Darkest() const { return first; }
  uint8_t Lightest() const { return uint8_t(first + count - 1); }
  bool Holds(uint8_t c) const { return c >= first && c < first + count; }
};

namespace pal {
constexpr uint8_t kTransparent = 0;
constexpr Ramp kSteel{1, 16};       // hammer head, scythe blade, greys
constexpr uint8_t kWhite = 17;      // (63, 63, 63): the first pure white
constexpr Ramp kGrass{18, 13};
// The picture editor draws its buttons, frames and prompts in colour 31, so
// entry 31 is a light cream in every game palette: the editor stays
// readable with a game picture loaded, and the art uses it for teeth and
// the time bar's light edge.
constexpr uint8_t kLight = 31;
constexpr Ramp kEarth{32, 10};      // hole darkness at the dark end
constexpr Ramp kFurGrey{42, 8};
constexpr Ramp kFurBrown{50, 8};
constexpr Ramp kFurBlack{58, 8};
constexpr Ramp kPink{66, 8};        // noses, ears, paws, tails
constexpr uint8_t kInk = 74;        // near-black for outlines that must stand out
constexpr uint8_t kMenuShadow = 75; // the menu words' shadow
constexpr Ramp kBlood{76, 32};      // dark to bright red
constexpr Ramp kRedBrown{108, 16};
constexpr Ramp kWood{124, 10};
constexpr Ramp kCloak{134, 10};
constexpr Ramp kBone{144, 8};
constexpr Ramp kSky{152, 12};
constexpr Ramp kYellow{164, 8};
constexpr Ramp kFoliage{172, 8};    // distant trees and hills
constexpr Ramp kTileBlue{180, 10};  // the menu tile's ground
constexpr Ramp kTileRose{190, 10};  // the menu tile's paw prints
constexpr uint8_t kRing = 200;      // the hover ring: bright, on earth and grass
constexpr Ramp kCheese{201, 8};
constexpr Ramp kBlue{209, 8};       // flowers, accents
constexpr Ramp kSpark{217, 8};      // swoosh streaks, glints
constexpr uint8_t kMenuText = 225;  // the menu words
constexpr uint8_t kFirstTintFill = 226;  // 226-254: reds that keep the red tint smooth
constexpr uint8_t kLastTintFill = 254;
constexpr uint8_t kSpare = 255;     // never used by a picture (0xFF costs a run)
}  // namespace pal

// The 768-byte game palette (6-bit DAC values).
const graphics::pxf::Palette& GamePalette();

// The ramp an entry belongs to, if any (for outlines and shading).
const Ramp* RampOf(uint8_t colour);

}  // namespace knuffix::mkdata::art
