/*
 * Checks the DMA controller from both its sides: the processor's side programs a channel through
 * I/O ports, and the device's side then pulls bytes out of memory with dma.Read. Each test starts
 * on a board of its own. Read returns the number of bytes it delivered, so a short or zero count
 * is how the tests see a channel that has finished, is masked or points the wrong way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

class DmaTest : public ::testing::Test {
 protected:
  DmaTest() : board(testing::MakeBoard()) {}

  // Programs `channel` through its ports as a driver does.
  void Program(uint8_t channel, uint32_t linear, uint16_t count, uint8_t mode) {
    static const uint16_t kPage[4] = {0x87, 0x83, 0x81, 0x82};
    // The channel stays masked while its registers are half written, and the last write releases
    // it. Clearing the flip-flop at 0x0C makes the next byte written count as a low byte.
    board->Out8(0x0A, uint8_t(4 | channel));
    board->Out8(0x0C, 0);
    board->Out8(0x0B, uint8_t(mode | channel));
    board->Out8(uint16_t(channel * 2), uint8_t(linear));
    board->Out8(uint16_t(channel * 2), uint8_t(linear >> 8));
    // The count register holds one less than the number of bytes, so 40 is written as 39.
    board->Out8(uint16_t(channel * 2 + 1), uint8_t(count - 1));
    board->Out8(uint16_t(channel * 2 + 1), uint8_t((count - 1) >> 8));
    board->Out8(kPage[channel], uint8_t(linear >> 16));
    board->Out8(0x0A, channel);
  }

  void FillRamp(uint32_t linear, size_t n) {
    // Within the first 64 bytes no value repeats or is zero, so a misplaced byte or one left out
    // of a zeroed buffer shows.
    for (size_t i = 0; i < n; ++i) board->mem.Write8(uint32_t(linear + i), uint8_t(i * 7 + 1));
  }

  std::unique_ptr<Board> board;
};

TEST_F(DmaTest, EveryChannelDeliversItsBytesThenStopsAtTerminalCount) {
  for (uint8_t channel = 0; channel < 4; ++channel) {
    SCOPED_TRACE(int(channel));
    uint32_t linear = 0x23450 + channel * 0x1000;
    FillRamp(linear, 64);
    Program(channel, linear, 40, 0x48);
    std::vector<uint8_t> got(64, 0);
    ASSERT_EQ(board->dma.Read(channel, got.data(), 64), 40u);
    for (size_t i = 0; i < 40; ++i) ASSERT_EQ(got[i], uint8_t(i * 7 + 1)) << i;
    EXPECT_TRUE(board->dma.State(channel).masked);
    EXPECT_EQ(board->dma.Read(channel, got.data(), 1), 0u);
    EXPECT_EQ(board->In8(0x08) & (1 << channel), 1 << channel);  // terminal count seen
  }
}

TEST_F(DmaTest, NothingMovesOnAMaskedUnprogrammedOrWrongDirectionChannel) {
  uint8_t buf[8];
  EXPECT_EQ(board->dma.Read(1, buf, 8), 0u);  // never programmed: masked since power-on
  Program(1, 0x30000, 8, 0x44);               // device to memory
  EXPECT_EQ(board->dma.Read(1, buf, 8), 0u);
  Program(1, 0x30000, 8, 0x48);
  board->Out8(0x0A, 5);  // masked again
  EXPECT_EQ(board->dma.Read(1, buf, 8), 0u);
  EXPECT_EQ(board->dma.Read(7, buf, 8), 0u);
}

TEST_F(DmaTest, AddressWrapsInsideItsPage) {
  board->mem.Write8(0x2FFFF, 0x11);
  board->mem.Write8(0x20000, 0x22);
  // 0x33 is what a carry into the page would fetch.
  board->mem.Write8(0x30000, 0x33);
  Program(3, 0x2FFFF, 2, 0x48);
  uint8_t got[2] = {};
  ASSERT_EQ(board->dma.Read(3, got, 2), 2u);
  EXPECT_EQ(got[0], 0x11);
  EXPECT_EQ(got[1], 0x22);  // the page register does not count on
}

TEST_F(DmaTest, PartialReadsContinueAndAutoInitReloads) {
  FillRamp(0x40000, 10);
  Program(2, 0x40000, 10, 0x58);  // auto-initialise
  uint8_t got[16] = {};
  ASSERT_EQ(board->dma.Read(2, got, 4), 4u);
  // The current address and count read back through the flip-flop.
  board->Out8(0x0C, 0);
  uint16_t address = board->In8(0x04);
  address = uint16_t(address | (board->In8(0x04) << 8));
  uint16_t count = board->In8(0x05);
  count = uint16_t(count | (board->In8(0x05) << 8));
  EXPECT_EQ(address, 0x0004);
  // Ten bytes were programmed as 9; four have moved, which leaves 5.
  EXPECT_EQ(count, 5);
  ASSERT_EQ(board->dma.Read(2, got + 4, 12), 12u);  // 6 to the end, then 6 more after the reload
  for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], uint8_t((i % 10) * 7 + 1)) << i;
  // Reaching the end reloaded the channel, where mode 0x48 would have masked it.
  EXPECT_FALSE(board->dma.State(2).masked);
}

}  // namespace
}  // namespace knuffix::platform
