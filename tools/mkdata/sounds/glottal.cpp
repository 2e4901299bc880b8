#include "sounds/glottal.h"

#include <cmath>

#include "sounds/signal.h"

namespace knuffix::mkdata {

double GlottalSource::Pulse(double phase) const {
  const double open = params_.opening, close = params_.closing;
  if (phase < open) return 0.5 * (1.0 - std::cos(kPi * phase / open));
  if (phase < open + close) return std::cos(0.5 * kPi * (phase - open) / close);
  return 0.0;
}

void GlottalSource::StartPeriod() {
  // The wander takes a random step each period and is pulled back to 0.
  drift_ = 0.9 * drift_ + 0.004 * noise_.Next();
  periodPitch_ = 1.0 + drift_ + params_.jitter * noise_.Next();
  periodGain_ = 1.0 + params_.shimmer * noise_.Next();
}

double GlottalSource::Next(double f0) {
  double vibrato = 1.0 + params_.vibratoDepth * std::sin(2.0 * kPi * params_.vibratoRate * time_);
  time_ += 1.0 / kRate;
  phase_ += f0 * vibrato * periodPitch_ / kRate;
  if (phase_ >= 1.0) {
    phase_ -= std::floor(phase_);
    StartPeriod();
  }
  double value = periodGain_ * Pulse(phase_);
  double slope = value - previous_;
  previous_ = value;
  // The slope shrinks with the period's length and with a softer closing;
  // scale its steepest part to about 1 whatever the pitch and the shape.
  return slope * kRate / (f0 > 1.0 ? f0 : 1.0) * params_.closing * (2.0 / kPi);
}

}  // namespace knuffix::mkdata
