#include "sounds/grumble.h"

#include <cmath>
#include <vector>

#include "sounds/voice.h"

namespace knuffix::mkdata {
namespace {

constexpr double kSeconds = 0.9;
constexpr double kMurmurHz = 5.0;

}  // namespace

Signal Grumble() {
  VoiceParams v;
  v.seconds = kSeconds;
  v.formantScale = 1.0;
  v.seed = 6001;
  v.glottal.jitter = 0.03;
  v.glottal.shimmer = 0.1;
  v.glottal.vibratoDepth = 0.01;
  v.glottal.opening = 0.50;  // lax and dark
  v.glottal.closing = 0.24;
  v.pitch = Envelope({{0, 105}, {0.25, 118}, {0.55, 100}, {kSeconds, 90}});
  // The mouth opens and closes at the murmur's rate: nearly shut on /u/ at
  // each beat, open on /o/ between, and the voice swells as it opens.
  std::vector<VowelPoint> vowels;
  std::vector<Point> voicing{{0, 0}};
  const double period = 1.0 / kMurmurHz;
  for (int k = 0; (k + 1) * period <= kSeconds - 0.1 + 1e-9; ++k) {
    double t = k * period;
    vowels.push_back({t, kVowelU});
    vowels.push_back({t + 0.5 * period, kVowelO});
    voicing.push_back({t + 0.05, 0.2});
    voicing.push_back({t + 0.5 * period, 1.0});
  }
  voicing.push_back({kSeconds - 0.1, 0.5});
  voicing.push_back({kSeconds, 0});
  v.vowels = std::move(vowels);
  v.voicing = Envelope(std::move(voicing));
  v.breath = Envelope({{0, 0.05}});
  return Speak(v);
}

}  // namespace knuffix::mkdata
