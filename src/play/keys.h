// The few key codes the game looks at, and the keyboard flush that comes
// before every menu and every game.
#pragma once
#include <cstdint>

#include "platform/dos/crt.h"

namespace knuffix::play {

constexpr uint8_t kKeyExtended = 0;  // the second byte follows
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeySpace = 32;

// Reads and drops keys while one is waiting (an extended key's second byte
// is simply the next one).
inline void FlushKeyboard(platform::Crt& crt) {
  while (crt.KeyPressed()) crt.ReadKey();
}

}  // namespace knuffix::play
