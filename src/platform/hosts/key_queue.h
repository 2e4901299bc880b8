// Keys a host has received and the BIOS buffer had no room for yet: a
// pasted line arrives faster than a program reads, and the buffer holds
// only 15. They go in, in order, as the program takes keys out. Beyond
// the bound further keys are dropped, and nothing else is disturbed.
#pragma once
#include <cstddef>
#include <deque>

#include "platform/bios/keyboard.h"
#include "platform/hosts/keys.h"

namespace knuffix::platform::hosts {

class KeyQueue {
 public:
  static constexpr size_t kBound = 256;

  // Holds `key` behind those already waiting; false when it was dropped.
  bool Push(BiosKey key);
  // Moves waiting keys into the buffer while it has room.
  void Feed(Keyboard& keyboard);
  size_t Waiting() const { return keys_.size(); }

 private:
  std::deque<BiosKey> keys_;
};

}  // namespace knuffix::platform::hosts
