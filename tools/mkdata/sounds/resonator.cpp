/*
 * Filters a sound sample by sample: Tune changes only the coefficients and Process only the stored
 * past samples, so retuning does not cut off the ringing.
 */
#include "sounds/resonator.h"

#include <cmath>

#include "sounds/signal.h"

namespace knuffix::mkdata {

void Resonator::Tune(double frequency, double bandwidth) {
  double r = std::exp(-kPi * bandwidth / kRate);
  c_ = -r * r;
  b_ = 2.0 * r * std::cos(2.0 * kPi * frequency / kRate);
  // A constant input settles at a / (1 - b - c) times itself, here 1.
  a_ = 1.0 - b_ - c_;
}

double Resonator::Process(double x) {
  double y = a_ * x + b_ * y1_ + c_ * y2_;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void BandPass::Tune(double frequency, double bandwidth) {
  double r = std::exp(-kPi * bandwidth / kRate);
  c_ = -r * r;
  b_ = 2.0 * r * std::cos(2.0 * kPi * frequency / kRate);
  gain_ = (1.0 - r * r) / 2.0;
}

double BandPass::Process(double x) {
  double y = gain_ * (x - x2_) + b_ * y1_ + c_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

}  // namespace knuffix::mkdata
