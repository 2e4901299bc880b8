// The movie player's frames: ShowNextFrame reading and drawing one
// 320 x 180 frame into the VGA memory, raw, run-length coded as the worst
// case (one code a pixel) and as a typical frame (a changed area amid skips).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "movie/vd2_format.h"
#include "support/test_board.h"

namespace knuffix::movie {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFrames = 200;

Bytes Movie(uint8_t type, const Bytes& data) {
  Bytes b = {'V', 'D', '2', 320 & 0xFF, 320 >> 8, 180, 0};
  b.resize(vd2::kHeaderSize, 0);
  for (int i = 0; i < kFrames; ++i) {
    b.insert(b.end(), {type, uint8_t(data.size()), uint8_t(data.size() >> 8)});
    b.insert(b.end(), data.begin(), data.end());
  }
  b.insert(b.end(), {0, 0, 0});
  return b;
}

void PlayFrames(benchmark::State& state, uint8_t type, const Bytes& data) {
  knuffix::testing::TempDir dir;
  const Bytes file = Movie(type, data);
  dir.Write("B.VD2", std::string(file.begin(), file.end()));
  auto board = knuffix::testing::MakeBoard({}, dir.str());
  board->vga.SetBiosMode(0x13);
  MoviePlayer player(*board);
  player.InitMovieModule();
  player.OpenMovie("B.VD2", MoviePlayer::kVgaMemory, 320, 0, 20);
  for (auto _ : state) {
    player.ShowNextFrame();
    if (player.movieEnded) {
      state.PauseTiming();
      player.CloseMovie();
      player.OpenMovie("B.VD2", MoviePlayer::kVgaMemory, 320, 0, 20);
      state.ResumeTiming();
    }
  }
  player.CloseMovie();
}

void BM_MovieRawFrame(benchmark::State& state) {
  Bytes pixels(320 * 180);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 253);
  PlayFrames(state, vd2::kRaw, pixels);
}
BENCHMARK(BM_MovieRawFrame);

void BM_MovieRunLengthEveryPixel(benchmark::State& state) {
  Bytes codes(320 * 180);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = uint8_t(i % 253);
  PlayFrames(state, vd2::kRunLength, codes);
}
BENCHMARK(BM_MovieRunLengthEveryPixel);

void BM_MovieRunLengthTypical(benchmark::State& state) {
  // A 100 x 60 area changed, the rest unchanged, as the encoder writes it.
  Bytes previous(320 * 180, 30), next = previous;
  for (int y = 60; y < 120; ++y)
    for (int x = 110; x < 210; ++x) next[size_t(y) * 320 + x] = uint8_t((x * 7 + y * 3) % 200);
  PlayFrames(state, vd2::kRunLength, vd2::EncodeRuns(next, previous));
}
BENCHMARK(BM_MovieRunLengthTypical);

void BM_EncodeFrame(benchmark::State& state) {
  Bytes previous(320 * 180), next(320 * 180);
  for (size_t i = 0; i < next.size(); ++i) {
    previous[i] = uint8_t((i / 7) % 50);
    next[i] = i % 320 < 160 ? previous[i] : uint8_t((i / 3) % 60);
  }
  for (auto _ : state) benchmark::DoNotOptimize(vd2::EncodeFrame(next, previous));
}
BENCHMARK(BM_EncodeFrame);

}  // namespace
}  // namespace knuffix::movie
