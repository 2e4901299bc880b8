// The choice of the sound card at start-up: the card named by BLASTER
// first, then a search of the hardware, every step reported on the text
// screen. The result says whether the game has sound.
#pragma once
#include "platform/dos/crt.h"
#include "sound/detection.h"
#include "sound/sound.h"

namespace knuffix::shell {

// Longest port text the selection prints ("220h").
constexpr size_t kPortTextLength = 10;

// Returns soundEnabled: true once InitSound took a card. Never stops.
bool SelectSoundCard(platform::Crt& crt, sound::Sound& sound,
                     sound::SoundBlasterDetection& detection, bool detectFlag, bool noSoundFlag);

}  // namespace knuffix::shell
