/*
 * Models a DMA controller whose channels are programmed through ports and then drained by Read.
 * One byte flip-flop serves the address and count registers of all channels, for reads and writes
 * alike, so a program must keep its accesses in low, high pairs or clear the flip-flop through
 * port 0x0C. Read advances only the current address and count; the base values stay as programmed
 * for auto-init to reload.
 */
#include "platform/devices/dma.h"

namespace knuffix::platform {

Dma::Dma(const Memory& mem) : mem_(mem) {}

size_t Dma::Read(uint8_t channel, uint8_t* dst, size_t wanted) {
  if (channel >= kChannels) return 0;
  Channel& c = channels_[channel];
  if (c.masked || (c.mode & kTransferMask) != kTransferRead) return 0;
  size_t done = 0;
  while (done < wanted) {
    // The address counter is 16 bits wide: it wraps inside the page.
    dst[done++] = mem_.Read8((uint32_t(c.page) << 16) | c.address);
    c.address = uint16_t((c.mode & kDecrement) ? c.address - 1 : c.address + 1);
    // The test comes before the decrement, so a programmed count of N moves N + 1 bytes: a count
    // of 2 ends after the third.
    bool terminal = c.count == 0;
    c.count = uint16_t(c.count - 1);
    if (terminal) {
      status_ |= uint8_t(1u << channel);
      // With auto-init the loop carries on from the base address, so one call can go round the
      // buffer several times.
      if (c.mode & kAutoInit) {
        c.address = c.baseAddress;
        c.count = c.baseCount;
      } else {
        c.masked = true;
        break;
      }
    }
  }
  return done;
}

// Addresses, counts, pages and modes survive; a channel only needs unmasking to go on with them.
void Dma::MasterClear() {
  for (Channel& c : channels_) c.masked = true;
  highByte_ = false;
  status_ = 0;
}

uint8_t Dma::In(uint16_t port) {
  if (port <= 0x07) {
    // Two ports per channel, address on the even one and count on the odd: port 5 is the count of
    // channel 2.
    const Channel& c = channels_[port >> 1];
    uint16_t value = (port & 1) ? c.count : c.address;
    bool high = highByte_;
    highByte_ = !highByte_;
    return high ? uint8_t(value >> 8) : uint8_t(value);
  }
  if (port == 0x08) {  // status; reading clears the terminal-count bits
    uint8_t s = status_;
    status_ = 0;
    return s;
  }
  if (port == 0x0F) {
    uint8_t m = 0;
    for (int i = 0; i < kChannels; ++i)
      if (channels_[i].masked) m |= uint8_t(1u << i);
    return m;
  }
  for (int i = 0; i < kChannels; ++i)
    if (port == kPagePorts[i]) return channels_[i].page;
  return 0xFF;
}

void Dma::Out(uint16_t port, uint8_t value) {
  if (port <= 0x07) {
    Channel& c = channels_[port >> 1];
    uint16_t& base = (port & 1) ? c.baseCount : c.baseAddress;
    // Each write replaces one half and keeps the other: 0x34 and then 0x12 make 0x1234.
    base = highByte_ ? uint16_t((base & 0x00FF) | (value << 8)) : uint16_t((base & 0xFF00) | value);
    highByte_ = !highByte_;
    // Writing a base register loads the current one with it.
    if (port & 1) c.count = c.baseCount;
    else c.address = c.baseAddress;
    return;
  }
  switch (port) {
    case 0x0A:  // single mask: bit 2 set = mask, bits 0-1 = channel
      channels_[value & 3].masked = (value & 4) != 0;
      return;
    case 0x0B:  // mode: bits 0-1 = channel
      channels_[value & 3].mode = value;
      return;
    case 0x0C:
      highByte_ = false;
      return;
    case 0x0D:
      MasterClear();
      return;
    case 0x0E:  // clear all masks
      for (Channel& c : channels_) c.masked = false;
      return;
    case 0x0F:  // write all masks
      for (int i = 0; i < kChannels; ++i) channels_[i].masked = (value >> i) & 1;
      return;
    default:
      break;
  }
  for (int i = 0; i < kChannels; ++i)
    if (port == kPagePorts[i]) channels_[i].page = value;
}

}  // namespace knuffix::platform
