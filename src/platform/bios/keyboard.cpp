/*
 * Queues key words first in, first out; a full buffer drops new keys and an empty one yields 0.
 */
#include "platform/bios/keyboard.h"

namespace knuffix::platform {

void Keyboard::Push(uint8_t scan, uint8_t character) {
  // Comes before the capacity check, so dropped keys are reported too.
  if (listener_) listener_->OnKey(scan, character);
  if (buffer_.size() >= kCapacity) return;
  buffer_.push_back(uint16_t((scan << 8) | character));
}

uint16_t Keyboard::Pop() {
  if (buffer_.empty()) return 0;
  uint16_t k = buffer_.front();
  buffer_.pop_front();
  return k;
}

}  // namespace knuffix::platform
