#include "sounds/squeaks.h"

#include <cmath>
#include <vector>

#include "sounds/envelope.h"
#include "sounds/noise.h"

namespace knuffix::mkdata {
namespace {

struct Chirp {
  double start;    // seconds
  double seconds;  // 40 to 80 ms
  double fromHz, peakHz, toHz;
};

std::vector<Chirp> ChirpsOf(int number) {
  switch (number) {
    case 1: return {{0, 0.060, 3000, 4200, 3400}, {0.11, 0.050, 3200, 4400, 3300}};
    case 2: return {{0, 0.045, 3600, 4000, 2800}, {0.08, 0.045, 3500, 4100, 2900}, {0.16, 0.075, 3300, 4300, 2600}};
    default: return {{0, 0.080, 2600, 3800, 3900}, {0.14, 0.055, 3000, 4500, 3600}};
  }
}

void AddChirp(Signal& out, const Chirp& c, Noise& noise) {
  const Envelope pitch({{0, c.fromHz}, {0.4 * c.seconds, c.peakHz}, {c.seconds, c.toHz}});
  // A sharp "iik" that dies away: a held tone this high would sound far
  // louder than the voices at the same peak.
  const Envelope loudness({{0, 0}, {0.12 * c.seconds, 1}, {0.35 * c.seconds, 0.55}, {0.75 * c.seconds, 0.35},
                           {c.seconds, 0}});
  Signal chirp(SamplesFor(c.seconds));
  double phase = 0;
  for (size_t i = 0; i < chirp.size(); ++i) {
    double t = TimeOf(i);
    // A quick warble and a little roughness keep it alive, not a whistle.
    double f = pitch.At(t) * (1 + 0.03 * std::sin(2 * kPi * 55 * t)) * (1 + 0.01 * noise.Next());
    phase += f / kRate;
    double s = std::sin(2 * kPi * phase) + 0.25 * std::sin(4 * kPi * phase);
    chirp[i] = loudness.At(t) * s;
  }
  MixInto(out, chirp, SamplesFor(c.start));
}

}  // namespace

Signal RatSqueak(int number) {
  Noise noise(5000 + uint64_t(number));
  Signal out;
  for (const Chirp& c : ChirpsOf(number)) AddChirp(out, c, noise);
  return out;
}

}  // namespace knuffix::mkdata
