// What stands between the sound card's 8-bit output and the sound device,
// as a real card's output stage: a first-order high-pass at a few Hz that
// blocks the level the card sits at (a low mixer volume moves its silence
// far from the middle), so that starting, stopping and every sound after
// silence does not thump; and short fades where the device opens and closes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace knuffix::platform::hosts {

class OutputStage {
 public:
  static constexpr double kCutoffHz = 5;
  static constexpr double kFadeMs = 10;

  explicit OutputStage(uint32_t rate);

  // Unsigned 8-bit samples, filtered in place. The first samples after the
  // stage was made rise from the middle.
  void Process(std::vector<uint8_t>& samples);
  // The samples that take the output from where it stands to the middle.
  std::vector<uint8_t> FadeOut() const;

 private:
  double pole_;
  bool started_ = false;
  double lastIn_ = 0, lastOut_ = 0;
  size_t fadedIn_ = 0, fadeLength_;
};

}  // namespace knuffix::platform::hosts
