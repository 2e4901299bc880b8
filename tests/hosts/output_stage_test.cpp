// The sound path's output stage: the card's resting level is blocked, so
// silence at a low volume plays as the middle; sounds pass; the device's
// start and end are fades, not steps.
#include "platform/hosts/output_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace knuffix::platform::hosts {
namespace {

constexpr uint32_t kRate = 44100;

TEST(OutputStage, TheCardsRestingLevelPlaysAsTheMiddle) {
  // Silence at volume 20 sits at 40; at full volume at 128. Neither steps
  // at the start, and a change of level fades away within half a second.
  for (uint8_t level : {40, 128, 200}) {
    OutputStage stage(kRate);
    std::vector<uint8_t> samples(kRate / 10, level);
    stage.Process(samples);
    for (uint8_t s : samples) ASSERT_EQ(s, 128) << int(level);
  }
  OutputStage stage(kRate);
  std::vector<uint8_t> quiet(kRate / 10, 40), loud(kRate / 2, 128);
  stage.Process(quiet);
  stage.Process(loud);
  EXPECT_GT(loud.front(), 200);  // the step itself still passes
  EXPECT_NEAR(loud.back(), 128, 2);
}

TEST(OutputStage, SoundsPassAndTheEndFadesToTheMiddle) {
  OutputStage stage(kRate);
  std::vector<uint8_t> tone(kRate / 2);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = uint8_t(std::lround(40 + 30 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate)));
  stage.Process(tone);
  // Past the fade-in: a 440 Hz tone keeps its size, around the middle.
  const auto [low, high] = std::minmax_element(tone.begin() + kRate / 10, tone.end());
  EXPECT_NEAR(*high - 128, 30, 2);
  EXPECT_NEAR(128 - *low, 30, 2);
  EXPECT_LT(std::abs(tone.front() - 128), 2);  // faded in from the middle
  const std::vector<uint8_t> tail = stage.FadeOut();
  ASSERT_EQ(tail.size(), size_t(kRate * OutputStage::kFadeMs / 1000));
  int largestStep = std::abs(int(tail.front()) - int(tone.back()));
  for (size_t i = 1; i < tail.size(); ++i) largestStep = std::max(largestStep, std::abs(int(tail[i]) - int(tail[i - 1])));
  EXPECT_LE(largestStep, 3);
  EXPECT_NEAR(tail.back(), 128, 1);
}

}  // namespace
}  // namespace knuffix::platform::hosts
