// The game's own pictures the movies are made of, drawn once, and how to
// put them where the game itself puts them.
#pragma once
#include <array>
#include <vector>

#include "art/art.h"
#include "movies/stage.h"

namespace knuffix::mkdata::movies {

struct Props {
  Props();

  std::vector<Image> field;                             // klopf 0-3
  std::array<art::SpriteSet, art::kRatKinds> rats;      // 20 pictures each
  std::array<art::SpriteSet, art::kRatKinds> beheading;  // the set each kind uses
  std::vector<Image> hammer;                            // raised 0 to landed 4
  std::vector<Image> scythe;                            // 10 pictures at (0, 0)
  std::vector<Image> blood;                             // levels 1-6
  Image logo;
  graphics::fnt::Font titleFont;
  graphics::fnt::Font textFont;

  // The field's picture for a movie frame: the grass sways every few frames.
  const Image& Field(int frame, int framesPerPicture) const;
  // Where a picture of a set stands in `hole`, by the game's rule
  // offset + ratOrigins + 1.
  static void RatAt(const art::SpriteSet& set, int picture, int hole, int& x, int& y);
  void DrawRat(Stage& stage, int kind, int picture, int hole) const;
  void DrawBeheading(Stage& stage, int kind, int picture, int hole) const;
  // The hammer over `hole`, at hammerPositions - (160, 100).
  void DrawHammer(Stage& stage, int picture, int hole) const;
  static void HammerAt(int hole, int& x, int& y);
  void DrawBlood(Stage& stage, int level, int hole) const;  // level 1-6
};

// 0 at t <= 0, 1 at t >= 1, easing out (fast start, soft landing).
float EaseOut(float t);
// Overshoots a little past 1 before it settles, like a bounce.
float EaseOutBack(float t);

}  // namespace knuffix::mkdata::movies
