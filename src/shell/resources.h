// What LoadSoundEffects and LoadGraphics fill at start-up and the game reads
// until the end: the sample table, the picture tables, the rat position
// tables and the two font slots. Plain data, so the game-play modules can
// take it by reference without linking the shell.
#pragma once
#include <array>
#include <cstdint>

#include "graphics/picture.h"
#include "sound/sound.h"

namespace knuffix::shell {

// Positions of one rat set's pictures: rising, looking, squashed, beheaded.
struct PictureOffset {
  int16_t x = 0;
  int16_t y = 0;
};

struct Resources {
  static constexpr int kSampleCount = 21;
  static constexpr int kRatSets = 3;
  static constexpr int kRatPicturesPerSet = 30;

  // Entries 0..20 in the order of the sample table: aua1..aua12, senseman,
  // lache4, lache2, lache3, bok, annoy1..annoy3, muella.
  std::array<sound::Sample, kSampleCount> samples{};

  std::array<graphics::Picture, 30> optionPictures{};
  std::array<graphics::Picture, 4> bgPictures{};
  std::array<std::array<graphics::Picture, kRatPicturesPerSet>, kRatSets> ratPictures{};
  std::array<graphics::Picture, 5> hammerPictures{};
  std::array<graphics::Picture, 10> scythePictures{};
  std::array<graphics::Picture, 11> digitPictures{};  // 0..9, then the minus sign
  std::array<graphics::Picture, 6> bloodPictures{};
  graphics::Picture unusedHammerPicture{};  // ham10000.pxf: loaded, never shown
  graphics::Picture cursorPicture{};        // ham20000.pxf
  graphics::Picture chargeIcon{};           // sense.pxf
  std::array<std::array<PictureOffset, kRatPicturesPerSet>, kRatSets> ratOffsets{};
  uint8_t titleFont = 0;  // font slots returned by LoadFont
  uint8_t textFont = 0;
};

// Indexes into Resources::samples.
enum SampleIndex : int {
  kAua1 = 0,  // kAua1 + i for aua(i+1), i = 0..11
  kSenseman = 12,
  kLache4 = 13,
  kLache2 = 14,
  kLache3 = 15,
  kBok = 16,
  kAnnoy1 = 17,  // kAnnoy1 + i, i = 0..2
  kMuella = 20,
};

}  // namespace knuffix::shell
