// The picture a movie frame is composed on: the whole 320 x 200 screen, in
// screen coordinates, so the game's own positions (holes, hammer, scythe)
// carry over unchanged. A movie frame is the screen's rows 20 to 199, where
// the game plays its movies, or a close-up of a part of the screen.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pxf_format.h"

namespace knuffix::mkdata::movies {

using graphics::pxf::Image;

constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 180;
constexpr int kMovieTop = 20;  // the screen row of the movie's first row

// What a frame shows of the stage: the part from (x, y) on, each pixel
// `zoom` times in both directions. The full view is {0, kMovieTop, 1}.
struct Camera {
  int x = 0, y = kMovieTop, zoom = 1;
};

class Stage {
 public:
  explicit Stage(uint8_t fill = 0);

  void Clear(uint8_t colour);
  void Put(int x, int y, uint8_t colour);  // clipped to the screen
  // The movie's part of a full-screen picture.
  void Backdrop(const Image& screen);
  // A sprite with its top-left corner at (x, y); colour 0 is transparent.
  void Sprite(const Image& image, int x, int y);
  // A sprite scaled by (sx, sy) around its centre, which lands on (cx, cy).
  // Scales above 1 count as 1: a sprite never shows pixels larger than the
  // scene's own (a scene is enlarged as a whole, by the camera).
  void SpriteScaled(const Image& image, float cx, float cy, float sx, float sy);
  void FillEllipse(float cx, float cy, float rx, float ry, uint8_t colour);
  // A star of `points` points between the radii `inner` and `outer`.
  void FillStar(float cx, float cy, float inner, float outer, int points, float turn, uint8_t colour);
  void FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t colour);
  // Covers everything outside an ellipse that looks round on a 4:3 screen
  // (1.2 times as wide in pixels as high), radius `radius` in rows.
  void Iris(float cx, float cy, float radius, uint8_t colour);
  // Moves the whole picture by (dx, dy), filling what opens up.
  void Shift(int dx, int dy, uint8_t fill);

  // The stage as the camera sees it, on a new stage whose movie rows hold
  // the view.
  Stage Shot(const Camera& camera) const;
  // The movie frame: rows kMovieTop to the bottom, kMovieWidth x kMovieHeight.
  std::vector<uint8_t> MovieFrame() const;
  uint8_t At(int x, int y) const;  // 0 outside the screen

 private:
  std::vector<uint8_t> pixels_;
};

}  // namespace knuffix::mkdata::movies
