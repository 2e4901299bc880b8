// Processor time of a program that waits on the real clock: for timer
// ticks at 1821 Hz with Idle() in its loop, and for retraces by polling
// port 3DAh. Both should cost a few per cent of one core at most.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "platform/board/board.h"

namespace knuffix::platform {
namespace {

constexpr auto kWait = std::chrono::seconds(2);
constexpr uint16_t kFastDivisor = 655;  // 1821 Hz, the game's timer rate

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// Runs `wait` for kWait and reports the share of one core it used.
template <typename Wait>
void MeasureWait(benchmark::State& state, Wait wait) {
  for (auto _ : state) {
    double cpu0 = CpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    uint64_t events = wait();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = CpuSeconds() - cpu0;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["events_per_s"] = double(events) / wall;
  }
}

void BM_IdleWaitingForTimerTicks(benchmark::State& state) {
  Board board(MachineConfig{}, ClockKind::Real);
  uint64_t ticks = 0;
  FarPtr handler = board.ints.Register("tick counter", [&](Regs&) {
    ++ticks;
    board.Out8(0x20, 0x20);
  });
  board.ints.SetVector(8, handler);
  board.Out8(0x43, 0x36);
  board.Out8(0x40, uint8_t(kFastDivisor & 0xFF));
  board.Out8(0x40, uint8_t(kFastDivisor >> 8));
  MeasureWait(state, [&] {
    ticks = 0;
    auto end = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < end) board.Idle();
    return ticks;
  });
}
BENCHMARK(BM_IdleWaitingForTimerTicks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PollingForRetraces(benchmark::State& state) {
  Board board(MachineConfig{}, ClockKind::Real);
  MeasureWait(state, [&] {
    uint64_t frames = 0;
    auto end = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < end) {
      while (board.In8(0x3DA) & 0x08) {}     // the end of the current retrace
      while (!(board.In8(0x3DA) & 0x08)) {}  // the start of the next
      ++frames;
    }
    return frames;
  });
}
BENCHMARK(BM_PollingForRetraces)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace knuffix::platform

BENCHMARK_MAIN();
