/*
 * Builds the picture sets once in the constructor, then places them on a Stage. The drawing
 * methods turn a hole number into a top-left corner and hand it with the picture to Stage::Sprite,
 * which skips colour 0 and clips at the screen's edge. Kind, picture and hole index their tables
 * unchecked, so callers keep them in range; only the field picture wraps and the blood level is
 * clamped.
 */
#include "movies/props.h"

#include <algorithm>
#include <cmath>

#include "art/geometry.h"

namespace knuffix::mkdata::movies {

Props::Props()
    : field(art::FieldBackgrounds()),
      hammer(art::HammerSwing()),
      scythe(art::ScytheMan()),
      blood(art::BloodMarks()),
      logo(art::TitleLogo()),
      titleFont(art::TitleFont()),
      textFont(art::TextFont()) {
  for (int kind = 0; kind < art::kRatKinds; ++kind) rats[kind] = art::RatPictures(kind);
  // The grey and the brown rat share one beheading, the black one has its own.
  beheading[0] = art::BeheadingPictures(0);
  // A copy, so entry 0 has to be filled first.
  beheading[1] = beheading[0];
  beheading[2] = art::BeheadingPictures(2);
}

const Image& Props::Field(int frame, int framesPerPicture) const {
  // With 4 frames per picture and 4 pictures, frame 13 shows picture 3 and frame 16 starts again
  // at 0.
  return field[size_t(frame / framesPerPicture) % field.size()];
}

void Props::RatAt(const art::SpriteSet& set, int picture, int hole, int& x, int& y) {
  x = set.offsets[picture].x + art::kRatOrigins[hole].x + 1;
  y = set.offsets[picture].y + art::kRatOrigins[hole].y + 1;
}

void Props::DrawRat(Stage& stage, int kind, int picture, int hole) const {
  int x = 0, y = 0;
  RatAt(rats[kind], picture, hole, x, y);
  stage.Sprite(rats[kind].pictures[picture], x, y);
}

void Props::DrawBeheading(Stage& stage, int kind, int picture, int hole) const {
  int x = 0, y = 0;
  RatAt(beheading[kind], picture, hole, x, y);
  stage.Sprite(beheading[kind].pictures[picture], x, y);
}

void Props::HammerAt(int hole, int& x, int& y) {
  x = art::kHammerPositions[hole].x - art::kHammerOrigin.x;
  y = art::kHammerPositions[hole].y - art::kHammerOrigin.y;
}

void Props::DrawHammer(Stage& stage, int picture, int hole) const {
  int x = 0, y = 0;
  HammerAt(hole, x, y);
  stage.Sprite(hammer[picture], x, y);
}

void Props::DrawBlood(Stage& stage, int level, int hole) const {
  // Level 0 draws the first mark, and a level past the last draws the last.
  const int index = std::clamp(level, 1, int(blood.size())) - 1;
  stage.Sprite(blood[index], art::kBloodPositions[hole].x, art::kBloodPositions[hole].y);
}

float EaseOut(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
}

float EaseOutBack(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // s sets the overshoot: 1.9 peaks near 1.12 around t = 0.56. At t = 0, u is -1 and the sum comes
  // to 0.
  const float s = 1.9f, u = t - 1.0f;
  return 1.0f + u * u * ((s + 1.0f) * u + s);
}

}  // namespace knuffix::mkdata::movies
