// Every picture and font of the game, drawn from code and the hand-made
// glyph tables, as indexed images in the one game palette (GamePalette).
// The movies are made from these as well.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "art/palette.h"
#include "graphics/font_format.h"
#include "graphics/pxf_format.h"

namespace knuffix::mkdata::art {

using graphics::pxf::Image;  // the pixels; `palette` is left empty

// Where a rat picture stands for a hole whose ratOrigins entry is (0, 0);
// the game draws it at offset + ratOrigins + 1.
struct Offset {
  int16_t x = 0, y = 0;
};
struct SpriteSet {
  std::vector<Image> pictures;
  std::vector<Offset> offsets;
};

constexpr int kRatKinds = 3;         // 0 grey, 1 brown, 2 black
constexpr int kRatPictures = 20;     // rising 0-4, looking 5-14, squashed 15-18, 19 spare
constexpr int kBeheadPictures = 10;  // 20-28 of a set shown, 29 spare

std::vector<Image> FieldBackgrounds();            // klopf: 4 pictures, 320 x 200
SpriteSet RatPictures(int kind);                  // ratte, ratte2, ratte3
// Kind 2: koepfen, the black rat losing its head. Kind 0: koepfen2, which
// the game shows for grey and brown rats alike, drawn in colours both share.
SpriteSet BeheadingPictures(int kind);
std::vector<Image> HammerSwing();                 // hammer: 5 pictures, raised to landed
Image CursorHammer();                             // ham20000: strikes at (33, 40)
Image HammerPortrait();                           // ham10000: the hammer, large
std::vector<Image> ScytheMan();                   // sense: 10 pictures, 320 x 200
Image ChargeIcon();                               // sense.pxf
std::vector<Image> Digits();                      // zahlen: 0-9, then the minus sign
std::vector<Image> BloodMarks();                  // blut: levels 1-6
std::vector<Image> OptionTiles();                 // option: 30 pictures, 256 x 256

graphics::fnt::Font TitleFont();  // font1
graphics::fnt::Font TextFont();   // versuch

// Text (code page 437 bytes) set in a font the way DrawText sets it, in one
// colour on transparent ground; with a shadow colour, also at (+2, +2)
// under it as the option menu does.
Image RenderText(const graphics::fnt::Font& font, std::string_view text, uint8_t colour,
                 uint8_t shadow = 0);
// The game's name, large and in colour, for the movies.
Image TitleLogo();

}  // namespace knuffix::mkdata::art
