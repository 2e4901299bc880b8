// The rats' squeaks: two or three quick chirps high up.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

inline constexpr int kSqueakCount = 3;

// Squeak 1 to 3 (annoy1.voc … annoy3.voc).
Signal RatSqueak(int number);

}  // namespace knuffix::mkdata
