// The option menu's work per frame: DrawRotatedBackground alone, and a
// whole menu frame (fade step, background, the six words scaled, the
// cross-hair, ShowFrame; once with the slider open), beside a plain memcpy
// of one mode 13h frame (64,000 bytes) in the same run. The frame's pace
// (the wait on the timer) is not part of the work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "play/background.h"
#include "play/option_menu.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "support/test_board.h"

namespace {

namespace platform = knuffix::platform;
using knuffix::graphics::Picture;

struct MenuBench {
  MenuBench()
      : board(knuffix::testing::MakeBoard()),
        flat(*board),
        graphics(*board, flat),
        timer(*board),
        mouse(*board),
        sound(*board, flat),
        background(*board, graphics),
        menu(*board, graphics, mouse, timer, sound, background, resources, settings, textColour, startGameFlag) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 8 * 1024 * 1024);
    graphics.InitGraphics();
    graphics.SetGraphMode(0x13);
    for (size_t i = 0; i < 768; ++i) graphics.paletteArray[i] = uint8_t((i * 7) % 64);
    for (auto& tile : resources.optionPictures) tile = MakePicture(256, 256, 0);
    // Words of the title font's size, every third pixel transparent.
    for (auto& word : menu.menuItemPictures) word = MakePicture(180, 24, 3);
    mouse.ResetMouse();
    background.BuildSineTables();
    menu.LayOutItems();
    menu.ResetMenuState();
    board->mouse.HostMoveTo(160, (menu.items[2].top + menu.items[2].bottom) / 2);
  }

  Picture MakePicture(uint16_t w, uint16_t h, int transparentEvery) {
    Picture p{w, h, 0};
    flat.AllocFlat(p.data, uint32_t(w) * h);
    for (uint32_t i = 0; i < uint32_t(w) * h; ++i)
      board->mem.Write8(p.data + i, uint8_t(transparentEvery > 0 && i % uint32_t(transparentEvery) == 0 ? 0 : 1 + i % 250));
    return p;
  }

  void Frame() {
    background.fadePalette.fill(0);  // every frame a full fade step
    menu.RunMenuFrame();
  }

  std::unique_ptr<platform::Board> board;
  knuffix::flatmem::FlatMemory flat;
  knuffix::graphics::Graphics graphics;
  knuffix::input::Timer timer;
  knuffix::input::Mouse mouse;
  knuffix::sound::Sound sound;
  knuffix::play::Background background;
  knuffix::shell::Resources resources;
  knuffix::shell::Settings settings;
  uint8_t textColour = 15;
  bool startGameFlag = false;
  knuffix::play::OptionMenu menu;
};

void BM_MenuMemcpy64000(benchmark::State& state) {
  std::vector<uint8_t> src(64000, 7), dst(64000);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MenuMemcpy64000);

void BM_DrawRotatedBackground(benchmark::State& state) {
  MenuBench bench;
  int32_t angle = 0;
  for (auto _ : state) {
    bench.background.DrawRotatedBackground(angle, 512, bench.resources.optionPictures[0], -160, -100, 2, -2);
    angle = angle >= 360 ? 0 : angle + 2;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawRotatedBackground);

void BM_MenuFrame(benchmark::State& state) {
  MenuBench bench;
  for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_MenuFrame);

void BM_MenuFrameWithSlider(benchmark::State& state) {
  MenuBench bench;
  bench.menu.selected = knuffix::play::OptionMenu::kVolume;
  bench.menu.sliderOpen = true;
  bench.menu.sliderMax = 63;
  for (auto _ : state) {
    bench.menu.sliderOpen = true;
    bench.Frame();
  }
}
BENCHMARK(BM_MenuFrameWithSlider);

}  // namespace
