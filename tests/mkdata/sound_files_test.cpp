// The generated SOUNDS folder as the game and outside tools read it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/sound_fixture.h"
#include "sounds/sounds.h"
#include "support/sox_stat.h"

namespace knuffix::mkdata {
namespace {

// The names the game loads, in its order, as DOS names in code page 437;
// the last is the second build's name for entry 21 (0x81 = ü).
std::vector<std::string> GameNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("aua" + std::to_string(i) + ".voc");
  for (const char* n : {"senseman.voc", "lache4.voc", "lache2.voc", "lache3.voc", "bok.voc",
                        "annoy1.voc", "annoy2.voc", "annoy3.voc", "muella.voc", "m\x81lla.voc"})
    names.push_back(n);
  return names;
}

class GeneratedSoundsTest : public sound::SoundFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteSounds(dir.path()));
    ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
  }

  // The error flag is cleared first, so an earlier failed load cannot be blamed on this one. The
  // check is an EXPECT because an ASSERT does not compile in a function that returns a value;
  // after a failure the caller still gets s as it stands.
  sound::Sample Load(const std::string& dosName) {
    sound::Sample s;
    sound->soundError = 0;
    sound->LoadSample(dosName, s);
    EXPECT_EQ(sound->soundError, 0) << dosName;
    return s;
  }
};

TEST_F(GeneratedSoundsTest, TheGameLoadsEveryEffectWholeWithSilentEnds) {
  for (const std::string& name : GameNames()) {
    SCOPED_TRACE(name);
    sound::Sample s = Load("SOUNDS\\" + name);
    // A VOC time constant is 256 minus the microseconds per sample: 256 − 211 = 45, so 1,000,000 /
    // 45 or about 22,222 samples a second.
    EXPECT_EQ(s.timeConstant, 211u);
    EXPECT_FALSE(s.stereo);
    // The mixer plays bytes 0 … length − 101; a tenth of a second at least.
    ASSERT_GT(s.length, 100u + 2222u);
    // Length is unsigned, so the assertion above also keeps this subtraction from wrapping. The
    // shortest length that passes, 2,323, gives 2,222.
    const uint32_t lastPlayed = s.length - 101;
    // 128 is the midpoint of unsigned 8-bit sound, so values near it at both ends let an effect
    // start and stop without a click.
    for (uint32_t at : {0u, 1u, lastPlayed - 1, lastPlayed})
      EXPECT_NEAR(flat->PeekFlat(s.address + at), 128, 1) << "played byte " << at;
    int loudest = 0;
    for (uint32_t i = 0; i <= lastPlayed; ++i)
      loudest = std::max(loudest, std::abs(int(flat->PeekFlat(s.address + i)) - 128));
    EXPECT_GE(loudest, 100) << "peak near 90 % of full scale";
    EXPECT_LE(loudest, 120) << "no clipping";
  }
}

TEST_F(GeneratedSoundsTest, TheSecondBuildsNameFindsTheGrumbleInAnyCase) {
  sound::Sample muella = Load("SOUNDS\\muella.voc");
  // 0x81 and 0x9A are ü and Ü in code page 437, so the lookup has to fold case beyond ASCII.
  for (const char* name : {"SOUNDS\\m\x81lla.voc", "sounds\\M\x9A" "LLA.VOC"}) {
    SCOPED_TRACE(name);
    sound::Sample s = Load(name);
    ASSERT_EQ(s.length, muella.length);
    for (uint32_t i = 0; i < s.length; ++i)
      ASSERT_EQ(flat->PeekFlat(s.address + i), flat->PeekFlat(muella.address + i)) << i;
  }
}

TEST_F(GeneratedSoundsTest, SoxReadsEveryFileAtTheGamesRate) {
  for (const SoundFile& f : MakeSounds()) {
    SCOPED_TRACE(f.name);
    // Sox scales a byte b to (b − 128) / 128, so the two strict limits below rule out the bytes
    // 255 and 0.
    std::optional<testing::SoxStat> stat = testing::RunSoxStat(dir.path() / "SOUNDS" / f.name);
    ASSERT_TRUE(stat) << "sox could not read the file";
    EXPECT_EQ(stat->samples, long(f.samples.size()));
    EXPECT_NEAR(stat->sampleRate, 1e6 / 45, 0.1);
    EXPECT_LT(stat->maximum, 127.0 / 128);
    EXPECT_GT(stat->minimum, -1.0);
  }
}

TEST(GeneratedSounds, SameBytesOnEveryRun) {
  std::vector<SoundFile> first = MakeSounds();
  std::vector<SoundFile> second = MakeSounds();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_EQ(first[i].samples, second[i].samples) << first[i].name;
  }
}

}  // namespace
}  // namespace knuffix::mkdata
