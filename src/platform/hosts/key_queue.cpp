/*
 * Holds keys in order of arrival up to a fixed bound, and passes them on until the keyboard is
 * full.
 */
#include "platform/hosts/key_queue.h"

namespace knuffix::platform::hosts {

bool KeyQueue::Push(BiosKey key) {
  if (keys_.size() >= kBound) return false;
  keys_.push_back(key);
  return true;
}

void KeyQueue::Feed(Keyboard& keyboard) {
  while (!keys_.empty() && !keyboard.Full()) {
    keyboard.Push(keys_.front().scan, keys_.front().character);
    keys_.pop_front();
  }
}

}  // namespace knuffix::platform::hosts
