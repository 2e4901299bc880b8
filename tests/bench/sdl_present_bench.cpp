// ShowFrame's way through the sdl host: at a retrace the host turns the
// 320 x 200 picture through the palette into colours, scales it to the
// window and presents it. Measured with a whole frame changed (the menu's
// rotating background) and with the same pixels written again (a retrace
// after which the host compares and finds nothing new), for the software
// renderer and SDL's GPU renderer. SDL's dummy video driver unless SDL_VIDEODRIVER says otherwise (x11 under Xvfb for
// the GPU renderer, which the dummy driver lacks).
#ifdef KNUFFIX_BENCH_SDL
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/board/board.h"
#include "platform/hosts/sdl_host.h"
#include "support/test_board.h"

namespace {

namespace platform = knuffix::platform;

void BM_SdlHostPresent(benchmark::State& state) {
  const bool accelerated = state.range(0) != 0, changed = state.range(1) != 0;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::hosts::HostOptions options;
  options.programName = "sdl_present_bench";
  options.acceleratedRenderer = accelerated;
  platform::hosts::SdlHost host(options);
  platform::MachineConfig machine;
  machine.soundCard.reset();
  auto board = knuffix::testing::MakeBoard(machine, {}, {}, &host);
  board->vga.SetBiosMode(0x13);
  uint32_t contiguous = 0;
  uint8_t* screen = board->vga.WindowBytes(0, contiguous);
  if (!screen || contiguous < 64000) {
    state.SkipWithError("no mode 13h screen");
    return;
  }
  for (int i = 0; i < 256; ++i) {  // a palette of every index
    board->Out8(0x3C8, uint8_t(i));
    for (int c = 0; c < 3; ++c) board->Out8(0x3C9, uint8_t((i * (c + 3)) % 64));
  }
  uint8_t shade = 0;
  for (auto _ : state) {
    // Taken through the window every frame, as a program's writes reach
    // it: the screen's version moves, so the host looks at the pixels.
    screen = board->vga.WindowBytes(0, contiguous);
    if (changed) std::memset(screen, ++shade, 64000);
    host.OnRetrace();
  }
  host.Finish();
}
// Arguments: accelerated renderer (0/1), a changed frame (0/1).
BENCHMARK(BM_SdlHostPresent)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"accelerated", "changed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
#endif  // KNUFFIX_BENCH_SDL
