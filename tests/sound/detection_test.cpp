/*
 * Checks the two ways of finding a Sound Blaster: reading the BLASTER variable, and probing the
 * ports and interrupt lines of a simulated board. The table-driven tests build a fresh board for
 * each row, so no variable, vector or mask carries over from one row to the next. The probing test
 * takes a snapshot of vectors, interrupt masks and free memory first, runs the detection, then
 * compares results, elapsed board time and the snapshot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sound/detection.h"
#include "support/test_board.h"

namespace knuffix::sound {
namespace {

// The defaults let a refused row give only its text and false, since the loop stops before it
// compares the other fields.
struct BlasterCase {
  const char* text;
  bool found;
  uint16_t port = 0;
  uint8_t irq = 0, dma = 0;
  const char* portText = "";
};

TEST(ParseBlaster, ReadsTheAIAndDValues) {
  const BlasterCase cases[] = {
      {"a220 i5 d1 h5 t6", true, 0x220, 5, 1, "220h"},
      {"A220 I5 D1", true, 0x220, 5, 1, "220h"},
      {"A220 I7X D1", true, 0x220, 7, 1, "220h"},
      {"T6 D3 P330 I10 A300", true, 0x300, 10, 3, "300h"},
      {"A240 I261 D1", true, 0x240, 5, 1, "240h"},  // the low 8 bits of 261
      {"A220 I5", false},
      {"A220 I5 D", false},
      {"A220 I D1", false},
      {"", false},
      // Values that name no card this machine can drive.
      {"A0220 I5 D1", false},
      {"A225 I5 D1", false},
      {"A220 I5 D4", false},
      {"A220 I0 D1", false},
      {"A220 I16 D1", false},
  };
  for (const BlasterCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto board = testing::MakeBoard();
    board->dos.SetEnv("BLASTER", c.text);
    SoundBlasterDetection detection(*board);
    uint16_t port = 0;
    uint8_t irq = 0, dma = 0;
    std::string text;
    // The limit of 10 is longer than a text such as "220h", so nothing is cut here.
    ASSERT_EQ(detection.ParseBlaster(port, irq, dma, text, 10), c.found);
    if (!c.found) continue;
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(irq, c.irq);
    EXPECT_EQ(dma, c.dma);
    EXPECT_EQ(text, c.portText);
  }
}

TEST(ParseBlaster, PortTextIsCutToTheCallersLength) {
  auto board = testing::MakeBoard();
  SoundBlasterDetection detection(*board);
  uint16_t port = 0;
  uint8_t irq = 0, dma = 0;
  std::string text;
  ASSERT_TRUE(detection.ParseBlaster(port, irq, dma, text, 2));  // the board's own BLASTER
  EXPECT_EQ(text, "22");
}

// Bytes 0x84, 0x94 and 0x81 become 0x8E, 0x99 and 0x9A, while a 0x8E already in the text stays. A
// value ends at the first character outside the given set: "A2FG" yields "2F", and "AX220" yields
// nothing because X follows the letter directly.
TEST(ParseBlaster, HelpersUpperCaseAndExtract) {
  EXPECT_EQ(SoundBlasterDetection::UpperCaseGerman("a\x84\x94\x81z\x8E!"), "A\x8E\x99\x9AZ\x8E!");
  struct Case {
    const char* text;
    char letter;
    const char* value;
  } cases[] = {{"A220 I5", 'A', "220"}, {"A220 I5", 'I', "5"}, {"A220 I", 'I', ""},
               {"AX220", 'A', ""},      {"I5", 'D', ""},     {"A2FG", 'A', "2F"}};
  for (const Case& c : cases)
    EXPECT_EQ(SoundBlasterDetection::ExtractBlasterValue(c.text, c.letter, "0123456789ABCDEF"), c.value)
        << c.text;
}

// The port and the interrupt line are separate results: a row can have portFound true and found
// false when the card answers but no probed line fires.
struct DetectCase {
  const char* name;
  std::optional<platform::SoundCardConfig> card;
  bool found;
  bool portFound;
  uint16_t port;
  uint8_t irq;
  const char* portText;
  std::vector<uint16_t> resets;  // ports whose DSP was reset, in order
  // One window goes to each line tried, in the order 2, 3, 5, 7, 10, until one fires: IRQ 5 takes
  // three, IRQ 10 or no match takes five.
  int windows;                   // 150 ms windows used
};

TEST(DetectSoundBlaster, FindsPortAndIrqOnTheseMachines) {
  const std::vector<uint16_t> allPorts = {0x200, 0x210, 0x220, 0x230, 0x240,
                                          0x250, 0x260, 0x270, 0x280};
  const DetectCase cases[] = {
      {"card at 240h", platform::SoundCardConfig{0x240, 5, 1}, true, true, 0x240, 5, "240",
       {0x200, 0x210, 0x220, 0x230, 0x240}, 3},
      {"card on IRQ 7", platform::SoundCardConfig{0x220, 7, 1}, true, true, 0x220, 7, "220",
       {0x200, 0x210, 0x220}, 4},
      {"card on IRQ 2", platform::SoundCardConfig{0x200, 2, 1}, true, true, 0x200, 2, "200", {0x200}, 1},
      {"card on IRQ 10", platform::SoundCardConfig{0x280, 10, 1}, true, true, 0x280, 10, "280", allPorts, 5},
      {"no card", std::nullopt, false, false, 0, 0, "", allPorts, 0},
      {"card at 290h is not scanned", platform::SoundCardConfig{0x290, 5, 1}, false, false, 0, 0, "",
       allPorts, 0},
      {"card on a line not probed", platform::SoundCardConfig{0x220, 11, 1}, false, true, 0x220, 0, "220",
       {0x200, 0x210, 0x220}, 5},
      {"card on another DMA channel", platform::SoundCardConfig{0x220, 5, 3}, false, true, 0x220, 0,
       "220", {0x200, 0x210, 0x220}, 5},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MachineConfig m;
    m.soundCard = c.card;
    auto board = testing::MakeBoard(m);
    std::vector<uint16_t> resets;
    board->ports.trace = [&](uint16_t p, uint8_t v, bool write) {
      // A DSP reset begins with a 1 written to base + 6, so a write to 0x226 is recorded as base
      // 0x220.
      if (write && (p & 0xF) == 6 && v == 1 && p >= 0x200 && p < 0x300) resets.push_back(uint16_t(p - 6));
    };
    // The vectors of IRQ 2, 3, 5, 7 and 10: the master's lines start at 0x08, the slave's at 0x70.
    const uint8_t vectors[] = {0x0A, 0x0B, 0x0D, 0x0F, 0x72};
    std::vector<platform::FarPtr> before;
    for (uint8_t v : vectors) before.push_back(board->ints.GetVector(v));
    uint8_t masterMask = board->pic.MasterMask(), slaveMask = board->pic.SlaveMask();
    uint32_t freeConv = board->dos.LargestFreeBlock();

    SoundBlasterDetection detection(*board);
    uint64_t start = board->Now();
    uint16_t port = 0;
    uint8_t irq = 0;
    std::string text;
    EXPECT_EQ(detection.DetectSoundBlaster(port, irq, text, 10), c.found);
    uint64_t elapsedMs = (board->Now() - start) / platform::Scheduler::kMs;
    EXPECT_EQ(detection.portFound, c.portFound);
    EXPECT_EQ(resets, c.resets);
    EXPECT_GE(elapsedMs, uint64_t(c.windows) * 150);
    // Three windows must take from 450 to 459 whole milliseconds; without a card the entire scan
    // stays under 10.
    EXPECT_LT(elapsedMs, uint64_t(c.windows) * 150 + 10);
    if (c.portFound) {
      EXPECT_EQ(port, c.port);
      EXPECT_EQ(text, c.portText);
      EXPECT_TRUE(board->soundBlaster->SpeakerOn());
    }
    // The line is compared only on full success; the 0 in the other rows is a filler.
    if (c.found) {
      EXPECT_EQ(irq, c.irq);
    }
    // Everything as it was before.
    for (size_t i = 0; i < std::size(vectors); ++i) EXPECT_EQ(board->ints.GetVector(vectors[i]), before[i]);
    EXPECT_EQ(board->pic.MasterMask(), masterMask);
    EXPECT_EQ(board->pic.SlaveMask(), slaveMask);
    // A bit still set on either controller would mean an interrupt that was never ended, which
    // holds back lines of equal or lower priority.
    EXPECT_EQ(board->pic.InService(0) | board->pic.InService(1), 0);
    EXPECT_EQ(board->dos.LargestFreeBlock(), freeConv);
  }
}

}  // namespace
}  // namespace knuffix::sound
