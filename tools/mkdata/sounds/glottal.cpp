#include "sounds/glottal.h"

#include <cmath>

#include "sounds/signal.h"

namespace knuffix::mkdata {
namespace {

// The glottis opens over 40 % of a period and closes over 16 %; the sharp
// closing gives the voice its bright harmonics.
constexpr double kOpening = 0.40;
constexpr double kClosing = 0.16;

}  // namespace

double GlottalSource::Pulse(double phase) {
  if (phase < kOpening) return 0.5 * (1.0 - std::cos(kPi * phase / kOpening));
  if (phase < kOpening + kClosing) return std::cos(0.5 * kPi * (phase - kOpening) / kClosing);
  return 0.0;
}

void GlottalSource::StartPeriod() {
  periodPitch_ = 1.0 + params_.jitter * noise_.Next();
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
  // The slope shrinks with the period's length; keep loudness even over pitch.
  return slope * kRate / (f0 > 1.0 ? f0 : 1.0) / 8.0;
}

}  // namespace knuffix::mkdata
