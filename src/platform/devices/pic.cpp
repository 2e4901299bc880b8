#include "platform/devices/pic.h"

namespace knuffix::platform {

// As an AT BIOS leaves it: timer, keyboard, the cascade and IRQ 9 (where a
// card jumpered to IRQ 2 interrupts) open; the rest masked until a driver
// opens its line.
Pic::Pic() : imr_{0xB8, 0xFD} {}

void Pic::Raise(uint8_t line) {
  if (line < 8) {
    irr_[0] |= uint8_t(1u << line);
  } else if (line < 16) {
    irr_[1] |= uint8_t(1u << (line - 8));
  }
}

void Pic::Lower(uint8_t line) {
  if (line < 8) {
    irr_[0] &= uint8_t(~(1u << line));
  } else if (line < 16) {
    irr_[1] &= uint8_t(~(1u << (line - 8)));
  }
}

int Pic::Candidate(int c) const {
  for (int line = 0; line < 8; ++line) {
    uint8_t bit = uint8_t(1u << line);
    if (isr_[c] & bit) return -1;  // a line of higher or equal priority is in service
    bool requested = (irr_[c] & bit) != 0;
    if (c == 0 && line == 2) requested = requested || Candidate(1) >= 0;
    if (requested && !(imr_[c] & bit)) return line;
  }
  return -1;
}

std::optional<uint8_t> Pic::Acknowledge() {
  int line = Candidate(0);
  if (line < 0) return std::nullopt;
  isr_[0] |= uint8_t(1u << line);
  if (line == 2 && !(irr_[0] & 4)) {
    int slaveLine = Candidate(1);
    isr_[1] |= uint8_t(1u << slaveLine);
    irr_[1] &= uint8_t(~(1u << slaveLine));
    return uint8_t(base_[1] + slaveLine);
  }
  irr_[0] &= uint8_t(~(1u << line));
  return uint8_t(base_[0] + line);
}

void Pic::EndOfInterrupt(int c, uint8_t command) {
  if ((command & 0xE0) == 0x60) {  // specific EOI for line (command & 7)
    isr_[c] &= uint8_t(~(1u << (command & 7)));
    return;
  }
  for (int line = 0; line < 8; ++line) {  // non-specific: highest priority in service
    if (isr_[c] & (1u << line)) {
      isr_[c] &= uint8_t(~(1u << line));
      return;
    }
  }
}

uint8_t Pic::In(uint16_t port) {
  int c = (port & 0x80) ? 1 : 0;
  if (port & 1) return imr_[c];
  return readIsr_[c] ? isr_[c] : irr_[c];
}

void Pic::Out(uint16_t port, uint8_t value) {
  int c = (port & 0x80) ? 1 : 0;
  if (port & 1) {
    if (initStep_[c] == 1) {  // ICW2: vector base
      base_[c] = value & 0xF8;
      initStep_[c] = 2;
    } else if (initStep_[c] == 2) {  // ICW3
      initStep_[c] = 3;
    } else if (initStep_[c] == 3) {  // ICW4
      initStep_[c] = 0;
    } else {
      imr_[c] = value;  // OCW1: mask register
    }
    return;
  }
  if (value & 0x10) {  // ICW1 starts an initialisation
    irr_[c] = isr_[c] = 0;
    imr_[c] = 0;
    initStep_[c] = 1;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3: select the register a read returns
    if (value & 2) readIsr_[c] = (value & 1) != 0;
    return;
  }
  if (value & 0x20) EndOfInterrupt(c, value);  // OCW2
}

}  // namespace knuffix::platform
