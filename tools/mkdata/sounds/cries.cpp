#include "sounds/cries.h"

#include <algorithm>
#include <vector>

#include "sounds/voice.h"

namespace knuffix::mkdata {
namespace {

// A point of a curve at a share (0 to 1) of the cry's length.
struct Mark {
  double at, value;
};
struct VowelMark {
  double at;
  Vowel vowel;
};

struct CrySpec {
  double seconds;
  std::vector<Mark> pitch;        // F0 in Hz
  std::vector<VowelMark> vowels;  // glided between
  std::vector<Mark> loudness;     // of the voice, 0 to 1
  double breath;                  // breath noise beside the voice, 0 to 1
  double scale;                   // formant scale: above 1 a smaller voice
  double vibrato, vibratoHz;      // depth (share of F0) and rate
  double rough;                   // jitter: a rough, pressed voice
  double opening;                 // glottis open share: 0.3 pressed, 0.5 lax
};

constexpr Vowel A = kVowelA, U = kVowelU, O = kVowelO, I = kVowelI, E = kVowelE;
// A closed e: its first formant lies near a high voice's pitch, so a squeal
// on it rings out as loud as a cry on a.
constexpr Vowel Ee{400, 2100, 2800};

// What each cry is, in a word, and how it moves.
const std::vector<CrySpec>& Cries() {
  static const std::vector<CrySpec> cries{
      // 1 "aua": the plain cry, up in pain, down at the end.
      {0.45, {{0, 280}, {0.25, 390}, {0.5, 330}, {1, 220}}, {{0, A}, {0.3, A}, {0.5, U}, {0.7, A}, {1, A}},
       {{0, 0}, {0.05, 1}, {0.8, 0.8}, {1, 0}}, 0.06, 1.2, 0.02, 6.0, 0.02, 0.32},
      // 2 "ai!": a short yelp that shoots up.
      {0.24, {{0, 300}, {0.7, 480}, {1, 580}}, {{0, A}, {0.3, A}, {0.85, Ee}, {1, Ee}},
       {{0, 0}, {0.08, 0.7}, {0.5, 0.8}, {0.85, 1}, {1, 0}}, 0.04, 1.3, 0.01, 7.0, 0.01, 0.30},
      // 3 "ooouh": a low groan, falling all the way, rough and lax.
      {0.75, {{0, 178}, {0.15, 168}, {1, 122}}, {{0, O}, {0.4, O}, {1, U}},
       {{0, 0}, {0.1, 0.9}, {0.3, 1}, {0.8, 0.7}, {1, 0}}, 0.12, 0.92, 0.01, 4.5, 0.04, 0.50},
      // 4 "iii-IIH": a squeal whose voice breaks upward half-way.
      {0.42, {{0, 330}, {0.45, 370}, {0.48, 560}, {1, 520}}, {{0, E}, {0.3, I}, {0.46, I}, {0.52, Ee}, {1, Ee}},
       {{0, 0}, {0.05, 0.6}, {0.45, 0.6}, {0.5, 1}, {1, 0.7}}, 0.05, 1.35, 0.02, 6.5, 0.015, 0.28},
      // 5 "au-AU": a stutter of two short cries, falling, then rising.
      {0.5, {{0, 380}, {0.4, 300}, {0.5, 320}, {0.6, 330}, {1, 470}},
       {{0, A}, {0.35, U}, {0.5, U}, {0.56, A}, {0.95, U}, {1, U}},
       {{0, 0}, {0.04, 1}, {0.35, 0.8}, {0.42, 0}, {0.5, 0}, {0.56, 1}, {0.9, 0.8}, {1, 0}}, 0.05, 1.22, 0.01,
       6.0, 0.02, 0.33},
      // 6 "äu": a breathy, trembling whine from an open e into u.
      {0.55, {{0, 250}, {0.5, 262}, {1, 232}}, {{0, E}, {0.3, E}, {0.8, U}, {1, U}},
       {{0, 0}, {0.1, 1}, {0.7, 0.9}, {1, 0}}, 0.15, 1.05, 0.06, 7.0, 0.02, 0.45},
      // 7 "aaooaah": a long high wail that swells twice, wide vibrato.
      {0.78, {{0, 360}, {0.2, 480}, {0.45, 410}, {0.65, 500}, {1, 330}}, {{0, A}, {0.35, A}, {0.55, O}, {0.75, A}, {1, A}},
       {{0, 0}, {0.1, 1}, {0.45, 0.7}, {0.65, 1}, {1, 0}}, 0.05, 1.28, 0.045, 5.5, 0.01, 0.32},
      // 8 "uff": a deep, short grunt.
      {0.22, {{0, 135}, {0.4, 150}, {1, 125}}, {{0, U}, {0.6, A}, {1, A}},
       {{0, 0}, {0.1, 1}, {0.5, 1}, {1, 0}}, 0.2, 0.9, 0.0, 5.0, 0.05, 0.45},
      // 9 "oi?": from o to i, dipping and then asking upward.
      {0.42, {{0, 230}, {0.5, 212}, {1, 330}}, {{0, O}, {0.4, O}, {0.9, I}, {1, I}},
       {{0, 0}, {0.06, 1}, {1, 0.6}}, 0.06, 1.12, 0.02, 6.0, 0.02, 0.38},
      // 10 "iiuu": a small, breathy whimper that swells and sinks.
      {0.6, {{0, 500}, {0.2, 520}, {1, 400}}, {{0, Ee}, {0.4, Ee}, {1, U}},
       {{0, 0}, {0.2, 0.7}, {0.5, 1}, {1, 0}}, 0.25, 1.35, 0.03, 8.0, 0.01, 0.50},
      // 11 "a-uaa": a rough, deep "aua", down first, then up and down.
      {0.6, {{0, 200}, {0.2, 170}, {0.55, 245}, {1, 150}}, {{0, A}, {0.3, U}, {0.6, A}, {1, A}},
       {{0, 0}, {0.06, 1}, {0.85, 0.8}, {1, 0}}, 0.08, 1.0, 0.02, 5.0, 0.07, 0.40},
      // 12 "iiah!": a shriek from the top, falling into a.
      {0.34, {{0, 600}, {0.3, 590}, {1, 430}}, {{0, Ee}, {0.25, Ee}, {0.7, A}, {1, A}},
       {{0, 0}, {0.06, 1}, {0.4, 1}, {0.7, 0.6}, {1, 0}}, 0.04, 1.3, 0.02, 6.5, 0.02, 0.28},
  };
  return cries;
}

Envelope Curve(const std::vector<Mark>& marks, double seconds) {
  std::vector<Point> points;
  for (const Mark& m : marks) points.push_back({m.at * seconds, m.value});
  return Envelope(std::move(points));
}

}  // namespace

Signal PainCry(int number) {
  const CrySpec& c = Cries()[size_t(std::clamp(number, 1, kCryCount) - 1)];
  const double T = c.seconds;
  VoiceParams v;
  v.seconds = T;
  v.formantScale = c.scale;
  v.seed = 1000 + uint64_t(number);
  v.glottal.vibratoDepth = c.vibrato;
  v.glottal.vibratoRate = c.vibratoHz;
  v.glottal.jitter = c.rough;
  v.glottal.opening = c.opening;
  v.glottal.closing = c.opening < 0.4 ? 0.10 : 0.18;  // pressed voices snap shut
  v.glottal.shimmer = 0.04 + c.rough;
  v.pitch = Curve(c.pitch, T);
  for (const VowelMark& m : c.vowels) v.vowels.push_back({m.at * T, m.vowel});
  v.voicing = Curve(c.loudness, T);
  // A gasp of breath at the onset, then the cry's own breathiness.
  v.breath = Envelope({{0, 0.5}, {0.03, c.breath}, {T, c.breath}});
  return Speak(v);
}

}  // namespace knuffix::mkdata
