// The 8237 DMA controller, channels 0 to 3 (8-bit transfers): per-channel
// address and count registers reached through the byte flip-flop, the page
// registers, single and all-channel masks, the mode register and the status
// register with its terminal-count bits. A device on a channel pulls bytes
// from memory through `Read`; the address counter stays inside its 64 KB
// page, as on the real chip.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/board/memory.h"
#include "platform/board/ports.h"

namespace knuffix::platform {

class Dma : public PortDevice {
 public:
  static constexpr int kChannels = 4;
  // Mode register fields.
  static constexpr uint8_t kTransferMask = 0x0C;
  static constexpr uint8_t kTransferRead = 0x08;  // memory to device
  static constexpr uint8_t kAutoInit = 0x10;
  static constexpr uint8_t kDecrement = 0x20;

  struct Channel {
    uint16_t baseAddress = 0;
    uint16_t baseCount = 0;
    uint16_t address = 0;
    uint16_t count = 0;  // bytes left minus one
    uint8_t page = 0;
    uint8_t mode = 0;
    bool masked = true;  // all channels are masked after power-on
  };

  explicit Dma(const Memory& mem);

  // A device on `channel` takes up to `wanted` bytes from memory. Returns
  // how many it got: none when the channel is masked or not set for a
  // memory-to-device transfer, fewer than wanted when the terminal count
  // comes first (the channel then masks itself unless it auto-initialises).
  size_t Read(uint8_t channel, uint8_t* dst, size_t wanted);

  const Channel& State(uint8_t channel) const { return channels_[channel & 3]; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // The page register ports of channels 0 to 3.
  static constexpr std::array<uint16_t, kChannels> kPagePorts = {0x87, 0x83, 0x81, 0x82};

 private:
  void MasterClear();

  const Memory& mem_;
  std::array<Channel, kChannels> channels_{};
  bool highByte_ = false;  // the byte flip-flop
  uint8_t status_ = 0;     // bits 0-3: terminal count reached
};

}  // namespace knuffix::platform
