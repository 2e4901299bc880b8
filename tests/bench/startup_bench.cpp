// The game's start-up on the game tree the build writes:
// - BM_LoadingAndShadeTable: LoadSoundEffects, LoadGraphics and the red
//   shade table, the work of the start-up itself (goal: under 100 ms);
// - BM_StartUpToFirstIntroFrame: from building the board and the program
//   to the intro's first frame on the screen, headless on the virtual clock
//   and on the real clock (there the laugh's 1000 timer ticks, 549 ms, are
//   waited for as a player waits). A host looks at the screen at every
//   retrace, so the moment is seen up to one retrace (14 ms) late.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "movie/vd2_format.h"
#include "platform/pc/board.h"
#include "shell/knuffix.h"
#include "shell/resources_loader.h"
#include "support/test_board.h"

namespace {

namespace fs = std::filesystem;
namespace platform = knuffix::platform;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A folder with a copy of the game's data, so runs may write knuffix.cfg.
const knuffix::testing::TempDir& GameCopy() {
  static knuffix::testing::TempDir dir;
  static bool copied = false;
  if (!copied) {
    for (const char* sub : {"SOUNDS", "GRAPHICS", "MOVIE"})
      fs::copy(fs::path(KNUFFIX_GAME_DIR) / sub, dir.path() / sub, fs::copy_options::recursive);
    copied = true;
  }
  return dir;
}

void BM_LoadingAndShadeTable(benchmark::State& state) {
  const auto& dir = GameCopy();
  for (auto _ : state) {
    state.PauseTiming();
    auto board = knuffix::testing::MakeBoard({}, dir.str());
    auto game = std::make_unique<knuffix::shell::Knuffix>(*board);
    game->flat.InitXms();
    game->graphics.InitGraphics();
    game->sound.InitSoundModule();
    game->archive.InitArchiveModule();
    game->flat.InitFlatMemory(knuffix::shell::Knuffix::kFlatPoolKb);
    game->sound.InitSound(0x220, 5, 1);
    game->graphics.scratchBuffer = board->dos.GetMem(knuffix::graphics::Graphics::kScratchSize);
    state.ResumeTiming();
    game->loader.LoadSoundEffects();
    game->loader.LoadGraphics();
    game->graphics.BuildShadeTable(100, 12, 12);
    benchmark::DoNotOptimize(game->graphics.shadeTable);
    state.PauseTiming();
    game.reset();
    board.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadingAndShadeTable)->Unit(benchmark::kMillisecond);

// Notes the moment the intro's first frame is in the video memory at row
// 20, then closes the window so the program ends at once.
class FirstFrameHost : public platform::Host {
 public:
  FirstFrameHost(platform::ClockKind clock, std::vector<uint8_t> firstFrame, uint16_t width)
      : clock_(clock), firstFrame_(std::move(firstFrame)), width_(width) {}
  platform::ClockKind Clock() const override { return clock_; }
  void TextOutput(std::string_view, uint8_t) override {}
  void OnRetrace() override {
    if (seen || !board_->vga.IsGraphics()) return;
    const size_t rows = firstFrame_.size() / width_;
    std::vector<uint8_t> row(width_);
    for (size_t y = 0; y < rows; ++y) {
      board_->mem.ReadBlock(0xA0000 + uint32_t(20 + y) * 320, row.data(), row.size());
      if (!std::equal(row.begin(), row.end(), firstFrame_.begin() + long(y * width_))) return;
    }
    seen = Clock::now();
    board_->RequestQuit();
  }
  std::optional<Clock::time_point> seen;

 private:
  platform::ClockKind clock_;
  std::vector<uint8_t> firstFrame_;
  uint16_t width_;
};

void BM_StartUpToFirstIntroFrame(benchmark::State& state) {
  const auto clock = state.range(0) == 0 ? platform::ClockKind::Virtual : platform::ClockKind::Real;
  const auto& dir = GameCopy();
  knuffix::movie::vd2::MovieFile movie;
  knuffix::movie::vd2::ParseMovie(ReadBytes(dir.path() / "MOVIE" / "intro.vd2"), movie);
  if (movie.frames.empty()) {
    state.SkipWithError("no intro in the game tree");
    return;
  }
  std::vector<uint8_t> first(size_t(movie.width) * movie.height, 0);
  knuffix::movie::vd2::DrawFrame(movie.frames[0], movie.width, movie.height, first);
  for (auto _ : state) {
    FirstFrameHost host(clock, first, movie.width);
    const auto start = Clock::now();
    {
      platform::DosSetup setup;
      setup.drives['C'] = dir.str();
      setup.hostCwd = dir.str();
      platform::Board board({}, clock, std::move(setup), &host);
      std::unique_ptr<knuffix::shell::Knuffix> game;
      board.dos.exitProc = [&game] { game.reset(); };
      knuffix::testing::RunAsProgram(board, [&] {
        game = std::make_unique<knuffix::shell::Knuffix>(board);
        game->Main();
      });
    }
    if (!host.seen) {
      state.SkipWithError("the first intro frame was never shown");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*host.seen - start).count());
  }
}
BENCHMARK(BM_StartUpToFirstIntroFrame)
    ->ArgName("real_clock")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
