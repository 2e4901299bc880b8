// A video of a headless run (`capture video.webm`, `.mp4` or `.gif` in its
// script): every frame the VGA shows from then on, one at each retrace (70
// a second), enlarged with sharp pixels to 4:3, and the sound card's output
// beside it, through ffmpeg. The frames go to it on a pipe as they come;
// the sound, gathered on the board's clock, follows on a pipe when the run
// ends, into the finished file (a GIF has none).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/rate_converter.h"

namespace knuffix::platform {
class Vga;
}

namespace knuffix::platform::hosts {

class VideoCapture {
 public:
  // A capture name that asks for a video: `video`, or any name ending in
  // .webm, .mp4 or .gif. `file` is then the name with its extension.
  static bool IsVideoName(const std::string& name, std::string& file);

  // Starts ffmpeg for `path` at board time `nowNs`; false with a reason.
  bool Start(const std::string& path, uint64_t nowNs, std::string& error);
  bool Active() const { return encoder_ > 0; }
  void OnRetrace(const Vga& vga);
  void OnSound(const uint8_t* samples, size_t count, uint32_t rate, uint64_t nowNs);
  // Ends the video at board time `nowNs`; false with a reason.
  bool Finish(uint64_t nowNs, std::string& error);
  ~VideoCapture();

  static constexpr int kWidth = 320, kHeight = 200, kFramesPerSecond = 70;
  static constexpr uint32_t kAudioRate = 44100;

 private:
  std::string path_, partPath_, logPath_;
  bool gif_ = false;
  pid_t encoder_ = 0;
  int frames_ = -1;  // the pipe to the encoder
  uint64_t startNs_ = 0;
  uint64_t frameCount_ = 0;
  std::vector<uint8_t> frame_;
  std::vector<uint8_t> audio_;  // at kAudioRate, from startNs_
  std::vector<uint8_t> converted_;
  RateConverter converter_;
};

}  // namespace knuffix::platform::hosts
