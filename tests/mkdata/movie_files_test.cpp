// The generated MOVIE folder: both files are whole VD2 movies of the game's
// palette that fit the screen below row 20, hold exactly the composed
// pictures, and show their moments (the title, the rat, the hammer blow;
// the outro's blow, scythe and cry) at the frames the game's sounds expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "art/palette.h"
#include "movie/vd2_format.h"
#include "movies/movies.h"
#include "support/test_board.h"

namespace knuffix::mkdata::movies {
namespace {

namespace vd2 = movie::vd2;

vd2::MovieFile ReadMovie(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vd2::MovieFile movie;
  EXPECT_EQ(vd2::ParseMovie(bytes, movie), vd2::ParseStatus::Ok) << path;
  return movie;
}

// How many of the moment's visible sprite pixels the frame shows, of how many.
std::pair<int, int> Shown(const Moment& m, const std::vector<uint8_t>& frame) {
  int matching = 0, visible = 0;
  const int zoom = m.camera.zoom;
  for (int r = 0; r < m.image.height; ++r)
    for (int c = 0; c < m.image.width; ++c) {
      const uint8_t v = m.image.pixels[size_t(r) * m.image.width + c];
      const int fx = (m.x + c - m.camera.x) * zoom, fy = (m.y + r - m.camera.y) * zoom;
      if (v == 0 || fx < 0 || fy < 0 || fx + zoom > kMovieWidth || fy + zoom > kMovieHeight) continue;
      ++visible;
      bool all = true;
      for (int j = 0; j < zoom; ++j)
        for (int i = 0; i < zoom; ++i) all = all && frame[size_t(fy + j) * kMovieWidth + fx + i] == v;
      matching += all;
    }
  return {matching, visible};
}

// One pixel size per picture: a close-up enlarges the whole scene, so each
// of its frames is made of zoom x zoom blocks; and a sprite scaled on the
// stage (the title as it lands) is only ever shrunk, never shown with
// pixels larger than the scene's.
TEST(MoviePixelScale, EachFrameShowsOnePixelSize) {
  for (const MoviePictures& movie : {IntroPictures(), OutroPictures()}) {
    ASSERT_EQ(movie.zooms.size(), movie.frames.size());
    for (size_t n = 0; n < movie.frames.size(); ++n) {
      const int z = movie.zooms[n];
      const std::vector<uint8_t>& f = movie.frames[n];
      int mixed = 0;
      for (int y = 0; y + z <= kMovieHeight; y += z)
        for (int x = 0; x + z <= kMovieWidth; x += z)
          for (int j = 0; j < z; ++j)
            for (int i = 0; i < z; ++i) mixed += f[size_t(y + j) * kMovieWidth + x + i] != f[size_t(y) * kMovieWidth + x];
      EXPECT_EQ(mixed, 0) << "frame " << n << " at zoom " << z;
    }
  }
  const std::vector<int> zooms = IntroPictures().zooms;
  EXPECT_NE(std::count(zooms.begin(), zooms.end(), 2), 0) << "the intro's close-up";

  Image dot;  // a 3 x 3 ring
  dot.width = dot.height = 3;
  dot.pixels = {5, 5, 5, 5, 0, 5, 5, 5, 5};
  for (float scale : {1.0f, 1.25f, 2.0f}) {
    Stage stage(0);
    stage.SpriteScaled(dot, 100, 100, scale, scale);
    int drawn = 0;
    for (int y = 90; y < 110; ++y)
      for (int x = 90; x < 110; ++x) drawn += stage.At(x, y) != 0;
    EXPECT_EQ(drawn, 8) << "scale " << scale;
  }
}

class MovieFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new knuffix::testing::TempDir;
    ASSERT_TRUE(WriteMovies(dir_->path()));
  }
  static void TearDownTestSuite() { delete dir_; }
  static knuffix::testing::TempDir* dir_;
};
knuffix::testing::TempDir* MovieFilesTest::dir_ = nullptr;

TEST_F(MovieFilesTest, BothMoviesHoldTheirPicturesInTheGamePalette) {
  const struct {
    const char* file;
    MoviePictures pictures;
    size_t fewestFrames, mostFrames;
  } movies[] = {
      {"intro.vd2", IntroPictures(), 60, 180},  // two to six seconds at 30 frames a second
      {"outro.vd2", OutroPictures(), 60, 180},  // at 18 a second, and past the cry at frame 57
  };
  for (const auto& m : movies) {
    SCOPED_TRACE(m.file);
    const vd2::MovieFile movie = ReadMovie(dir_->path() / "MOVIE" / m.file);
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 180);
    EXPECT_EQ(movie.palette, art::GamePalette());
    EXPECT_GE(movie.frames.size(), m.fewestFrames);
    EXPECT_LE(movie.frames.size(), m.mostFrames);
    for (const vd2::Frame& f : movie.frames) {
      EXPECT_TRUE(f.type == vd2::kRaw || f.type == vd2::kRunLength);
      EXPECT_LE(f.data.size(), 320u * 180u) << "never larger than the raw frame";
    }
    EXPECT_TRUE(vd2::DecodePictures(movie) == m.pictures.frames) << "the file holds the composed pictures";
  }
}

TEST_F(MovieFilesTest, TheMomentsShowAtTheirFrames) {
  const struct {
    const char* file;
    MoviePictures pictures;
    std::vector<std::pair<std::string, int>> moments;  // what, and where the game's sounds need it
    bool newAtItsFrame;
  } movies[] = {
      {"intro.vd2", IntroPictures(),
       {{"the title", -1}, {"the rat", -1}, {"the hammer blow", -1}, {"the title at the end", -1}}, false},
      {"outro.vd2", OutroPictures(), {{"the hammer blow", 35}, {"the scythe", 50}, {"the cry", 57}}, true},
  };
  for (const auto& m : movies) {
    const auto frames = vd2::DecodePictures(ReadMovie(dir_->path() / "MOVIE" / m.file));
    for (const auto& [what, frame] : m.moments) {
      SCOPED_TRACE(std::string(m.file) + ": " + what);
      const Moment* moment = nullptr;
      for (const Moment& mo : m.pictures.moments)
        if (mo.what == what) moment = &mo;
      ASSERT_NE(moment, nullptr);
      if (frame >= 0) {
        EXPECT_EQ(moment->frame, frame);
      }
      ASSERT_LT(size_t(moment->frame), frames.size());
      const auto [matching, visible] = Shown(*moment, frames[moment->frame]);
      EXPECT_GE(visible, 150) << "large enough to read";
      EXPECT_EQ(matching, visible) << "whole and on top at frame " << moment->frame;
      if (m.newAtItsFrame && moment->frame > 0) {
        const auto before = Shown(*moment, frames[moment->frame - 1]);
        EXPECT_LT(before.first, before.second * 9 / 10) << "not yet on the frame before";
      }
    }
  }
}

}  // namespace
}  // namespace knuffix::mkdata::movies
