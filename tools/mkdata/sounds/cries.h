// The rats' twelve pain cries, "aua": a glide /a/ → /u/ → /a/ whose pitch
// rises in pain and falls at the end, each cry with its own voice.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

inline constexpr int kCryCount = 12;

// Cry 1 to 12 (aua1.voc … aua12.voc).
Signal PainCry(int number);

}  // namespace knuffix::mkdata
