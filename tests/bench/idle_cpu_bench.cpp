// Processor time of a program that waits on the real clock: for timer
// ticks at 1821 Hz with Idle() in its loop (the bare board, the baseline),
// as the game waits for its frames (input::Timer's WaitTicks), and for
// retraces by polling port 3DAh. Each should cost under 1 % of one core.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "input/timer.h"
#include "platform/pc/board.h"

namespace knuffix::platform {
namespace {

constexpr auto kWait = std::chrono::seconds(2);
constexpr uint16_t kFastDivisor = 655;  // 1821 Hz, the game's timer rate

rusage Usage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u;
}

double CpuSeconds(const rusage& u) {
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// Runs `wait` for kWait and reports the share of one core it used and how
// often the process went to sleep (each sleep ends in a wake-up, which
// costs far more than the board's work).
template <typename Wait>
void MeasureWait(benchmark::State& state, Wait wait) {
  for (auto _ : state) {
    rusage before = Usage();
    auto wall0 = std::chrono::steady_clock::now();
    uint64_t events = wait();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    rusage after = Usage();
    state.counters["cpu_percent"] = 100.0 * (CpuSeconds(after) - CpuSeconds(before)) / wall;
    state.counters["events_per_s"] = double(events) / wall;
    state.counters["sleeps_per_s"] = double(after.ru_nvcsw - before.ru_nvcsw) / wall;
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

// The game's own timer as the game loop drives it: reset, then wait for
// the 70 ticks of a frame (the work of a frame is left out).
void BM_WaitTicksLikeTheGame(benchmark::State& state) {
  constexpr uint16_t kFrameTicks = 70;
  Board board(MachineConfig{}, ClockKind::Real);
  input::Timer timer(board);
  timer.InitTimer();
  timer.StartTimer();
  MeasureWait(state, [&] {
    uint64_t ticks0 = board.pit.TicksRaised();
    uint64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + kWait) {
      timer.ResetTicks();
      timer.WaitTicks(kFrameTicks);
      ++frames;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ticks_per_s"] = double(board.pit.TicksRaised() - ticks0) / wall;
    return frames;  // as events_per_s: 1821.65 / 70 = 26.0 frames a second
  });
  timer.StopTimer();
}
BENCHMARK(BM_WaitTicksLikeTheGame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
