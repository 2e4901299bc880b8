/*
 * Drives the Sound Blaster through its I/O ports as a DOS program would, on virtual time, and
 * checks what reaches the host as sound and when the card interrupts. The fixture builds a board
 * with a recording host and an IRQ 5 handler that counts. Playback tests reset the card, program
 * the DMA controller, then send the play command, since the card takes its bytes from the channel
 * set up before. The last test checks the BLASTER environment variable instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::platform {
namespace {

constexpr uint16_t kBase = 0x220;

class SoundBlasterTest : public ::testing::Test {
 protected:
  // Replaces the board, but the host's recorded sound and the interrupt count carry over from an
  // earlier build.
  void Build(MachineConfig m = {}) {
    board = testing::MakeBoard(m, {}, {}, &host);
    board->ints.SetVector(0x0D, board->ints.Register("irq5", [this](Regs&) {
      ++interrupts;
      // Reading this port drops the card's request; the write to 0x20 then ends the interrupt at
      // the controller.
      board->In8(kBase + 0xE);
      board->Out8(0x20, 0x20);
    }));
    board->Out8(0x21, uint8_t(board->In8(0x21) & ~0x20));
  }

  bool Reset(uint16_t base = kBase) {
    board->Out8(base + 6, 1);
    board->Out8(base + 6, 0);
    // Bit 7 alone proves nothing, as a port that reads 0xFF has it set too; only the 0xAA
    // identifies the card.
    bool ready = (board->In8(base + 0xE) & 0x80) != 0;
    return ready && board->In8(base + 0xA) == 0xAA;
  }

  void Dsp(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      // A failed ASSERT leaves this helper only, and the calling test runs on.
      ASSERT_EQ(board->In8(kBase + 0xC) & 0x80, 0);
      board->Out8(kBase + 0xC, b);
    }
  }

  // A block of `n` bytes at 0x12340 on DMA channel `channel`.
  void ProgramDma(uint8_t channel, uint16_t n) {
    // The page registers are not in channel order. 0x12340 is split into page 0x01 and offset
    // 0x2340, low byte first, which the flip-flop reset at 0x0C ensures.
    static const uint16_t kPage[4] = {0x87, 0x83, 0x81, 0x82};
    for (uint16_t i = 0; i < n; ++i) board->mem.Write8(0x12340u + i, uint8_t(i));
    board->Out8(0x0A, uint8_t(4 + channel));
    board->Out8(0x0C, 0);
    board->Out8(0x0B, uint8_t(0x48 + channel));
    board->Out8(uint16_t(channel * 2), 0x40);
    board->Out8(uint16_t(channel * 2), 0x23);
    // The controller counts to one less than the length: 500 bytes are written as 499, 0xF3 then
    // 0x01.
    board->Out8(uint16_t(channel * 2 + 1), uint8_t(n - 1));
    board->Out8(uint16_t(channel * 2 + 1), uint8_t((n - 1) >> 8));
    board->Out8(kPage[channel], 0x01);
    board->Out8(0x0A, channel);
  }

  void RunFor(uint64_t ns) {
    uint64_t end = board->Now() + ns;
    // The empty event makes Idle() stop at the end time instead of running on to a later event.
    auto wake = board->sched.At(end, [] {});
    while (board->Now() < end) board->Idle();
    board->sched.Cancel(wake);
  }

  // Declared before the board, so it is destroyed after the board that points to it.
  testing::RecordingHost host;
  std::unique_ptr<Board> board;
  int interrupts = 0;
};

TEST_F(SoundBlasterTest, ResetAnswersOnlyAtTheCardsPort) {
  Build();
  EXPECT_TRUE(Reset());
  EXPECT_EQ(board->In8(kBase + 0xE) & 0x80, 0);  // the answer has been read
  EXPECT_FALSE(Reset(0x240));
  MachineConfig m;
  m.soundCard = SoundCardConfig{0x240, 7, 1};
  Build(m);
  EXPECT_FALSE(Reset(kBase));
  EXPECT_TRUE(Reset(0x240));
}

TEST_F(SoundBlasterTest, SingleCycleBlockPlaysItsBytesAndInterruptsAtItsEnd) {
  Build();
  ASSERT_TRUE(Reset());
  // Time constant 211 gives 1000000 / (256 - 211) = 22222 Hz, or 45 µs a byte; 0xD1 turns the
  // speaker on.
  Dsp({0x40, 211, 0xD1, 0x3D});  // 0x3D is not a command the card knows
  ProgramDma(1, 500);
  Dsp({0x14, 0xF3, 0x01});
  uint64_t start = board->Now();
  RunFor(1'000);
  EXPECT_TRUE(host.sound.empty());  // the first byte is fetched one sample later
  RunFor(100'000);
  // Only two samples are due after 101 µs, yet the host already holds the whole block; the
  // interrupt still waits for the playing time.
  ASSERT_EQ(host.sound.size(), 500u);
  EXPECT_EQ(host.soundRate, 22222u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(host.sound[i], uint8_t(i));
  // 500 bytes at 45 µs each.
  RunFor(start + 22'499'000 - board->Now());
  EXPECT_EQ(interrupts, 0);
  RunFor(2'000);
  EXPECT_EQ(interrupts, 1);
  RunFor(100'000'000);
  EXPECT_EQ(interrupts, 1);  // single cycle: no further block without a command
}

TEST_F(SoundBlasterTest, HighSpeedOutputTakesTheBlockSizeFirst) {
  Build();
  ASSERT_TRUE(Reset());
  // 0x48 sets the size, again less one, so 0x91 takes no length bytes.
  Dsp({0xD1, 0x48, 99, 0});
  ProgramDma(1, 100);
  Dsp({0x91});
  RunFor(1'000'000);
  EXPECT_EQ(host.sound.size(), 100u);
  EXPECT_EQ(host.soundRate, 1'000'000u / (256 - 0xA6));  // the rate after a reset
  RunFor(20'000'000);
  EXPECT_EQ(interrupts, 1);
}

TEST_F(SoundBlasterTest, TheLineStaysUpUntilStatusIsReadAndAcknowledgingWithdrawsIt) {
  Build();
  ASSERT_TRUE(Reset());
  board->Out8(0x21, uint8_t(board->In8(0x21) | 0x20));  // line 5 closed
  Dsp({0xD1});
  ProgramDma(1, 10);
  Dsp({0x14, 9, 0});
  RunFor(5'000'000);
  // The block ended after about 0.9 ms, and its request waits behind the mask.
  EXPECT_EQ(board->pic.Requests(0) & 0x20, 0x20);
  board->In8(kBase + 0xE);
  EXPECT_EQ(board->pic.Requests(0) & 0x20, 0);
  board->Out8(0x21, uint8_t(board->In8(0x21) & ~0x20));
  RunFor(1'000'000);
  EXPECT_EQ(interrupts, 0);
}

TEST_F(SoundBlasterTest, WrongSettingsBehaveAsOnTheRealCard) {
  // Data on another channel than the card's: nothing reaches the card, the
  // block never ends.
  Build();
  ASSERT_TRUE(Reset());
  Dsp({0xD1});
  ProgramDma(3, 500);
  Dsp({0x14, 0xF3, 0x01});
  RunFor(200'000'000);
  EXPECT_TRUE(host.sound.empty());
  EXPECT_EQ(interrupts, 0);
  EXPECT_TRUE(board->soundBlaster->Playing());

  // A card on another line: the block plays, the program hears nothing.
  MachineConfig m;
  m.soundCard = SoundCardConfig{kBase, 7, 1};
  host.sound.clear();
  Build(m);
  ASSERT_TRUE(Reset());
  Dsp({0xD1});
  ProgramDma(1, 500);
  Dsp({0x14, 0xF3, 0x01});
  RunFor(200'000'000);
  EXPECT_EQ(host.sound.size(), 500u);
  EXPECT_EQ(interrupts, 0);
  // The ended block shows that the interrupt was raised, on a line the handler does not serve.
  EXPECT_EQ(board->soundBlaster->BlocksEnded(), 1u);
}

TEST_F(SoundBlasterTest, SpeakerOffPlaysSilentlyButStillInterrupts) {
  Build();
  ASSERT_TRUE(Reset());
  // No 0xD1 was sent, and a reset leaves the speaker off.
  ProgramDma(1, 50);
  Dsp({0x14, 49, 0});
  RunFor(10'000'000);
  EXPECT_TRUE(host.sound.empty());
  EXPECT_EQ(interrupts, 1);
}

TEST_F(SoundBlasterTest, MixerRegisterOnlyWhenFitted) {
  Build();
  board->Out8(kBase + 4, 0x22);
  board->Out8(kBase + 5, 0xF3);
  board->Out8(kBase + 4, 0x22);
  EXPECT_EQ(board->In8(kBase + 5), 0xF3);
  board->Out8(kBase + 4, 0);
  board->Out8(kBase + 5, 0);  // reset
  board->Out8(kBase + 4, 0x22);
  EXPECT_NE(board->In8(kBase + 5), 0xF3);

  MachineConfig m;
  m.mixer = false;
  Build(m);
  board->Out8(kBase + 4, 0x22);
  board->Out8(kBase + 5, 0xF3);
  board->Out8(kBase + 4, 0x22);
  EXPECT_EQ(board->In8(kBase + 5), 0xFF);
}

TEST(SoundBlasterEnvironment, BlasterNamesTheInstalledCardUnlessTheHostSetOne) {
  struct Case {
    std::optional<SoundCardConfig> card;
    std::vector<std::string> environment;
    std::optional<std::string> expected;
  };
  // An empty BLASTER counts as set and stays empty, while nullopt means that no variable exists.
  const Case cases[] = {
      {SoundCardConfig{}, {}, "A220 I5 D1 T3"},
      {SoundCardConfig{0x240, 10, 3}, {"PATH=C:\\"}, "A240 I10 D3 T3"},
      {SoundCardConfig{}, {"BLASTER="}, ""},
      {SoundCardConfig{}, {"BLASTER=A280 I2 D0"}, "A280 I2 D0"},
      {std::nullopt, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    MachineConfig m;
    m.soundCard = c.card;
    DosSetup setup;
    setup.drives['C'] = "/tmp";
    setup.hostCwd = "/tmp";
    setup.environment = c.environment;
    Board board(m, ClockKind::Virtual, setup);
    EXPECT_EQ(board.dos.GetEnv("BLASTER"), c.expected);
  }
}

}  // namespace
}  // namespace knuffix::platform
