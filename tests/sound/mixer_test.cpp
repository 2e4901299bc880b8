/*
 * Plays constant-valued samples through the mixer and compares each output byte with sums worked
 * out by hand. The four channels are added, a free one counting as 128, then the sum is shifted
 * right by 2, multiplied by the master volume and shifted right by 6. The voices must be started
 * before the block is mixed, because their positions advance with it.
 */
#include <vector>

#include "sound_fixture.h"

namespace knuffix::sound {
namespace {

class MixerTest : public SoundFixture {
 protected:
  std::vector<uint8_t> Mix() {
    sound->MixBlock(sound->bufferA);
    std::vector<uint8_t> out(Sound::kBlockBytes);
    board->mem.ReadBlock(sound->bufferA.Linear(), out.data(), out.size());
    return out;
  }
};

struct Voice {
  uint8_t channel;
  uint8_t value;  // every byte of the sample
  // The last 100 bytes are never heard, so 103 gives three audible bytes.
  uint32_t length;
  uint8_t volume;
  bool loop;
};

struct MixCase {
  const char* name;
  std::vector<Voice> voices;
  uint8_t master;
  std::vector<uint8_t> expectedStart;  // the first output bytes
  // Not looked at for a looping case, which is checked by its period instead.
  uint8_t expectedRest;                // every byte after them
};

TEST_F(MixerTest, OutputBytesFollowTheMixersArithmetic) {
  const MixCase cases[] = {
      {"all free", {}, 64, {}, 128},
      {"master 0 gives 0, not 128", {}, 0, {}, 0},
      // (200 + 3 x 128) >> 2 = 146
      {"full volume", {{1, 200, 1000, 64, false}}, 64, {}, 146},
      // 200 x 32 >> 6 = 100; (100 + 384) >> 2 = 121
      {"half volume pulls towards 0", {{0, 200, 1000, 32, false}}, 64, {}, 121},
      // 146 x 32 >> 6 = 73
      {"half master", {{2, 200, 1000, 64, false}}, 32, {}, 73},
      // (100 + 128 + 128 + 40) >> 2 = 99
      {"two voices", {{0, 200, 1000, 32, false}, {3, 40, 1000, 64, false}}, 64, {}, 99},
      {"four loud voices",
       {{0, 255, 900, 64, false}, {1, 255, 900, 64, false}, {2, 255, 900, 64, false},
        {3, 255, 900, 64, false}},
       64, {}, 255},
      // Length 103: three bytes play, the last 100 never do.
      {"end margin", {{0, 200, 103, 64, false}}, 64, {146, 146, 146, 128}, 128},
      {"shorter than the margin is silent", {{0, 200, 100, 64, false}}, 64, {128}, 128},
      {"loop restarts after one silent position",
       {{0, 200, 103, 64, true}},
       64,
       {146, 146, 146, 128, 146, 146, 146, 128, 146, 146, 146, 128},
       0},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Voices of the case before may still be playing and would add to this sum.
    sound->StopAllSounds();
    for (const Voice& v : c.voices) {
      Sample s = MakeSample(std::string(v.length, char(v.value)));
      sound->PlaySample(s, 0, v.volume, v.channel, v.loop);
    }
    sound->SetMasterVolume(c.master);
    std::vector<uint8_t> out = Mix();
    size_t n = c.expectedStart.size();
    std::vector<uint8_t> start(out.begin(), out.begin() + long(n));
    EXPECT_EQ(start, c.expectedStart);
    bool looping = !c.voices.empty() && c.voices[0].loop;
    // ASSERT ends the whole test at the first wrong byte, so one fault does not print a message
    // per byte.
    for (size_t i = n; i < out.size() && !looping; ++i) ASSERT_EQ(out[i], c.expectedRest) << i;
    if (looping) {
      // The period is 4: positions 0 to 2 sound, then one 128 before the restart, so bytes 3, 7
      // and 11 are silent.
      for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 4 == 3 ? 128 : 146) << i;
      EXPECT_FALSE(sound->channels[c.voices[0].channel].free);
    } else if (!c.voices.empty() && c.voices[0].length <= 600) {
      // Only the lengths 100 and 103 get here; voices of 900 and 1000 bytes are not checked for
      // having ended.
      EXPECT_TRUE(sound->channels[c.voices[0].channel].free);
    }
  }
}

TEST_F(MixerTest, ASampleRunsOnAcrossBlocksAndEndsInTheRightOne) {
  std::string bytes;
  // A period of 251 shares no factor with a power of two, so a slipped position shows up as a
  // wrong byte.
  for (int i = 0; i < 800; ++i) bytes += char(i % 251);
  sound->SetMasterVolume(64);
  sound->PlaySample(MakeSample(bytes), 0, 64, 0, false);
  // The declarators run from left to right, so `second` continues where `first` stopped.
  std::vector<uint8_t> first = Mix(), second = Mix();
  first.insert(first.end(), second.begin(), second.end());
  for (size_t i = 0; i < first.size(); ++i) {
    // 800 less the margin of 100 leaves 700 audible bytes. The inner cast keeps a char above 127
    // from counting as negative.
    uint8_t expected = i < 700 ? uint8_t((uint8_t(bytes[i]) + 384) >> 2) : 128;
    ASSERT_EQ(first[i], expected) << i;
  }
  EXPECT_TRUE(sound->channels[0].free);
}

TEST_F(MixerTest, StopAllSoundsSilencesFromTheNextBlock) {
  sound->SetMasterVolume(64);
  sound->PlaySample(MakeSample(std::string(5000, char(200))), 0, 64, 4, true);
  EXPECT_EQ(Mix()[0], 146);
  sound->StopAllSounds();
  EXPECT_EQ(Mix()[0], 128);
}

TEST_F(MixerTest, MasterVolumeIsCappedAt64) {
  sound->SetMasterVolume(200);
  EXPECT_EQ(sound->masterVolume, 64);
  sound->SetMasterVolume(17);
  EXPECT_EQ(sound->masterVolume, 17);
}

}  // namespace
}  // namespace knuffix::sound
