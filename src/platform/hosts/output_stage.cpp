#include "platform/hosts/output_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace knuffix::platform::hosts {

OutputStage::OutputStage(uint32_t rate)
    : pole_(1.0 - 2.0 * std::numbers::pi * kCutoffHz / double(std::max<uint32_t>(rate, 1))),
      fadeLength_(size_t(double(rate) * kFadeMs / 1000.0)) {}

void OutputStage::Process(std::vector<uint8_t>& samples) {
  for (uint8_t& sample : samples) {
    const double in = double(sample) - 128.0;
    // The card's level before the first sample is taken as its own, so the
    // stage starts quiet instead of with a step.
    if (!started_) lastIn_ = in, started_ = true;
    double out = in - lastIn_ + pole_ * lastOut_;
    lastIn_ = in;
    lastOut_ = out;
    if (fadedIn_ < fadeLength_) out *= double(fadedIn_++) / double(fadeLength_);
    sample = uint8_t(std::clamp(std::lround(out + 128.0), 0l, 255l));
  }
}

std::vector<uint8_t> OutputStage::FadeOut() const {
  std::vector<uint8_t> tail(fadeLength_);
  for (size_t i = 0; i < tail.size(); ++i) {
    const double left = double(tail.size() - i) / double(tail.size() + 1);
    tail[i] = uint8_t(std::clamp(std::lround(128.0 + lastOut_ * left), 0l, 255l));
  }
  return tail;
}

}  // namespace knuffix::platform::hosts
