#include "sounds/swoosh.h"

#include "sounds/envelope.h"
#include "sounds/noise.h"
#include "sounds/resonator.h"

namespace knuffix::mkdata {
namespace {

constexpr double kSeconds = 0.5;

}  // namespace

Signal ScytheSwoosh() {
  Noise noise(4001);
  const Envelope centre({{0, 500}, {0.22, 3000}, {kSeconds, 800}});
  const Envelope loudness({{0, 0}, {0.12, 0.35}, {0.22, 1.0}, {0.32, 0.45}, {kSeconds, 0}});
  // Two band-passes in a row give the whistle of the edge; their width
  // follows the centre, so the sweep sounds the same all the way.
  BandPass first, second;
  Signal out(SamplesFor(kSeconds));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = TimeOf(i);
    double f = centre.At(t);
    first.Tune(f, 0.6 * f);
    second.Tune(f, 0.6 * f);
    out[i] = loudness.At(t) * second.Process(first.Process(noise.Next()));
  }
  return out;
}

}  // namespace knuffix::mkdata
