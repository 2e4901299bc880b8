// The I/O port space. Devices register for the ports they decode; unknown
// ports read 0xFF and ignore writes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace knuffix::platform {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  // Whether a program reading this port over and over is waiting for it to
  // change (a status port) rather than reading a stream of data.
  virtual bool IsStatusPort(uint16_t port) const {
    (void)port;
    return true;
  }
};

class Ports {
 public:
  Ports() { devices_.fill(nullptr); }
  void Map(uint16_t first, uint16_t last, PortDevice* device);
  void Unmap(uint16_t first, uint16_t last);
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  bool IsStatusPort(uint16_t port) const {
    return devices_[port] != nullptr && devices_[port]->IsStatusPort(port);
  }

  // Observer of every access, for tests that look at what the hardware
  // saw: (port, value, isWrite).
  std::function<void(uint16_t, uint8_t, bool)> trace;

 private:
  std::array<PortDevice*, 0x10000> devices_;
};

}  // namespace knuffix::platform
