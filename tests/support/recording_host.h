// A host for unit tests: the virtual clock, and the text layer's output
// kept as lines (code page 437) instead of printed.
#pragma once
#include <string>
#include <vector>

#include "platform/board/host.h"

namespace knuffix::testing {

class RecordingHost : public platform::Host {
 public:
  platform::ClockKind Clock() const override { return platform::ClockKind::Virtual; }
  void TextOutput(std::string_view text, uint8_t) override { stream += text; }
  void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) override {
    sound.insert(sound.end(), samples, samples + count);
    soundRate = rate;
  }
  // The complete lines written so far, without their '\n', as UTF-8.
  std::vector<std::string> Lines() const;

  std::string stream;
  std::vector<uint8_t> sound;
  uint32_t soundRate = 0;
};

}  // namespace knuffix::testing
