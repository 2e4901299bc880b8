// The two 8259 interrupt controllers: master (IRQ 0-7, vectors 08h-0Fh,
// ports 20h/21h) and slave (IRQ 8-15, vectors 70h-77h, ports A0h/A1h),
// cascaded on the master's line 2. Edge-triggered requests, mask
// registers, in-service bits and end-of-interrupt commands.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/board/ports.h"

namespace knuffix::platform {

// The line a card's IRQ jumper reaches on an AT: the bus's IRQ 2 pin is
// wired to IRQ 9 on the slave controller, since the master's line 2
// carries the cascade. The BIOS's IRQ 9 handler passes it on to INT 0Ah.
constexpr uint8_t AtIrqLine(uint8_t busIrq) { return busIrq == 2 ? 9 : busIrq; }

class Pic : public PortDevice {
 public:
  Pic();

  // A device raises its line (an edge); the request waits in the request
  // register until it can be served.
  void Raise(uint8_t line);
  // The device drops its line before the request was served: the request
  // is withdrawn (a device that holds its line until it is acknowledged).
  void Lower(uint8_t line);
  // The vector of the request the processor takes next, with its in-service
  // bit set and the request cleared; nullopt if none can be served now.
  std::optional<uint8_t> Acknowledge();

  uint8_t MasterMask() const { return imr_[0]; }
  // The vector the master's line 0 (the timer) is served at.
  uint8_t TimerVector() const { return base_[0]; }
  uint8_t SlaveMask() const { return imr_[1]; }
  uint8_t InService(int controller) const { return isr_[controller]; }
  uint8_t Requests(int controller) const { return irr_[controller]; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  // Highest-priority line of one controller that may be served, or -1.
  int Candidate(int controller) const;
  void EndOfInterrupt(int controller, uint8_t command);

  uint8_t irr_[2] = {0, 0};
  uint8_t isr_[2] = {0, 0};
  uint8_t imr_[2];
  bool readIsr_[2] = {false, false};
  uint8_t base_[2] = {0x08, 0x70};
  int initStep_[2] = {0, 0};  // position in an ICW1..ICW4 sequence
};

}  // namespace knuffix::platform
