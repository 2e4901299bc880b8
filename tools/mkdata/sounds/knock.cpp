/*
 * Sums decaying sine partials and a brief burst of filtered noise, sample by sample, under one
 * onset ramp.
 */
#include "sounds/knock.h"

#include <array>
#include <cmath>

#include "sounds/noise.h"
#include "sounds/resonator.h"

namespace knuffix::mkdata {
namespace {

struct Partial {
  double frequency;  // Hz
  double amplitude;
  double decay;      // seconds to fall to 1/e
};

// A hollow block of wood: the low body resonance lasts longest.
constexpr std::array<Partial, 5> kPartials{{
    {300, 1.0, 0.045},
    {750, 0.8, 0.028},
    {1200, 0.6, 0.020},
    {1930, 0.25, 0.008},
    {2750, 0.15, 0.005},
}};
constexpr double kClickSeconds = 0.002;
constexpr double kSeconds = 0.15;

}  // namespace

Signal Knock() {
  Noise noise(3001);
  BandPass click;
  click.Tune(2500, 2500);
  Signal out(SamplesFor(kSeconds));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = TimeOf(i);
    // The sines start at 0 but the click starts at full gain; the ramp makes the first sample 0
    // and reaches one half at 0.25 ms.
    double onset = t < kKnockOnsetSeconds ? 0.5 * (1 - std::cos(kPi * t / kKnockOnsetSeconds)) : 1.0;
    double x = 0;
    for (const Partial& p : kPartials)
      x += p.amplitude * std::exp(-t / p.decay) * std::sin(2 * kPi * p.frequency * t);
    // Falls in a straight line: 0.5 at 1 ms, nothing from 2 ms on.
    double clickGain = t < kClickSeconds ? 1.0 - t / kClickSeconds : 0.0;
    x += 4.0 * clickGain * click.Process(noise.Next());
    out[i] = onset * x;
  }
  return out;
}

}  // namespace knuffix::mkdata
