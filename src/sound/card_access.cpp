#include "sound/card_access.h"

namespace knuffix::sound::card {
namespace {

constexpr uint8_t kDspReady = 0xAA;
constexpr int kResetReads = 100;
// A DSP that stays busy this long is not going to take the byte; it is
// written anyway rather than hanging the program.
constexpr int kDspWritePolls = 10000;
constexpr uint8_t kCascadeBit = 1 << 2;

// Address, count and page ports of DMA channels 0 to 3.
struct DmaChannelPorts {
  uint16_t address, count, page;
};
constexpr DmaChannelPorts kDmaChannelPorts[4] = {
    {0x00, 0x01, 0x87}, {0x02, 0x03, 0x83}, {0x04, 0x05, 0x81}, {0x06, 0x07, 0x82}};

}  // namespace

bool ResetDsp(platform::Board& board, uint16_t base) {
  // Each port access takes its time on the bus, which holds the reset
  // longer than the DSP's 3 µs; no delay loop is needed between them.
  board.Out8(uint16_t(base + kDspReset), 1);
  board.Out8(uint16_t(base + kDspReset), 0);
  uint8_t value = 0;
  for (int i = 0; i < kResetReads && value != kDspReady; ++i) {
    board.In8(uint16_t(base + kDspStatus));
    value = board.In8(uint16_t(base + kDspRead));
  }
  return value == kDspReady;
}

void WriteDsp(platform::Board& board, uint16_t base, uint8_t value) {
  for (int i = 0; i < kDspWritePolls && (board.In8(uint16_t(base + kDspWrite)) & 0x80); ++i) {
  }
  board.Out8(uint16_t(base + kDspWrite), value);
}

void SetIrqMasked(platform::Board& board, uint8_t line, bool masked) {
  uint16_t maskPort = line < 8 ? kMasterMask : kSlaveMask;
  uint8_t bit = uint8_t(1u << (line & 7));
  uint8_t mask = board.In8(maskPort);
  board.Out8(maskPort, masked ? uint8_t(mask | bit) : uint8_t(mask & ~bit));
  if (line >= 8 && !masked)
    board.Out8(kMasterMask, uint8_t(board.In8(kMasterMask) & ~kCascadeBit));
}

void ProgramDmaRead(platform::Board& board, uint8_t channel, uint32_t linear, uint16_t count) {
  const DmaChannelPorts& ports = kDmaChannelPorts[channel & 3];
  uint16_t offset = uint16_t(linear);
  uint16_t last = uint16_t(count - 1);
  board.Out8(kDmaMask, uint8_t(kDmaMaskBit + channel));
  board.Out8(kDmaFlipFlop, 0);
  board.Out8(kDmaMode, uint8_t(kDmaSingleRead + channel));
  board.Out8(ports.address, uint8_t(offset));
  board.Out8(ports.address, uint8_t(offset >> 8));
  board.Out8(ports.count, uint8_t(last));
  board.Out8(ports.count, uint8_t(last >> 8));
  board.Out8(ports.page, uint8_t(linear >> 16));
}

}  // namespace knuffix::sound::card
