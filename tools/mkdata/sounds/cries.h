// The rats' twelve pain cries, "aua" and its kin: twelve voices, each with
// its own vowel path, pitch contour, size, breath and length.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

inline constexpr int kCryCount = 12;

// Cry 1 to 12 (aua1.voc … aua12.voc).
Signal PainCry(int number);

}  // namespace knuffix::mkdata
