/*
 * Routes each port access through a table with one device pointer per port, where null means
 * nothing answers.
 */
#include "platform/board/ports.h"

namespace knuffix::platform {

void Ports::Map(uint16_t first, uint16_t last, PortDevice* device) {
  // The counter is wider than 16 bits so that a range ending at 0xFFFF still terminates.
  for (uint32_t p = first; p <= last; ++p) devices_[p] = device;
}

void Ports::Unmap(uint16_t first, uint16_t last) { Map(first, last, nullptr); }

uint8_t Ports::In(uint16_t port) {
  PortDevice* d = devices_[port];
  uint8_t v = d ? d->In(port) : 0xFF;
  if (trace) trace(port, v, false);
  return v;
}

void Ports::Out(uint16_t port, uint8_t value) {
  if (trace) trace(port, value, true);
  if (PortDevice* d = devices_[port]) d->Out(port, value);
}

}  // namespace knuffix::platform
