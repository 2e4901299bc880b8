#include "sounds/voice.h"

#include <array>

#include "sounds/noise.h"
#include "sounds/resonator.h"

namespace knuffix::mkdata {
namespace {

// Bandwidths (Hz) of the three moving formants, and a fixed fourth formant
// that gives the voice its presence.
constexpr std::array<double, 3> kBandwidths{80, 110, 160};
constexpr double kF4 = 3400;
constexpr double kB4 = 250;
constexpr double kPresence = 1.0;

Envelope FormantCurve(const std::vector<VowelPoint>& vowels, double Vowel::*formant, double scale) {
  std::vector<Point> points;
  for (const VowelPoint& v : vowels) points.push_back({v.time, v.vowel.*formant * scale});
  if (points.empty()) points.push_back({0, kVowelA.*formant * scale});
  return Envelope(std::move(points));
}

}  // namespace

Signal Speak(const VoiceParams& p) {
  Noise noise(p.seed);
  Noise breathNoise(p.seed * 7919 + 17);
  GlottalSource glottis(p.glottal, noise);
  const std::array<Envelope, 3> formants{FormantCurve(p.vowels, &Vowel::f1, p.formantScale),
                                         FormantCurve(p.vowels, &Vowel::f2, p.formantScale),
                                         FormantCurve(p.vowels, &Vowel::f3, p.formantScale)};
  std::array<Resonator, 4> cascade;
  cascade[3].Tune(kF4 * p.formantScale, kB4);

  Signal out(SamplesFor(p.seconds));
  double previous = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = TimeOf(i);
    double pulse = glottis.Next(p.pitch.At(t));
    double breath = p.breath.At(t) * breathNoise.Next() * (glottis.IsOpen() ? 1.0 : 0.5);
    double x = p.voicing.At(t) * pulse + breath;
    for (size_t k = 0; k < 3; ++k) {
      // A smaller voice's upper formants are wider as well as higher.
      cascade[k].Tune(formants[k].At(t), kBandwidths[k] * (k == 0 ? 1.0 : p.formantScale));
      x = cascade[k].Process(x);
    }
    // A gentle lift of the highs: a small 8-bit voice must stay clear.
    double y = cascade[3].Process(x);
    out[i] = y + kPresence * (y - previous);
    previous = y;
  }
  return out;
}

}  // namespace knuffix::mkdata
