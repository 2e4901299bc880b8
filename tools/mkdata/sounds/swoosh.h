// The scythe's swoosh: air noise through a band-pass whose centre sweeps up
// as the blade comes through and down as it leaves.
#pragma once
#include "sounds/signal.h"

namespace knuffix::mkdata {

Signal ScytheSwoosh();

}  // namespace knuffix::mkdata
