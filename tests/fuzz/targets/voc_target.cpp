// A Creative Voice File through LoadSample, then played through the mixer.
#include "flatmem/flat_memory.h"
#include "harness.h"
#include "support/recording_host.h"
#include "sound/sound.h"

using namespace knuffix;

namespace {

// The card's output is not looked at; keeping it would grow without end
// over a long run.
struct DiscardingHost : testing::RecordingHost {
  void OnSoundOutput(const uint8_t*, size_t, uint32_t) override {}
};

struct Context {
  DiscardingHost host;
  std::unique_ptr<platform::Board> board = testing::MakeBoard({}, fuzz::RunFolder().str(), {}, &host);
  flatmem::FlatMemory flat{*board};
  sound::Sound sound{*board, flat};
  Context() {
    flat.InitXms();
    flat.InitFlatMemory(2048);
    sound.InitSoundModule();
    FUZZ_CHECK(sound.InitSound(0x220, 5, 1));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context c;
  fuzz::WriteInput("F.VOC", data, size);
  const uint32_t freeBefore = c.flat.freeBytes;
  const uint32_t convBefore = c.board->dos.LargestFreeBlock();
  sound::Sample sample;
  c.sound.soundError = 0;
  c.sound.LoadSample("F", sample);
  FUZZ_CHECK(c.board->dos.LargestFreeBlock() == convBefore);
  if (c.sound.soundError != 0) {
    FUZZ_CHECK(c.flat.freeBytes == freeBefore);
    return 0;
  }
  FUZZ_CHECK(uint64_t(sample.length) <= size);
  c.sound.PlaySample(sample, 1, 63, 0, false);
  for (int i = 0; i < 3; ++i) c.board->Idle();
  c.sound.StopAllSounds();
  c.flat.FreeFlat(sample.address);
  return 0;
}
