#include "sounds/cries.h"

#include <algorithm>
#include <array>
#include <vector>

#include "sounds/voice.h"

namespace knuffix::mkdata {
namespace {

struct CrySpec {
  double seconds;
  double f0Start, f0Peak, f0End;  // Hz
  double peakAt;                  // where the pitch is highest, share of the cry
  double uAt;                     // the middle of the /u/, share of the cry
  double scale;                   // formant scale: the size of the voice
  double tremble;                 // vibrato depth, share of F0
  double strain;                  // jitter: a rough, pressed voice
};

// Short and shrill, long and wailing, low and grumpy, rising to the last
// syllable: no two alike in pitch, length or contour.
constexpr std::array<CrySpec, kCryCount> kCries{{
    // s    F0: start peak end  peakAt uAt  scale tremble strain
    {0.40, 260, 360, 200, 0.25, 0.50, 1.20, 0.020, 0.02},
    {0.34, 290, 440, 270, 0.25, 0.45, 1.30, 0.015, 0.015},
    {0.55, 170, 250, 150, 0.30, 0.55, 1.10, 0.030, 0.04},
    {0.46, 220, 320, 160, 0.62, 0.42, 1.15, 0.020, 0.02},
    {0.30, 300, 450, 300, 0.35, 0.55, 1.30, 0.010, 0.01},
    {0.60, 200, 300, 150, 0.45, 0.40, 1.15, 0.050, 0.03},
    {0.38, 280, 400, 230, 0.35, 0.55, 1.25, 0.020, 0.05},
    {0.50, 160, 230, 150, 0.20, 0.50, 1.05, 0.025, 0.05},
    {0.42, 300, 420, 180, 0.70, 0.40, 1.25, 0.020, 0.02},
    {0.36, 230, 340, 190, 0.30, 0.60, 1.20, 0.015, 0.03},
    {0.52, 350, 440, 260, 0.50, 0.35, 1.30, 0.040, 0.015},
    {0.50, 200, 300, 170, 0.40, 0.50, 1.10, 0.020, 0.035},
}};

// Half the time the voice takes to glide from /a/ into /u/ and back.
constexpr double kGlide = 0.14;

}  // namespace

Signal PainCry(int number) {
  const CrySpec& c = kCries[size_t(std::clamp(number, 1, kCryCount) - 1)];
  const double T = c.seconds;
  const double u = c.uAt * T;
  const double glide = kGlide * T;

  VoiceParams v;
  v.seconds = T;
  v.formantScale = c.scale;
  v.seed = 1000 + uint64_t(number);
  v.glottal.vibratoDepth = c.tremble;
  v.glottal.vibratoRate = 6.0 + 0.3 * number;
  v.glottal.jitter = c.strain;
  v.glottal.opening = 0.32;  // a pressed voice, as pain squeezes it
  v.glottal.closing = 0.10;
  v.glottal.shimmer = 0.08;
  // The pitch dips a little into the /u/, as a voice does on a closed vowel.
  Envelope contour({{0, c.f0Start}, {c.peakAt * T, c.f0Peak}, {T, c.f0End}});
  std::vector<Point> pitch{{0, c.f0Start},
                           {c.peakAt * T, c.f0Peak},
                           {u - glide, contour.At(u - glide)},
                           {u, 0.93 * contour.At(u)},
                           {u + glide, contour.At(u + glide)},
                           {T, c.f0End}};
  std::sort(pitch.begin(), pitch.end(), [](const Point& a, const Point& b) { return a.time < b.time; });
  v.pitch = Envelope(std::move(pitch));
  v.vowels = {{0, kVowelA},
              {u - glide, kVowelA},
              {u - 0.02, kVowelU},
              {u + 0.02, kVowelU},
              {u + glide, kVowelA},
              {T, kVowelA}};
  v.voicing = Envelope({{0, 0}, {0.025, 1}, {u - glide, 1}, {u, 0.75}, {u + glide, 0.95},
                        {0.8 * T, 0.8}, {T, 0}});
  // A gasp of breath at the onset, and the cry trails off breathily.
  v.breath = Envelope({{0, 0.6}, {0.03, 0.06}, {0.8 * T, 0.06}, {T, 0.25}});
  return Speak(v);
}

}  // namespace knuffix::mkdata
