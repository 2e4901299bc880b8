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

// F0 of each loud, voiced 40 ms frame (70 to 600 Hz) by the cumulative
// mean normalised difference: the first lag whose dip falls below 0.15,
// which finds the period rather than its double or half.
std::vector<double> Pitches(const Wave& original) {
  const Wave w = LowPassed(original);
  std::vector<double> loud = Loudness(w);
  double top = *std::max_element(loud.begin(), loud.end());
  const size_t minLag = size_t(kRate / 600), maxLag = size_t(kRate / 70);
  const size_t window = kFrame - maxLag;
  std::vector<double> out;
  for (size_t at = 0; at + kFrame < w.size(); at += kHop) {
    if (Rms(w, at, kFrame) < 0.3 * top) continue;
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
      out.push_back(kRate / double(lag));
      break;
    }
  }
  return out;
}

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

TEST_F(SoundCharacterTest, CriesAreVoicedRiseAndFallAndDifferFromEachOther) {
  struct Cry {
    double seconds, pitch;
  };
  std::vector<Cry> cries;
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE("aua" + std::to_string(i));
    const Wave& w = Get("aua" + std::to_string(i));
    std::vector<double> f0 = Pitches(w);
    ASSERT_GE(f0.size(), 10u) << "mostly voiced";
    double highest = *std::max_element(f0.begin(), f0.end());
    EXPECT_GE(*std::min_element(f0.begin(), f0.end()), 130);
    EXPECT_LE(highest, 470);
    EXPECT_LT(f0.back(), 0.9 * highest) << "falls at the end";
    EXPECT_GT(highest, 1.1 * f0.front()) << "rises in pain";
    double s = Seconds(w);
    EXPECT_GE(s, 0.3);
    EXPECT_LE(s, 0.65);
    cries.push_back({s, Median(f0)});
  }
  for (size_t a = 0; a < cries.size(); ++a)
    for (size_t b = a + 1; b < cries.size(); ++b) {
      bool otherLength = std::abs(std::log(cries[a].seconds / cries[b].seconds)) >= 0.08;
      bool otherPitch = std::abs(std::log(cries[a].pitch / cries[b].pitch)) >= 0.06;
      EXPECT_TRUE(otherLength || otherPitch) << "aua" << a + 1 << " and aua" << b + 1 << " sound alike";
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
