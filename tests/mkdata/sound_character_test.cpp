// Each effect measured as a listener would judge it: the pitch of a voice,
// the syllables of a laugh, the height of a squeak, the cries unlike each
// other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "sounds/sounds.h"

namespace knuffix::mkdata {
namespace {

constexpr double kRate = 1e6 / 45;
constexpr size_t kFrame = 888;  // 40 ms
constexpr size_t kHop = 222;    // 10 ms

using Wave = std::vector<double>;

std::map<std::string, Wave> Effects() {
  std::map<std::string, Wave> out;
  for (const SoundFile& f : MakeSounds()) {
    Wave w;
    for (uint8_t b : f.samples) w.push_back((double(b) - 128.0) / 128.0);
    out[f.name.substr(0, f.name.find('.'))] = std::move(w);
  }
  return out;
}

double Rms(const Wave& w, size_t at, size_t n) {
  double sum = 0;
  for (size_t i = at; i < at + n && i < w.size(); ++i) sum += w[i] * w[i];
  return std::sqrt(sum / double(n));
}

// Loudness every 10 ms.
std::vector<double> Loudness(const Wave& w) {
  std::vector<double> out;
  for (size_t at = 0; at + kHop <= w.size(); at += kHop) out.push_back(Rms(w, at, kHop));
  return out;
}

// Three one-pole low-passes at 600 Hz: the fundamental stands out over the
// formants' harmonics, so the autocorrelation finds the period, not half.
Wave LowPassed(const Wave& w) {
  const double a = 1.0 - std::exp(-2.0 * 3.14159265358979 * 600.0 / kRate);
  Wave out = w;
  for (int pass = 0; pass < 3; ++pass) {
    double y = 0;
    for (double& x : out) x = y += a * (x - y);
  }
  return out;
}

// F0 of each loud, voiced 40 ms frame (70 to 650 Hz) by the cumulative
// mean normalised difference: the first lag whose dip falls below 0.15,
// which finds the period rather than its double or half. Each value comes
// with the time of its frame's start.
struct Sample {
  double time, value;
};
std::vector<Sample> PitchTrack(const Wave& original) {
  const Wave w = LowPassed(original);
  // Loud frames by the sound as heard: the low-pass would hide a high voice.
  std::vector<double> loud = Loudness(original);
  double top = *std::max_element(loud.begin(), loud.end());
  const size_t minLag = size_t(kRate / 650), maxLag = size_t(kRate / 70);
  const size_t window = kFrame - maxLag;
  std::vector<Sample> out;
  for (size_t at = 0; at + kFrame < w.size(); at += kHop) {
    if (Rms(original, at, kFrame) < 0.2 * top) continue;
    std::vector<double> d(maxLag + 2, 1.0);
    double running = 0;
    for (size_t lag = 1; lag <= maxLag + 1; ++lag) {
      double diff = 0;
      for (size_t i = at; i < at + window; ++i) diff += (w[i] - w[i + lag]) * (w[i] - w[i + lag]);
      running += diff;
      d[lag] = running > 0 ? diff * double(lag) / running : 1.0;
    }
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
      if (d[lag] >= 0.15) continue;
      while (lag < maxLag && d[lag + 1] < d[lag]) ++lag;
      out.push_back({double(at) / kRate, kRate / double(lag)});
      break;
    }
  }
  return out;
}

std::vector<double> Pitches(const Wave& w) {
  std::vector<double> out;
  for (const Sample& s : PitchTrack(w)) out.push_back(s.value);
  return out;
}

// The formants, followed by the centre of gravity of the spectrum in each
// of the given 40 ms frames, in two bands: 150 to 1000 Hz where the first
// formant moves (low on /i/ and /u/, high on /a/), 1000 to 3500 Hz where the
// second does (high on /i/ and /e/, low on /u/ and /o/).
struct Formants {
  std::vector<Sample> low, high;
};
Formants FormantTracks(const Wave& w, const std::vector<Sample>& frames) {
  constexpr double kTwoPi = 2 * 3.14159265358979;
  std::vector<double> hann(kFrame);
  for (size_t i = 0; i < kFrame; ++i) hann[i] = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(kFrame));
  Formants out;
  for (const Sample& f : frames) {
    const size_t at = size_t(f.time * kRate + 0.5);
    double weighted[2] = {0, 0}, total[2] = {0, 0};
    for (double hz = 150; hz <= 3500; hz += 25) {
      // The bin's phasor turned one sample at a time.
      const double stepRe = std::cos(kTwoPi * hz / kRate), stepIm = std::sin(kTwoPi * hz / kRate);
      double re = 0, im = 0, pRe = 1, pIm = 0;
      for (size_t i = 0; i < kFrame && at + i < w.size(); ++i) {
        const double x = hann[i] * w[at + i];
        re += x * pRe, im += x * pIm;
        const double nRe = pRe * stepRe - pIm * stepIm;
        pIm = pRe * stepIm + pIm * stepRe, pRe = nRe;
      }
      const int band = hz < 1000 ? 0 : 1;
      weighted[band] += hz * (re * re + im * im), total[band] += re * re + im * im;
    }
    out.low.push_back({f.time, total[0] > 0 ? weighted[0] / total[0] : 150});
    out.high.push_back({f.time, total[1] > 0 ? weighted[1] / total[1] : 1000});
  }
  return out;
}

// A track read at a share u (0 to 1) of the way from its first sample to its
// last, linear between samples.
double At(const std::vector<Sample>& track, double u) {
  const double t = track.front().time + u * (track.back().time - track.front().time);
  for (size_t i = 1; i < track.size(); ++i)
    if (t <= track[i].time) {
      const Sample& a = track[i - 1];
      const Sample& b = track[i];
      return b.time > a.time ? a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time) : b.value;
    }
  return track.back().value;
}

double Semitones(double a, double b) { return 12.0 * std::log2(a / b); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Bursts of sound: rises above half the loudest after falling below a fifth.
int Bursts(const Wave& w) {
  std::vector<double> loud = Loudness(w);
  double top = *std::max_element(loud.begin(), loud.end());
  int count = 0;
  bool quiet = true;
  for (double l : loud) {
    if (quiet && l > 0.5 * top) {
      ++count;
      quiet = false;
    } else if (l < 0.2 * top) {
      quiet = true;
    }
  }
  return count;
}

// The frequency of a loud tone from its zero crossings.
double ToneHz(const Wave& w) {
  std::vector<double> loud = Loudness(w);
  double top = *std::max_element(loud.begin(), loud.end());
  size_t crossings = 0, samples = 0;
  for (size_t f = 0; f < loud.size(); ++f) {
    if (loud[f] < 0.5 * top) continue;
    for (size_t i = f * kHop + 1; i < (f + 1) * kHop; ++i) crossings += (w[i - 1] < 0) != (w[i] < 0);
    samples += kHop - 1;
  }
  return samples ? double(crossings) / 2.0 * kRate / double(samples) : 0;
}

double Seconds(const Wave& w) { return double(w.size()) / kRate; }

class SoundCharacterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { effects = new std::map<std::string, Wave>(Effects()); }
  static void TearDownTestSuite() { delete effects; }
  static const Wave& Get(const std::string& name) { return effects->at(name); }
  static std::map<std::string, Wave>* effects;
};
std::map<std::string, Wave>* SoundCharacterTest::effects = nullptr;

// Twelve voices, not one voice twelve times: each cry is voiced and of a
// cry's length; among them a yelp that rises, a groan that falls, a squeal
// whose pitch breaks upward and a stutter of two cries; and no two move
// alike in their pitch and their formants over the course of the cry.
TEST_F(SoundCharacterTest, TheCriesAreTwelveDifferentVoices) {
  struct Cry {
    std::vector<Sample> pitch;
    Formants formants;
  };
  std::vector<Cry> cries;
  bool yelp = false, groan = false, squeal = false, stutter = false;
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE("aua" + std::to_string(i));
    const Wave& w = Get("aua" + std::to_string(i));
    const std::vector<Sample> f0 = PitchTrack(w);
    const double s = Seconds(w);
    EXPECT_GE(s, 0.2);
    EXPECT_LE(s, 0.8);
    ASSERT_GE(double(f0.size()), 0.5 * (s - 0.04) / 0.01) << "mostly voiced";
    // A cry's pitch, but for a stray frame: F0 from 120 to 600 Hz.
    const auto outside =
        std::count_if(f0.begin(), f0.end(), [](const Sample& p) { return p.value < 110 || p.value > 640; });
    EXPECT_LE(double(outside), 0.05 * double(f0.size()));
    const double first = f0.front().value, last = f0.back().value;
    yelp = yelp || last > 1.25 * first;
    bool falling = true;
    for (size_t k = 8; k < f0.size(); ++k) falling = falling && f0[k].value <= f0[k - 8].value * 1.03;
    groan = groan || (falling && last < 0.8 * first);
    for (size_t k = 1; k < f0.size(); ++k)
      squeal = squeal || (f0[k].value > 1.3 * f0[k - 1].value && f0[k].time - f0[k - 1].time < 0.035);
    stutter = stutter || Bursts(w) == 2;
    cries.push_back({f0, FormantTracks(w, f0)});
  }
  EXPECT_TRUE(yelp) << "a cry whose pitch ends a quarter above its start";
  EXPECT_TRUE(groan) << "a cry whose pitch falls all the way";
  EXPECT_TRUE(squeal) << "a cry whose pitch jumps up by 30 % within 30 ms";
  EXPECT_TRUE(stutter) << "a stutter of two short cries";
  // Distance of two cries: how differently their pitch and their two
  // formant bands move over the course of each cry, in semitones (root mean
  // square of the tracks' differences, each taken against its mean, so a
  // cry that only lifts another's curves counts as the same cry).
  constexpr double kLeastDistance = 3.0;
  constexpr int kSteps = 24;
  auto shapeDistance = [&](const std::vector<Sample>& x, const std::vector<Sample>& y) {
    std::vector<double> d;
    double mean = 0;
    for (int k = 0; k <= kSteps; ++k)
      mean += d.emplace_back(Semitones(At(x, double(k) / kSteps), At(y, double(k) / kSteps)));
    mean /= double(d.size());
    double sum = 0;
    for (double v : d) sum += (v - mean) * (v - mean);
    return sum / double(d.size());
  };
  for (size_t a = 0; a < cries.size(); ++a)
    for (size_t b = a + 1; b < cries.size(); ++b) {
      const double pitch = shapeDistance(cries[a].pitch, cries[b].pitch);
      const double low = shapeDistance(cries[a].formants.low, cries[b].formants.low);
      const double high = shapeDistance(cries[a].formants.high, cries[b].formants.high);
      EXPECT_GE(std::sqrt(pitch + low + high), kLeastDistance) << "aua" << a + 1 << " and aua" << b + 1 << " sound alike";
    }
}

TEST_F(SoundCharacterTest, LaughsAreSeriesOfSyllablesInTheirOwnVoices) {
  struct Case {
    const char* name;
    double lowest, highest;  // median F0, Hz
  } cases[] = {{"lache2", 70, 140}, {"lache4", 220, 360}, {"lache3", 280, 470}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Wave& w = Get(c.name);
    int syllables = Bursts(w);
    EXPECT_GE(syllables, 4);
    EXPECT_LE(syllables, 7);
    std::vector<double> f0 = Pitches(w);
    ASSERT_GE(f0.size(), 8u);
    double median = Median(f0);
    EXPECT_GE(median, c.lowest);
    EXPECT_LE(median, c.highest);
    double firstHalf = Median({f0.begin(), f0.begin() + long(f0.size() / 2)});
    double secondHalf = Median({f0.begin() + long(f0.size() / 2), f0.end()});
    EXPECT_LT(secondHalf, firstHalf) << "the pitch falls over the series";
  }
}

TEST_F(SoundCharacterTest, SqueaksKnockSwooshAndGrumbleSitWhereTheyBelong) {
  for (const char* name : {"annoy1", "annoy2", "annoy3"}) {
    SCOPED_TRACE(name);
    const Wave& w = Get(name);
    int chirps = Bursts(w);
    EXPECT_GE(chirps, 2);
    EXPECT_LE(chirps, 3);
    double hz = ToneHz(w);
    EXPECT_GE(hz, 2500);
    EXPECT_LE(hz, 4500);
  }
  // The knock is over quickly: nearly all its energy in the first 60 ms.
  const Wave& knock = Get("bok");
  double early = Rms(knock, 0, size_t(0.06 * kRate)), all = Rms(knock, 0, knock.size());
  EXPECT_GT(early * early * 0.06, 0.8 * all * all * Seconds(knock));
  EXPECT_LT(Seconds(knock), 0.3);

  const Wave& swoosh = Get("senseman");
  EXPECT_GE(Seconds(swoosh), 0.4);
  EXPECT_LE(Seconds(swoosh), 0.65);
  EXPECT_LT(Pitches(swoosh).size(), 3u) << "noise, not a tone";

  const Wave& grumble = Get("muella");
  double f0 = Median(Pitches(grumble));
  EXPECT_GE(f0, 85);
  EXPECT_LE(f0, 125);
  EXPECT_GE(Bursts(grumble), 3) << "a murmur, not a steady hum";
}

}  // namespace
}  // namespace knuffix::mkdata
