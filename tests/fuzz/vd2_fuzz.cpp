// The movie player against damaged VD2 files: every cut of a small movie
// and many fixed-seed damages (sizes, frame lengths, codes past the data,
// wrong magic), each played to its end and checked against the decoder.
#include <gtest/gtest.h>

#include <string>

#include "mutator.h"
#include "support/test_board.h"
#include "vd2_oracle.h"

namespace knuffix::fuzz {
namespace {

namespace vd2 = movie::vd2;

// A 12 x 7 movie: a raw first frame, a run-length frame with skips and a
// run across rows, one of another type, a run of 256 past the end.
Bytes SmallMovie() {
  vd2::Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i % 64);
  std::vector<Bytes> pictures(2, Bytes(84));
  for (size_t i = 0; i < 84; ++i) pictures[0][i] = uint8_t(i * 37);
  pictures[1] = pictures[0];
  for (size_t i = 10; i < 30; ++i) pictures[1][i] = 0xFE;
  Bytes file = *vd2::EncodeMovie(12, 7, palette, pictures);
  file.resize(file.size() - 3);  // the end marker comes after the extra frames
  file.insert(file.end(), {7, 2, 0, 1, 2});
  file.insert(file.end(), {1, 5, 0, 0xFF, 3, 0, 0xFE, 9});
  file.insert(file.end(), {0, 0, 0});
  return file;
}

class Vd2Fuzz : public ::testing::Test {
 protected:
  Vd2Fuzz() : board(testing::MakeBoard({}, dir.str())), player(*board), playback(*board, player) {
    player.InitMovieModule();
  }
  void Check(const Bytes& file) {
    dir.Write("F.VD2", std::string(file.begin(), file.end()));
    ASSERT_EQ(playback.Check("F.VD2", file), "") << "file of " << file.size() << " bytes";
  }

  testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  movie::MoviePlayer player;
  Vd2Playback playback;
};

TEST_F(Vd2Fuzz, EveryCutOfAMovie) {
  const Bytes movie = SmallMovie();
  for (size_t n = 0; n <= movie.size(); ++n) Check(Bytes(movie.begin(), movie.begin() + long(n)));
}

TEST_F(Vd2Fuzz, DamagedMovies) {
  const Bytes movie = SmallMovie();
  const size_t second = vd2::kHeaderSize + 3 + 84;
  const std::vector<Field> fields = {{3, 2}, {5, 2}, {vd2::kHeaderSize + 1, 2}, {second + 1, 2},
                                     {vd2::kHeaderSize, 1}, {second, 1}};
  Mutator m(0x5644);
  for (int i = 0; i < 1500; ++i) Check(m.Mutate(movie, fields));
}

}  // namespace
}  // namespace knuffix::fuzz
