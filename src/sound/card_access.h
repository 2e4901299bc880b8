// The Sound Blaster as the sound module and the detection module reach it:
// its port offsets and DSP commands, the interrupt controllers and the
// 8237 DMA controller, and the handshakes both modules run on their own
// port (the DSP reset and write, the start of a DMA transfer to the card).
#pragma once
#include <cstdint>

#include "platform/pc/board.h"

namespace knuffix::sound::card {

// Offsets from the card's base port.
constexpr uint16_t kMixerIndex = 0x4;
constexpr uint16_t kMixerData = 0x5;
constexpr uint16_t kDspReset = 0x6;
constexpr uint16_t kDspRead = 0xA;
constexpr uint16_t kDspWrite = 0xC;   // bit 7 of a read: busy
constexpr uint16_t kDspStatus = 0xE;  // reading it acknowledges the DSP's 8-bit interrupt

constexpr uint8_t kCmdTimeConstant = 0x40;
constexpr uint8_t kCmdSingleCycle8 = 0x14;
constexpr uint8_t kCmdBlockSize = 0x48;
constexpr uint8_t kCmdHighSpeed8 = 0x91;
constexpr uint8_t kCmdSpeakerOn = 0xD1;

// The two 8259 interrupt controllers.
constexpr uint16_t kMasterCommand = 0x20, kMasterMask = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0, kSlaveMask = 0xA1;
constexpr uint8_t kEndOfInterrupt = 0x20;

// The 8237's control ports, and its mode for a single-cycle transfer from
// memory to the card (single transfer, address increment, no
// auto-initialisation), to which the channel number is added.
constexpr uint16_t kDmaMask = 0x0A, kDmaMode = 0x0B, kDmaFlipFlop = 0x0C;
constexpr uint8_t kDmaMaskBit = 4;
constexpr uint8_t kDmaSingleRead = 0x48;

// The interrupt vector of an IRQ line: 08h-0Fh for lines 0 to 7 on the
// master controller, 70h-77h for lines 8 to 15 on the slave.
constexpr uint8_t IrqVector(uint8_t line) {
  return line < 8 ? uint8_t(line + 8) : uint8_t(0x70 + (line - 8));
}

// The DSP reset: 1, then 0 to +6h; then up to 100 times a read of +0Eh and
// one of +0Ah, until that gives 0xAA. True when the DSP answered.
bool ResetDsp(platform::Board& board, uint16_t base);

// Waits while bit 7 of +0Ch reads 1, then writes the byte there.
void WriteDsp(platform::Board& board, uint16_t base, uint8_t value);

// Masks or opens an IRQ line in its controller's mask register; a line of
// the slave controller is opened together with the master's cascade line 2.
void SetIrqMasked(platform::Board& board, uint8_t line, bool masked);

// Masks DMA channel 0 to 3 and programs a single-cycle transfer of `count`
// bytes from `linear` to the card: flip-flop, mode, address, count - 1 and
// page. The caller unmasks the channel once the DSP has its command.
void ProgramDmaRead(platform::Board& board, uint8_t channel, uint32_t linear, uint16_t count);

}  // namespace knuffix::sound::card
