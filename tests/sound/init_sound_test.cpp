#include <algorithm>
#include <vector>

#include "sound_fixture.h"

namespace knuffix::sound {
namespace {

class InitSoundTest : public SoundFixture {
 protected:
  // DSP bytes written to the card's command port from now on.
  void TraceDsp(uint16_t port = 0x22C) {
    board->ports.trace = [this, port](uint16_t p, uint8_t v, bool write) {
      if (write && p == port) dspBytes.push_back(v);
    };
  }
  std::vector<uint8_t> dspBytes;
};

TEST_F(InitSoundTest, TakesOverTheCardAndStartsTheFirstBlock) {
  platform::FarPtr before = board->ints.GetVector(0x0D);
  TraceDsp();
  ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
  EXPECT_TRUE(sound->soundReady);
  EXPECT_TRUE(sound->mixerFound);
  EXPECT_TRUE(sound->highSpeed);
  EXPECT_EQ(sound->masterVolume, 64);
  EXPECT_EQ(sound->savedIrqVector, before);
  EXPECT_EQ(board->ints.GetVector(0x0D), sound->InterruptEntry());
  EXPECT_EQ(board->pic.MasterMask() & 0x20, 0);
  // Time constant 0xA6, speaker on, block size 499, high-speed output.
  EXPECT_EQ(dspBytes, (std::vector<uint8_t>{0x40, 0xA6, 0xD1, 0x48, 0xF3, 0x01, 0x91}));
  RunFor(1'000'000);
  EXPECT_EQ(host->sound, std::vector<uint8_t>(500, 128));
  EXPECT_EQ(host->soundRate, 11111u);
  // The buffers lie in conventional memory, each inside one 64 KB page.
  for (platform::FarPtr b : {sound->bufferA, sound->bufferB}) {
    uint32_t first = b.Linear(), last = first + Sound::kBlockBytes - 1;
    EXPECT_LT(last, platform::Memory::kConventionalTop);
    EXPECT_EQ(first >> 16, last >> 16);
  }
}

TEST_F(InitSoundTest, WithoutAMixerTheStandardOutputCommandIsUsed) {
  platform::MachineConfig m;
  m.mixer = false;
  Build(m);
  TraceDsp();
  ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
  EXPECT_FALSE(sound->highSpeed);
  EXPECT_EQ(dspBytes, (std::vector<uint8_t>{0x40, 0xA6, 0xD1, 0x14, 0xF3, 0x01}));
}

TEST_F(InitSoundTest, ACardThatDoesNotAnswerOrCannotBeDrivenIsRefused) {
  struct Case {
    uint16_t port;
    uint8_t irq, dma;
  } cases[] = {{0x240, 5, 1}, {0x220, 16, 1}, {0x220, 5, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port + c.irq + c.dma);
    uint8_t mask = board->pic.MasterMask();
    platform::FarPtr vector = board->ints.GetVector(0x0D);
    EXPECT_FALSE(sound->InitSound(c.port, c.irq, c.dma));
    EXPECT_FALSE(sound->soundReady);
    EXPECT_EQ(sound->soundPort, c.port);
    EXPECT_EQ(board->pic.MasterMask(), mask);
    EXPECT_EQ(board->ints.GetVector(0x0D), vector);
    EXPECT_FALSE(board->soundBlaster->Playing());
  }
}

TEST_F(InitSoundTest, InterruptsAlternateTheBuffersAtTheSetRate) {
  ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
  sound->SetTimeConstant(211);
  std::vector<uint32_t> starts;
  uint32_t address = 0;
  board->ports.trace = [&](uint16_t p, uint8_t v, bool write) {
    if (write && p == 0x02) address = (address >> 8) | uint32_t(v << 8);  // low, then high byte
    if (write && p == 0x83) starts.push_back(address | uint32_t(v << 16));
  };
  RunFor(1'000'000'000);
  // About 44 blocks a second at 22,222 samples a second.
  EXPECT_GE(starts.size(), 43u);
  EXPECT_LE(starts.size(), 45u);
  EXPECT_EQ(host->soundRate, 22222u);
  uint32_t a = sound->bufferA.Linear(), b = sound->bufferB.Linear();
  // The first interrupt sends bufferA once more, then B and A take turns.
  EXPECT_EQ(starts[0], a);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i], i % 2 ? b : a) << i;
  EXPECT_EQ(board->pic.InService(0), 0);  // every interrupt was ended
}

TEST_F(InitSoundTest, APlayedSampleReachesTheSpeakerAsMixed) {
  ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
  sound->SetTimeConstant(211);
  std::string bytes = Fixture("long22050.voc").substr(45);
  Sample s = MakeSample(bytes);
  sound->SetMasterVolume(48);
  RunFor(100'000'000);
  sound->PlaySample(s, 0, 32, 4, false);
  RunFor(1'000'000'000);
  std::vector<uint8_t> expected;
  for (size_t i = 0; i + 100 < bytes.size(); ++i) {
    uint8_t scaled = uint8_t((uint8_t(bytes[i]) * 32) >> 6);
    expected.push_back(uint8_t((((scaled + 384) >> 2) * 48) >> 6));
  }
  auto& out = host->sound;
  auto at = std::search(out.begin(), out.end(), expected.begin(), expected.end());
  ASSERT_NE(at, out.end());
  // Silence (at this master volume) on both sides of it.
  uint8_t quiet = uint8_t((128 * 48) >> 6);
  EXPECT_EQ(*(at - 1), quiet);
  EXPECT_EQ(*(at + long(expected.size())), quiet);
}

// Where the board is held up once, at the tenth block, for a whole block
// or far longer: on the real clock a host that opens an audio device, or
// any slow moment of the process, does that.
enum class Stall {
  InTheFetch,          // the host takes its time with the block's bytes
  AfterTheFetch,       // the next event (inside the sound interrupt) takes it
  InTheMainProgram,    // no service point for that long
};

class StallingHost : public testing::RecordingHost {
 public:
  StallingHost(Stall where, uint64_t ns) : where_(where), ns_(ns) {}
  void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) override {
    RecordingHost::OnSoundOutput(samples, count, rate);
    if (++blocks != 10) return;
    if (where_ == Stall::InTheFetch) board_->sched.Advance(ns_);
    if (where_ == Stall::AfterTheFetch)
      board_->sched.At(board_->Now(), [this] { board_->sched.Advance(ns_); });
  }
  int blocks = 0;

 private:
  Stall where_;
  uint64_t ns_;
};

TEST_F(InitSoundTest, PlaybackSurvivesTheBoardBeingHeldUpAnywhereForAnyLength) {
  for (Stall where : {Stall::InTheFetch, Stall::AfterTheFetch, Stall::InTheMainProgram}) {
    for (uint64_t ms : {23, 90, 1000}) {
      SCOPED_TRACE(::testing::Message() << "stall " << int(where) << ", " << ms << " ms");
      StallingHost slow(where, ms * platform::Scheduler::kMs);
      auto board2 = testing::MakeBoard({}, dir.str(), {}, &slow);
      flatmem::FlatMemory flat2(*board2);
      flat2.InitXms();
      flat2.InitFlatMemory(5500);
      Sound sound2(*board2, flat2);
      ASSERT_TRUE(sound2.InitSound(0x220, 5, 1));
      sound2.SetTimeConstant(211);
      // A program busy between service points: interrupts come a little
      // late, and the fetch of a block falls inside the sound interrupt.
      while (slow.blocks < 10) board2->Service(700'000);
      if (where == Stall::InTheMainProgram) board2->sched.Advance(ms * platform::Scheduler::kMs);
      uint64_t end = board2->Now() + 1'000'000'000;
      while (board2->Now() < end) board2->Service(700'000);
      EXPECT_GE(slow.blocks, 10 + 40);  // 44 a second, less the stall
      EXPECT_EQ(board2->pic.InService(0), 0);
    }
  }
}

TEST_F(InitSoundTest, AWrongIrqPlaysTheFirstBlockAndNothingMore) {
  ASSERT_TRUE(sound->InitSound(0x220, 7, 1));  // the card sits on 5
  RunFor(1'000'000'000);
  EXPECT_EQ(board->soundBlaster->BlocksStarted(), 1u);
  EXPECT_EQ(host->sound.size(), 500u);
}

TEST_F(InitSoundTest, ALineOfTheSlaveControllerIsServedThroughIt) {
  platform::MachineConfig m;
  m.soundCard = platform::SoundCardConfig{0x220, 10, 1};
  Build(m);
  ASSERT_TRUE(sound->InitSound(0x220, 10, 1));
  EXPECT_EQ(board->ints.GetVector(0x72), sound->InterruptEntry());
  EXPECT_EQ(board->pic.SlaveMask() & 0x04, 0);
  EXPECT_EQ(board->pic.MasterMask() & 0x04, 0);
  RunFor(500'000'000);  // 45 ms blocks at the start-up time constant
  EXPECT_GE(board->soundBlaster->BlocksStarted(), 11u);
  EXPECT_EQ(board->pic.InService(0) | board->pic.InService(1), 0);
}

TEST_F(InitSoundTest, TheExitHookPutsTheVectorBackAndPassesOn) {
  platform::FarPtr original = board->ints.GetVector(0x0D);
  std::vector<std::string> ran;
  board->dos.exitProc = [&] { ran.push_back("earlier"); };
  sound->InitSoundModule();
  int code = testing::RunAsProgram(*board, [&] {
    ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
    RunFor(100'000'000);
    board->Halt(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(board->ints.GetVector(0x0D), original);
  EXPECT_EQ(ran, std::vector<std::string>{"earlier"});
}

TEST_F(InitSoundTest, AStopWithTheModuleOnTheStackStillPutsTheVectorBack) {
  platform::FarPtr original = board->ints.GetVector(0x0D);
  testing::RunAsProgram(*board, [&] {
    Sound local(*board, *flat);
    local.InitSoundModule();
    ASSERT_TRUE(local.InitSound(0x220, 5, 1));
    board->Halt(0);
  });
  EXPECT_EQ(board->ints.GetVector(0x0D), original);
  EXPECT_FALSE(board->dos.exitProc);
}

TEST_F(InitSoundTest, TheExitHookLeavesTheVectorAloneWithoutACard) {
  platform::FarPtr mine = board->ints.Register("other", [](platform::Regs&) {});
  board->ints.SetVector(0x0D, mine);
  sound->InitSoundModule();
  testing::RunAsProgram(*board, [&] { EXPECT_FALSE(sound->InitSound(0x300, 5, 1)); });
  EXPECT_EQ(board->ints.GetVector(0x0D), mine);
  EXPECT_FALSE(board->dos.exitProc);
}

TEST_F(InitSoundTest, WithoutInitSoundCallsOnlyChangeState) {
  Sample s = MakeSample(std::string(300, char(200)));
  sound->PlaySample(s, 0, 64, 4, false);
  sound->SetMasterVolume(30);
  sound->StopAllSounds();
  RunFor(100'000'000);
  EXPECT_TRUE(host->sound.empty());
  EXPECT_EQ(sound->masterVolume, 30);
  EXPECT_TRUE(sound->channels[0].free);
}

}  // namespace
}  // namespace knuffix::sound
