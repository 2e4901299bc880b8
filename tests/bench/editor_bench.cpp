// One frame of the picture editor (1,375 view boxes with grid dots, 256
// swatches, ten buttons, texts, the pointer, ShowBuffer and ClearBuffer;
// the retrace wait left out), beside BM_Memcpy64000 of the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

#include "editor/pxf_edit.h"
#include "support/test_board.h"

namespace {

using knuffix::editor::PxfEdit;

struct Editor {
  explicit Editor(knuffix::platform::ClockKind clock = knuffix::platform::ClockKind::Virtual)
      : board(std::make_unique<knuffix::platform::Board>(knuffix::platform::MachineConfig{}, clock)), ed(*board) {
    ed.gfx.InitEditorGraphics();
    ed.InitEditor();
    ed.gfx.DisposePicture(ed.picture);
    ed.gfx.NewPicture(320, 200, ed.picture);
    ed.pictureWidth = 320, ed.pictureHeight = 200;
    uint8_t n = 0;
    for (uint8_t& p : ed.gfx.Pixels(ed.picture)) p = n++;
    ed.mouseX = 100, ed.mouseY = 60;  // over the view: coordinates are drawn
  }
  void Frame() {
    ed.DrawEditorScreen();
    ed.ShowCoordinates();
    ed.DrawCursor(ed.mouseX, ed.mouseY, 7);
    ed.gfx.ShowBuffer();
    ed.gfx.ClearBuffer(0);
  }
  std::unique_ptr<knuffix::platform::Board> board;
  PxfEdit ed;
};

void BM_EditorFrame(benchmark::State& state) {
  Editor e;
  for (auto _ : state) e.Frame();
}
BENCHMARK(BM_EditorFrame);

// A frame with the left button held over the view: every cell and swatch
// is hit-tested and one pixel painted.
void BM_EditorFramePainting(benchmark::State& state) {
  Editor e;
  for (auto _ : state) {
    e.Frame();
    e.ed.HandleLeftButton(e.ed.mouseX, e.ed.mouseY);
  }
}
BENCHMARK(BM_EditorFramePainting);

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// The idle editor on the real clock for 2 s: whole passes of its frame
// loop, each paced by the retrace; with `render`, also the conversion of
// every shown frame through the DAC that each host makes at the retrace.
void IdleEditor(benchmark::State& state, bool render) {
  Editor e(knuffix::platform::ClockKind::Real);
  std::vector<uint8_t> rgb;
  if (render)
    e.board->vga.onRetrace = [&] {
      e.board->vga.RenderRgb(rgb);
      benchmark::DoNotOptimize(rgb.data());
    };
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    uint64_t frames = 0;
    while (std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(2)) {
      e.ed.FramePass();
      ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
    state.counters["frames_per_s"] = double(frames) / wall;
  }
  e.board->vga.onRetrace = nullptr;
}

void BM_IdleEditor(benchmark::State& state) { IdleEditor(state, false); }
BENCHMARK(BM_IdleEditor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleEditorWithFrameRendering(benchmark::State& state) { IdleEditor(state, true); }
BENCHMARK(BM_IdleEditorWithFrameRendering)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame through the DAC into a buffer that is reused, as the hosts do.
void BM_RenderRgb(benchmark::State& state) {
  Editor e;
  e.Frame();
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    e.board->vga.RenderRgb(rgb);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_RenderRgb);

}  // namespace
