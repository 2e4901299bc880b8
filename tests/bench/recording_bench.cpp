// What KNUFFIX_RECORD costs while playing: the recorder's work for each
// input the drivers receive (a line formatted, buffered, and written to
// the file once a second of the board's time), measured per event over a
// stream of mouse moves, clicks and keys 1 ms apart on the board's clock,
// into a real file. `percent_at_1000_per_s` is that cost for a thousand
// inputs a second: more than a 1000 Hz mouse gives a window pumped 125
// times a second.
#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>

#include "platform/board/scheduler.h"
#include "platform/hosts/recorder.h"

namespace {

using knuffix::platform::ClockKind;
using knuffix::platform::Scheduler;
using knuffix::platform::hosts::Recorder;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_RecordingInput(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "knuffix-recording-bench.txt").string();
  std::string error;
  std::unique_ptr<Recorder> recorder = Recorder::Create(path, {"# bench"}, error);
  if (!recorder) {
    state.SkipWithError(error.c_str());
    return;
  }
  Scheduler clock(ClockKind::Virtual);
  recorder->UseClock(clock);
  int64_t events = 0;
  const double cpuBefore = CpuSeconds();
  for (auto _ : state) {
    clock.Advance(Scheduler::kMs + 1234);
    const int i = int(events++);
    switch (i % 16) {
      case 7: recorder->OnMouseButton(0, true); break;
      case 8: recorder->OnMouseButton(0, false); break;
      case 15: recorder->OnKey(0x39, ' '); break;
      default: recorder->OnMouseMove(i % 320, (i / 3) % 200); break;
    }
  }
  recorder->Finish();
  const double nsPerEvent = (CpuSeconds() - cpuBefore) * 1e9 / double(events);
  std::filesystem::remove(path);
  state.SetItemsProcessed(events);
  state.counters["ns_per_event"] = nsPerEvent;
  state.counters["percent_at_1000_per_s"] = nsPerEvent * 1000 / 1e9 * 100;
}
BENCHMARK(BM_RecordingInput)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
