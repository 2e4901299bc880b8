// The mixer's cost: one 500-byte block with all four channels busy (the
// worst case of the sound interrupt), and a whole interrupt with the DMA
// and DSP set-up, beside a plain copy of 2000 bytes on the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "flatmem/flat_memory.h"
#include "sound/sound.h"
#include "support/test_board.h"

namespace {

namespace platform = knuffix::platform;
using knuffix::sound::Sample;
using knuffix::sound::Sound;

struct Mixer {
  Mixer() {
    board = knuffix::testing::MakeBoard();
    flat = std::make_unique<knuffix::flatmem::FlatMemory>(*board);
    flat->SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
    sound = std::make_unique<Sound>(*board, *flat);
    sound->InitSound(0x220, 5, 1);
    Sample s;
    s.length = 20000;
    flat->AllocFlat(s.address, s.length);
    for (uint32_t i = 0; i < s.length; ++i) flat->PokeFlat(s.address + i, uint8_t(i * 7));
    for (uint8_t c = 0; c < 4; ++c) sound->PlaySample(s, 0, uint8_t(16 + 16 * c), c, true);
  }
  std::unique_ptr<platform::Board> board;
  std::unique_ptr<knuffix::flatmem::FlatMemory> flat;
  std::unique_ptr<Sound> sound;
};

void BM_MixBlockFourChannels(benchmark::State& state) {
  Mixer m;
  for (auto _ : state) m.sound->MixBlock(m.sound->bufferB);
  state.SetItemsProcessed(state.iterations() * Sound::kBlockBytes);
}
BENCHMARK(BM_MixBlockFourChannels);

void BM_SoundInterruptFourChannels(benchmark::State& state) {
  Mixer m;
  for (auto _ : state) m.sound->SoundInterrupt();
  state.SetItemsProcessed(state.iterations() * Sound::kBlockBytes);
}
BENCHMARK(BM_SoundInterruptFourChannels);

void BM_Memcpy2000(benchmark::State& state) {
  std::vector<uint8_t> a(2000, 1), b(2000);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy2000);

}  // namespace
