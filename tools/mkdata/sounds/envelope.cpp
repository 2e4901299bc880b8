/*
 * Evaluates curves at a given time and shapes finished signals in place.
 */
#include "sounds/envelope.h"

#include <algorithm>
#include <cmath>

namespace knuffix::mkdata {

double Envelope::At(double time) const {
  if (points_.empty()) return 0.0;
  if (time <= points_.front().time) return points_.front().value;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Point& a = points_[i - 1];
    const Point& b = points_[i];
    // The first later point ends the segment. Where two points inside the curve share a time, the
    // second one's value holds from that time on, which makes a step.
    if (time < b.time) {
      double span = b.time - a.time;
      return span > 0 ? a.value + (b.value - a.value) * (time - a.time) / span : b.value;
    }
  }
  return points_.back().value;
}

void Normalize(Signal& signal, double peak) {
  double largest = 0;
  for (double s : signal) largest = std::max(largest, std::abs(s));
  // Silence has no peak to scale by and stays as it is.
  if (largest == 0) return;
  for (double& s : signal) s *= peak / largest;
}

namespace {

double FadeGain(size_t i, size_t n) { return 0.5 * (1.0 - std::cos(kPi * double(i) / double(n))); }

}  // namespace

void ApplyFades(Signal& signal, double inSeconds, double outSeconds) {
  // At most half the signal each, so the two fades never overlap.
  size_t in = std::min(SamplesFor(inSeconds), signal.size() / 2);
  size_t out = std::min(SamplesFor(outSeconds), signal.size() / 2);
  for (size_t i = 0; i < in; ++i) signal[i] *= FadeGain(i, in);
  for (size_t i = 0; i < out; ++i) signal[signal.size() - 1 - i] *= FadeGain(i, out);
}

}  // namespace knuffix::mkdata
