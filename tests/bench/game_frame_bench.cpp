// One whole game frame, the heaviest kind: the background, nine rats with
// blood and the hover ring, a hammer swing, the hit counter, the time bar,
// a fade step and ShowFrame; beside a plain memcpy of one mode 13h frame
// (64,000 bytes) in the same run. The frame's pace (the wait on the timer)
// is left out: frameTicks 0, so only the work is measured.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "movie/movie_player.h"
#include "play/game.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "support/test_board.h"

namespace {

namespace platform = knuffix::platform;
using knuffix::graphics::Picture;
using knuffix::play::RatSlot;
using knuffix::play::RatState;

// Game-sized pictures: an opaque block of `opaqueW` x `opaqueH` in the
// middle, transparent (0) around it, as a rat or a hammer on its canvas.
Picture MakePicture(platform::Board& board, knuffix::flatmem::FlatMemory& flat, uint16_t w, uint16_t h,
                    uint16_t opaqueW, uint16_t opaqueH) {
  Picture p{w, h, 0};
  flat.AllocFlat(p.data, uint32_t(w) * h);
  const int x1 = (w - opaqueW) / 2, y1 = (h - opaqueH) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool opaque = x >= x1 && x < x1 + opaqueW && y >= y1 && y < y1 + opaqueH;
      board.mem.Write8(p.data + uint32_t(y * w + x), uint8_t(opaque ? 1 + (x + y) % 250 : 0));
    }
  return p;
}

struct GameBench {
  GameBench()
      : board(knuffix::testing::MakeBoard()),
        flat(*board),
        graphics(*board, flat),
        timer(*board),
        mouse(*board),
        sound(*board, flat),
        movie(*board),
        game(*board, graphics, sound, mouse, timer, movie, resources, settings) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 8 * 1024 * 1024);
    graphics.InitGraphics();
    graphics.SetGraphMode(0x13);
    for (size_t i = 0; i < 768; ++i) graphics.paletteArray[i] = uint8_t((i * 7) % 64);
    graphics.BuildShadeTable(100, 12, 12);
    for (auto& bg : resources.bgPictures) bg = MakePicture(*board, flat, 320, 200, 320, 200);
    for (auto& set : resources.ratPictures)
      for (auto& rat : set) rat = MakePicture(*board, flat, 64, 48, 40, 36);
    for (auto& h : resources.hammerPictures) h = MakePicture(*board, flat, 320, 200, 80, 60);
    for (auto& b : resources.bloodPictures) b = MakePicture(*board, flat, 64, 30, 50, 20);
    for (auto& d : resources.digitPictures) d = MakePicture(*board, flat, 12, 16, 10, 14);
    resources.cursorPicture = MakePicture(*board, flat, 48, 48, 30, 40);
    settings.frameTicks = 0;
    mouse.ResetMouse();
    game.InitGameState();
    game.gameLoop.StartGame();
    game.field.bloodLevel.fill(6);
    game.field.ratsHit = -123;
    board->mouse.HostMoveTo(150, 140);  // over hole 4, so the ring is drawn
    board->mouse.HostButton(0, true);   // the hammer swings all the time
  }

  void Frame() {
    for (auto& rat : game.field.rats) rat = RatSlot{0, 8, 3, RatState::Looking, 1};
    game.background.fadePalette.fill(0);  // every frame a full fade step
    game.gameLoop.timeLeft = 500;
    game.gameLoop.RunFrame();
  }

  std::unique_ptr<platform::Board> board;
  knuffix::flatmem::FlatMemory flat;
  knuffix::graphics::Graphics graphics;
  knuffix::input::Timer timer;
  knuffix::input::Mouse mouse;
  knuffix::sound::Sound sound;
  knuffix::movie::MoviePlayer movie;
  knuffix::shell::Resources resources;
  knuffix::shell::Settings settings;
  knuffix::play::Game game;
};

void BM_GameFrameMemcpy64000(benchmark::State& state) {
  std::vector<uint8_t> src(64000, 7), dst(64000);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GameFrameMemcpy64000);

void BM_GameFrame(benchmark::State& state) {
  GameBench bench;
  for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_GameFrame);

}  // namespace
