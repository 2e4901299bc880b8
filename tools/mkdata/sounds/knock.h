// The hammer's wooden knock: a short click, then damped partials.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

// Its onset is sharp on purpose: it starts from silence within half a
// millisecond (see ToGameSamples' fade-in).
inline constexpr double kKnockOnsetSeconds = 0.0005;

Signal Knock();

}  // namespace knuffix::mkdata
