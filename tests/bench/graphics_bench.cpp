// The frame copies and per-frame drawing of the Graphics module, each beside
// a plain memcpy of one mode 13h frame (64,000 bytes) on the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "support/test_board.h"

namespace {

using knuffix::graphics::Graphics;
using knuffix::graphics::Picture;
namespace platform = knuffix::platform;

// Each benchmark builds one of these before its timed loop, so board, memory pool and mode set-up
// stay out of the figures. Set-up runs in a fixed order: the pool exists before Graphics is made
// on it, and InitGraphics comes before SetGraphMode. The members are destroyed in reverse, so gfx
// goes before flat and flat before the board both were built on.
struct Screen {
  explicit Screen(uint16_t mode = 0x13) {
    board = knuffix::testing::MakeBoard();
    flat = std::make_unique<knuffix::flatmem::FlatMemory>(*board);
    flat->SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 4 * 1024 * 1024);
    gfx = std::make_unique<Graphics>(*board, *flat);
    gfx->InitGraphics();
    gfx->SetGraphMode(mode);
    // Keeps all 768 palette bytes within 0 to 63; entry 5 gives 65 % 64 = 1.
    for (int i = 0; i < 768; ++i) gfx->paletteArray[i] = uint8_t((i * 13) % 64);
  }
  // A full-screen sprite with every fifth pixel transparent.
  Picture Sprite() {
    Picture p{320, 200, 0};
    flat->AllocFlat(p.data, 64000);
    // The cast wraps at 256, so pixel 257 stores 1. The pixels lie in this Screen's board memory,
    // so the Picture is of use only while the Screen lives.
    for (uint32_t i = 0; i < 64000; ++i) board->mem.Write8(p.data + i, uint8_t(i % 5 == 0 ? 0 : i));
    return p;
  }
  std::unique_ptr<platform::Board> board;
  std::unique_ptr<knuffix::flatmem::FlatMemory> flat;
  std::unique_ptr<Graphics> gfx;
};

void BM_Memcpy64000(benchmark::State& state) {
  std::vector<uint8_t> src(64000, 7), dst(64000);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    // This and the clobber below make the copy count as observed, or the compiler could drop it.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcpy64000);

void BM_ShowFrame(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.gfx->ShowFrame();
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_ShowFrame);

void BM_ShowFrameVesa640x480(benchmark::State& state) {
  Screen s(0x101);
  for (auto _ : state) s.gfx->ShowFrame();
  // One frame here is 307,200 bytes, so compare bytes per second with the 64,000-byte runs, not
  // time per iteration.
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_ShowFrameVesa640x480);

void BM_ClearFrame(benchmark::State& state) {
  Screen s;
  uint8_t colour = 0;
  // The colour wraps from 255 to 0, so successive clears write different values.
  for (auto _ : state) s.gfx->ClearFrame(colour++);
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_ClearFrame);

void BM_DrawSprite320x200(benchmark::State& state) {
  Screen s;
  const Picture pic = s.Sprite();
  for (auto _ : state) s.gfx->DrawSprite(0, 0, pic);
  // Counts transparent pixels too.
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_DrawSprite320x200);

void BM_DrawSpriteScaled110(benchmark::State& state) {
  Screen s;
  const Picture pic = s.Sprite();
  // At 110 percent the sprite is 352 x 220; starting at -16, -10 centres the overhang of 32 and
  // 20. The rate below counts the 64,000 screen pixels, not the 70,400 scaled ones.
  for (auto _ : state) s.gfx->DrawSpriteScaled(-16, -10, 110, 110, pic);
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_DrawSpriteScaled110);

void BM_ShadeBarFullScreen(benchmark::State& state) {
  Screen s;
  // Built once outside the loop, so only the bar is timed.
  s.gfx->BuildShadeTable(100, 12, 12);
  // The corners are inclusive: 0 to 319 by 0 to 199 makes the 64,000 pixels counted below.
  for (auto _ : state) s.gfx->ShadeBar(0, 0, 319, 199);
  state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_ShadeBarFullScreen);

void BM_BuildShadeTable(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.gfx->BuildShadeTable(100, 12, 12);
    benchmark::DoNotOptimize(s.gfx->shadeTable.data());
  }
}
BENCHMARK(BM_BuildShadeTable);

}  // namespace
