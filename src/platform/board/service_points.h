// What the services on the floors above the devices (the BIOS, the drivers,
// DOS and its text layer) call back into while they run: the processor's
// port and interrupt instructions, the waits, and the quit request. The
// assembled board (platform/pc/board.h) is the one that answers; the
// services hold this and the parts of the board they use, never the whole.
#pragma once
#include <cstdint>

#include "platform/board/types.h"

namespace knuffix::platform {

class ServicePoints {
 public:
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual void Int(uint8_t vector, Regs& regs) = 0;
  // Waits for the next event; see the assembled board for the rules.
  virtual void Idle() = 0;
  virtual void IdleUntil(uint64_t wakeNs) = 0;
  // The wait of a service that waits only for a key (the BIOS's key read).
  virtual void IdleForKey() = 0;
  virtual void NotePoll(uint32_t source, uint32_t value) = 0;
  // A window close or a scripted quit: blocking services stop waiting.
  virtual bool QuitRequested() const = 0;

 protected:
  ~ServicePoints() = default;
};

}  // namespace knuffix::platform
