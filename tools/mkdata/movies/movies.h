#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "graphics/pxf_format.h"
#include "movies/stage.h"

namespace knuffix::mkdata {

// Writes the files of gameDir/MOVIE: intro.vd2 and outro.vd2. False (with a
// line on stderr) when a file cannot be written.
bool WriteMovies(const std::filesystem::path& gameDir);

namespace movies {

// The outro's sounds are tied to these frames (counted from 0): the knock
// of the hammer and the hit rat's cry, the scythe, another cry.
constexpr int kOutroBlowFrame = 35;
constexpr int kOutroScytheFrame = 50;
constexpr int kOutroCryFrame = 57;

// A moment of a movie: the frame where `image` shows at (x, y) of the
// stage, on top, as far as the camera sees it.
struct Moment {
  const char* what;
  int frame;
  Image image;
  int x, y;
  Camera camera;
};

struct MoviePictures {
  graphics::pxf::Palette palette{};
  std::vector<std::vector<uint8_t>> frames;  // kMovieWidth x kMovieHeight each
  std::vector<int> zooms;                    // each frame's pixel size, the camera's zoom
  std::vector<Moment> moments;
};

// About four seconds at 30 frames a second: the title falls into place,
// the field opens, a rat rises, looks around in a close-up, and the hammer
// gets it.
MoviePictures IntroPictures();
// About four and a half seconds at 18 frames a second over the field:
// rats rise, the hammer flattens one, the scythe-man sweeps and a head
// flies with a cry, and the end.
MoviePictures OutroPictures();

}  // namespace movies
}  // namespace knuffix::mkdata
