// The BIOS keyboard buffer: words of scan code (high byte) and character
// (low byte, code page 437; 0 for keys without a character).
#pragma once
#include <cstdint>
#include <cstddef>
#include <deque>

#include "platform/board/input_listener.h"

namespace knuffix::platform {

class Keyboard {
 public:
  static constexpr size_t kCapacity = 15;  // as the BIOS buffer; further keys are lost

  void Push(uint8_t scan, uint8_t character);
  bool HasKey() const { return !buffer_.empty(); }
  bool Full() const { return buffer_.size() >= kCapacity; }
  uint16_t Peek() const { return buffer_.empty() ? 0 : buffer_.front(); }
  uint16_t Pop();
  // Told of every key offered to the buffer (a recording).
  void SetListener(InputListener* listener) { listener_ = listener; }

 private:
  std::deque<uint16_t> buffer_;
  InputListener* listener_ = nullptr;
};

}  // namespace knuffix::platform
