// The way from PlaySample to the sound device, and whether the board's
// clock and the device's drift apart: the sound module on a board on the
// real clock, its card's blocks through the sdl host's audio queue to an
// SDL device (SDL_AUDIODRIVER, the dummy driver unless set, which takes
// the samples at the device's pace). Twice a second a loud sample starts
// on a silent mix; its latency is the time until its first byte reached
// the host, plus its place in that block, plus what waited in the queue
// before it, plus the device's buffer. The drift: the board's frames a
// second, converted to the device's rate, against the device's nominal
// rate (SDL's dummy driver takes whatever waits in the queue at once, so
// it shows no pace of its own), and what the queue mended by dropping or
// repeating frames. KNUFFIX_AUDIO_SECONDS sets the run (default 10).
#ifdef KNUFFIX_BENCH_SDL
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "flatmem/flat_memory.h"
#include "platform/pc/board.h"
#include "platform/hosts/sdl_host.h"
#include "sound/sound.h"

namespace {

namespace platform = knuffix::platform;
using platform::hosts::SdlHost;
using knuffix::sound::Sample;
using knuffix::sound::Sound;

constexpr uint64_t kMs = 1'000'000;
constexpr uint8_t kSilence = 0x80;

// The sdl host, watching the blocks it is handed for the probe's first byte.
class ProbeHost : public SdlHost {
 public:
  using SdlHost::SdlHost;

  void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) override {
    SdlHost::AudioState before = Audio();
    if (board_) {  // rates are taken from block to block, whole blocks only
      if (!firstBlockNs) {
        firstBlockNs = board_->Now();
        firstDelivered = before.deliveredFrames;
        firstCard = cardFrames;
      }
      lastBlockNs = board_->Now();
      lastDelivered = before.deliveredFrames;
      lastCard = cardFrames;
    }
    cardFrames += count;
    cardRate = rate;
    if (probeStart_ && board_) {
      const uint8_t* loud = std::find_if(samples, samples + count, [](uint8_t s) { return s != kSilence; });
      if (loud != samples + count) {
        double ms = double(board_->Now() - probeStart_) / double(kMs) +
                    1000.0 * double(loud - samples) / rate +
                    1000.0 * double(before.queuedFrames + before.deviceBufferFrames) / before.deviceRate;
        latencyMaxMs = std::max(latencyMaxMs, ms);
        latencySumMs += ms;
        ++probes;
        probeStart_ = 0;
      }
    }
    double queuedMs = 1000.0 * double(before.queuedFrames) / std::max(before.deviceRate, 1u);
    if (blocks++ > 0) {  // the first block meets only the prefill
      queueMinMs = std::min(queueMinMs, queuedMs);
      queueMaxMs = std::max(queueMaxMs, queuedMs);
    }
    SdlHost::OnSoundOutput(samples, count, rate);
  }

  void StartProbe(uint64_t now) { probeStart_ = now; }
  bool Probing() const { return probeStart_ != 0; }

  double latencyMaxMs = 0, latencySumMs = 0;
  int probes = 0;
  uint64_t blocks = 0;
  uint64_t cardFrames = 0;
  uint32_t cardRate = 0;
  uint64_t firstBlockNs = 0, lastBlockNs = 0, firstDelivered = 0, lastDelivered = 0, firstCard = 0,
           lastCard = 0;
  double queueMinMs = 1e9, queueMaxMs = 0;

 private:
  uint64_t probeStart_ = 0;
};

void BM_PlaySampleToSoundDevice(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const char* secondsText = std::getenv("KNUFFIX_AUDIO_SECONDS");
  const uint64_t runNs = uint64_t(secondsText ? std::atof(secondsText) : 10.0) * 1000 * kMs;
  platform::hosts::HostOptions options;
  options.programName = "sound_device_bench";
  ProbeHost host(options);
  platform::Board board(platform::MachineConfig{}, platform::ClockKind::Real, {}, &host);
  knuffix::flatmem::FlatMemory flat(board);
  flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
  Sound sound(board, flat);
  sound.InitSound(0x220, 5, 1);  // resets the card: the host opens its device
  if (!host.Audio().open) {
    state.SkipWithError("no sound device");
    return;
  }
  sound.SetMasterVolume(63);
  Sample probe;
  probe.length = 2000;
  flat.AllocFlat(probe.address, probe.length);
  for (uint32_t i = 0; i < probe.length; ++i) flat.PokeFlat(probe.address + i, 0xF0);

  for (auto _ : state) {
    const uint64_t start = board.Now();
    uint64_t nextProbe = start + 500 * kMs;
    SdlHost::AudioState first = host.Audio();
    host.firstBlockNs = 0;
    while (board.Now() - start < runNs) {
      board.Idle();
      if (board.Now() >= nextProbe) {
        nextProbe += 500 * kMs;
        if (!host.Probing()) {
          sound.StopAllSounds();
          host.StartProbe(board.Now());
          sound.PlaySample(probe, 0, 63, 0, false);
        }
      }
    }
    SdlHost::AudioState last = host.Audio();
    const double seconds = double(host.lastBlockNs - host.firstBlockNs) / 1e9;
    const double delivered = double(host.lastDelivered - host.firstDelivered);
    if (seconds <= 0 || delivered <= 0) {
      state.SkipWithError("no sound reached the host");
      break;
    }
    state.counters["latency_max_ms"] = host.latencyMaxMs;
    state.counters["latency_mean_ms"] = host.probes ? host.latencySumMs / host.probes : 0;
    state.counters["probes"] = host.probes;
    state.counters["queue_min_ms"] = host.queueMinMs;
    state.counters["queue_max_ms"] = host.queueMaxMs;
    state.counters["queue_end_ms"] = 1000.0 * double(last.queuedFrames) / last.deviceRate;
    // The card's frames a second beside its rate; the board's frames a
    // second after conversion, and how far they lie from the device's
    // rate; what the queue mended (both in parts per million).
    state.counters["card_frames_per_s"] = double(host.lastCard - host.firstCard) / seconds;
    state.counters["card_rate"] = host.cardRate;
    state.counters["board_frames_per_s"] = delivered / seconds;
    state.counters["board_vs_device_ppm"] = 1e6 * (delivered / seconds - last.deviceRate) / last.deviceRate;
    state.counters["mended_ppm"] = 1e6 *
                                   (double(last.repeatedFrames - first.repeatedFrames) -
                                    double(last.droppedFrames - first.droppedFrames)) /
                                   delivered;
    state.counters["blocks_refused"] = double(last.blocksRefused - first.blocksRefused);
  }
  sound.SoundExitHook();
}
BENCHMARK(BM_PlaySampleToSoundDevice)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
#endif  // KNUFFIX_BENCH_SDL
