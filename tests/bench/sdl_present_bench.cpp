// ShowFrame's way through the sdl host: at a retrace the host turns the
// 320 x 200 picture through the palette into colours, scales it to the
// window and presents it. Measured with a whole frame changed (the menu's
// rotating background) and with the same pixels written again (a retrace
// after which the host compares and finds nothing new), for the software
// renderer and SDL's GPU renderer. SDL's dummy video driver unless SDL_VIDEODRIVER says otherwise (x11 under Xvfb for
// the GPU renderer, which the dummy driver lacks).
#ifdef KNUFFIX_BENCH_SDL
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/pc/board.h"
#include "platform/hosts/screen_scale.h"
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
  options.renderer = accelerated ? platform::hosts::Renderer::Accelerated : platform::hosts::Renderer::Software;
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

// The host's scaling of a whole changed frame into a 960 x 720 window's
// pixels (2.76 MB), back to back and once every 33 ms as the menu does it.
// Work that comes once a frame, after a sleep, finds the processor's caches
// and clock cold and costs more than the same work in a tight loop; the
// second figure is the one a running menu pays.
void BM_ScaleWholeFrame(benchmark::State& state) {
  const bool paced = state.range(0) != 0;
  constexpr int kW = 320, kH = 200, kOutW = 960, kOutH = 720;
  std::vector<uint32_t> source(size_t(kW) * kH);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint32_t(i * 2654435761u);
  std::vector<uint32_t> window(size_t(kOutW) * kOutH + 4);
  // The window's rows start 16-byte aligned, as SDL's surfaces do.
  auto* pixels = reinterpret_cast<uint8_t*>(
      (reinterpret_cast<uintptr_t>(window.data()) + 15) & ~uintptr_t(15));
  platform::hosts::ScreenScaler scaler;
  for (auto _ : state) {
    if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(33));
    const auto start = std::chrono::steady_clock::now();
    scaler.Scale(source.data(), kW, kH, pixels, kOutW * 4, kOutW, kOutH);
    benchmark::ClobberMemory();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kOutW * kOutH * 4);
}
// Argument: paced like the menu's frames (0/1); paced, five seconds of frames.
BENCHMARK(BM_ScaleWholeFrame)
    ->ArgNames({"paced"})
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleWholeFrame)
    ->ArgNames({"paced"})
    ->Arg(1)
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
#endif  // KNUFFIX_BENCH_SDL
