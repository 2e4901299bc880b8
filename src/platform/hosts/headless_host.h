// The host of tests and measurements: the virtual clock, input from a
// script, text as plain UTF-8 on a stream, and captures into a folder
// (NAME.png or NAME.txt of the screen, audio.wav of the sound card).
// The same script gives the same output and files, byte for byte.
#pragma once
#include <cstdio>
#include <deque>
#include <string>

#include "platform/board/host.h"
#include "platform/hosts/captures.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/video_capture.h"

namespace knuffix::platform::hosts {

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HostOptions options, std::FILE* out = stdout);

  ClockKind Clock() const override { return ClockKind::Virtual; }
  void Attach(Board& board) override;
  void Pump() override;
  void TextOutput(std::string_view text, uint8_t attribute) override;
  void OnRetrace() override;
  void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) override;
  void Finish() override;

 private:
  void Fire(const ScriptEvent& event);
  void Capture(const std::string& name);
  // Typed characters wait here and go into the BIOS buffer one at a time,
  // whenever it is empty, so a long text is not lost to its 15-key limit.
  void FeedKeys();
  void Complain(const std::string& what);

  HostOptions options_;
  std::FILE* out_;
  std::deque<BiosKey> pendingKeys_;
  WavWriter wav_;
  bool wavFailed_ = false;
  VideoCapture video_;  // `capture video.webm` and the like
};

}  // namespace knuffix::platform::hosts
