/*
 * Sets up four channels by priority, plays one more sample and checks which channel took it. A
 * free or not higher channel that was asked for wins; otherwise the choice falls on the first
 * free, then the first lower, then the first equal one. The sample's address and a marked position
 * tell the chosen channel from the others.
 */
#include "sound_fixture.h"

namespace knuffix::sound {
namespace {

class PlaySampleTest : public SoundFixture {};

struct ChannelCase {
  const char* name;
  int busyPriority[4];  // -1: free
  uint8_t priority;
  uint8_t channel;
  // With -1 all four channels must come out unchanged.
  int expected;  // channel taken, -1: not played
};

TEST_F(PlaySampleTest, ChannelChoiceFollowsItsRules) {
  const ChannelCase cases[] = {
      {"any: first free", {-1, -1, -1, -1}, 0, 4, 0},
      {"any: first free after busy ones", {9, 9, -1, -1}, 0, 4, 2},
      {"any: first of lower priority", {5, 3, 7, 3}, 4, 4, 1},
      {"any: lower beats equal", {4, 4, 2, 4}, 4, 4, 2},
      {"any: first of equal priority", {6, 5, 7, 5}, 5, 4, 1},
      {"any: all higher, dropped", {6, 7, 8, 9}, 5, 4, -1},
      {"asked: free", {-1, -1, -1, -1}, 0, 3, 3},
      {"asked: busy, equal priority cuts it", {-1, -1, 9, -1}, 9, 2, 2},
      {"asked: channel 0 at 255 always", {255, -1, -1, -1}, 255, 0, 0},
      {"asked: higher there, first free instead", {-1, 7, 200, -1}, 100, 2, 0},
      {"asked: higher there, lower elsewhere", {50, 10, 200, 60}, 100, 2, 0},
      {"asked: higher there, equal elsewhere", {150, 100, 200, 100}, 100, 2, 1},
      {"asked: higher everywhere", {150, 101, 200, 101}, 100, 2, -1},
      {"channel above 3 means any", {3, -1, -1, -1}, 1, 9, 1},
  };
  Sample s = MakeSample(std::string(300, char(90)));
  s.timeConstant = 211;
  s.stereo = true;
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Sample old = MakeSample("x");
    for (int i = 0; i < 4; ++i) {
      // Emptied first, so that the set-up call finds its channel free and is accepted at any
      // priority.
      sound->channels[i] = Channel{};
      if (c.busyPriority[i] >= 0) sound->PlaySample(old, uint8_t(c.busyPriority[i]), 10, uint8_t(i), false);
      // A marker: starting a sample sets the position to 0, so 77 proves that the channel was left
      // alone.
      sound->channels[i].position = 77;
    }
    // Volume 200 is above the limit on purpose, for the check of the cap below.
    sound->PlaySample(s, c.priority, 200, c.channel, true);
    for (int i = 0; i < 4; ++i) {
      const Channel& ch = sound->channels[i];
      if (i == c.expected) {
        EXPECT_EQ(ch.address, s.address);
        EXPECT_EQ(ch.length, 300u);
        EXPECT_EQ(ch.position, 0u);
        EXPECT_EQ(ch.priority, c.priority);
        EXPECT_EQ(ch.volume, 64);  // capped
        EXPECT_TRUE(ch.loop);
        EXPECT_FALSE(ch.free);
        EXPECT_EQ(ch.stereo, 1);
        EXPECT_EQ(ch.timeConstant, 211u);
      } else {
        EXPECT_NE(ch.address, s.address) << i;
        EXPECT_EQ(ch.position, 77u) << i;
      }
    }
  }
}

}  // namespace
}  // namespace knuffix::sound
