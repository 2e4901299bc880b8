#include "sounds/laughs.h"

#include <algorithm>

#include "sounds/envelope.h"
#include "sounds/noise.h"
#include "sounds/voice.h"

namespace knuffix::mkdata {
namespace {

// The formants ring on a little after the breath and the voice stop.
constexpr double kRingSeconds = 0.015;
// The breath's noise beside the voice's pulses: the "h" is clearly heard.
constexpr double kBreath = 0.8;

struct LaughSpec {
  int syllables;
  double spacing;      // seconds from one syllable's start to the next
  double breath;       // seconds of breath before the voice sets in
  double voiced;       // seconds of voice
  double f0First, f0Last;
  double scale;        // formant scale
  Vowel vowel;
  double rasp;         // jitter and shimmer: a rough, cackling voice
  double opening, closing;  // the glottal pulse's shape (see GlottalParams)
  double echoSeconds;  // 0: none
  uint64_t seed;
};

LaughSpec SpecFor(LaughKind kind) {
  switch (kind) {
    case LaughKind::kSinister:
      return {.syllables = 6, .spacing = 0.205, .breath = 0.05, .voiced = 0.095, .f0First = 125,
              .f0Last = 85, .scale = 0.95, .vowel = kVowelA, .rasp = 0.02, .opening = 0.45,
              .closing = 0.20, .echoSeconds = 0.11, .seed = 2001};
    case LaughKind::kGiggle:
      return {.syllables = 7, .spacing = 0.155, .breath = 0.03, .voiced = 0.09, .f0First = 330,
              .f0Last = 250, .scale = 1.25, .vowel = Vowel{660, 1650, 2500}, .rasp = 0.015,
              .opening = 0.40, .closing = 0.16, .echoSeconds = 0, .seed = 2002};
    case LaughKind::kCackle:
      return {.syllables = 7, .spacing = 0.165, .breath = 0.03, .voiced = 0.09, .f0First = 450,
              .f0Last = 300, .scale = 1.3, .vowel = kVowelA, .rasp = 0.06, .opening = 0.30,
              .closing = 0.09, .echoSeconds = 0, .seed = 2003};
  }
  return {};
}

// One "ha" at pitch f0 (falling a little within the syllable).
Signal Syllable(const LaughSpec& s, double f0, double voiced, uint64_t seed) {
  const double T = s.breath + voiced;
  VoiceParams v;
  v.seconds = T + kRingSeconds;
  v.formantScale = s.scale;
  v.seed = seed;
  v.vowels = {{0, s.vowel}};
  v.glottal.jitter = s.rasp;
  v.glottal.shimmer = 2.5 * s.rasp;
  v.glottal.vibratoDepth = 0.01;
  v.glottal.opening = s.opening;
  v.glottal.closing = s.closing;
  v.pitch = Envelope({{s.breath, 1.08 * f0}, {T, 0.88 * f0}});
  v.breath = Envelope({{0, 0}, {0.01, kBreath}, {s.breath, 0.7 * kBreath}, {s.breath + 0.03, 0.1}, {T, 0}});
  v.voicing = Envelope({{0, 0}, {0.7 * s.breath, 0}, {s.breath + 0.01, 1}, {s.breath + 0.6 * voiced, 0.8},
                        {T, 0}});
  Signal syllable = Speak(v);
  ApplyFades(syllable, 0, kRingSeconds);
  return syllable;
}

void AddEcho(Signal& signal, double seconds) {
  const size_t delay = SamplesFor(seconds);
  signal.resize(signal.size() + 3 * delay, 0.0);
  for (size_t i = delay; i < signal.size(); ++i) signal[i] += 0.25 * signal[i - delay];
}

}  // namespace

Signal Laugh(LaughKind kind) {
  const LaughSpec s = SpecFor(kind);
  Noise timing(s.seed);
  Signal out;
  double start = 0;
  for (int k = 0; k < s.syllables; ++k) {
    double along = double(k) / double(s.syllables - 1);
    double f0 = s.f0First + (s.f0Last - s.f0First) * along;
    // The first syllable is the longest and loudest; the laugh runs out of air.
    double voiced = s.voiced * (k == 0 ? 1.25 : 1.0 - 0.1 * along);
    Signal syllable = Syllable(s, f0, voiced, s.seed * 100 + uint64_t(k));
    // Even out how loud each "ha" comes out (a harmonic on a formant makes
    // one ring louder than the next), then let the laugh fade.
    Normalize(syllable, 1.0 - 0.45 * along);
    MixInto(out, syllable, SamplesFor(start));
    // A little unevenness, within 150 to 220 ms from syllable to syllable;
    // the long first syllable keeps its gap to the next.
    double gap = s.spacing * (1.0 + 0.08 * timing.Next()) + (voiced - s.voiced);
    start += std::clamp(gap, 0.15, 0.22);
  }
  if (s.echoSeconds > 0) AddEcho(out, s.echoSeconds);
  return out;
}

}  // namespace knuffix::mkdata
