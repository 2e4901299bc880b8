/*
 * Overlays one signal on another by adding samples; any gap is filled with silence.
 */
#include "sounds/signal.h"

namespace knuffix::mkdata {

void MixInto(Signal& into, const Signal& part, size_t at) {
  if (into.size() < at + part.size()) into.resize(at + part.size(), 0.0);
  for (size_t i = 0; i < part.size(); ++i) into[at + i] += part[i];
}

}  // namespace knuffix::mkdata
