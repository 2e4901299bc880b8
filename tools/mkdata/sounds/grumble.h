// A rat's grumble: a low voice murmuring on /o/ and /u/.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

Signal Grumble();

}  // namespace knuffix::mkdata
