// The three laughs: series of "ha" syllables, a breath through the vowel's
// formants and then the voiced vowel, the pitch falling over the series.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

enum class LaughKind {
  kSinister,  // deep and slow, with an echo: the intro's (lache2)
  kGiggle,    // high, quick and light (lache4)
  kCackle,    // high, rasping and falling: the kill bonus and the outro (lache3)
};

Signal Laugh(LaughKind kind);

}  // namespace knuffix::mkdata
