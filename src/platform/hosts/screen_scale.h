// Enlarges a screen of 4-byte pixels to the window's area: by the largest
// whole number that fits, with sharp pixels, then linearly the rest of the
// way, so each row and column differs from the others by no more than a
// soft edge. Done on the processor into the texture the window shows 1:1,
// rows blended eight bytes at a time.
#pragma once
#include <cstdint>
#include <vector>

namespace knuffix::platform::hosts {

class ScreenScaler {
 public:
  // `src` holds `w` x `h` pixels row after row; `dst` has room for `outH`
  // rows of `outW` pixels, `dstPitch` bytes apart.
  void Scale(const uint32_t* src, int w, int h, uint8_t* dst, int dstPitch, int outW, int outH);

 private:
  // Where an output row or column samples: two source lines and the second's weight (0-256).
  struct Tap {
    int first = 0, second = 0;
    uint32_t weight = 0;
  };
  static void MakeTaps(std::vector<Tap>& taps, int sourceLength, int factor, int outLength);

  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> widened_;  // every source row scaled to the output width
};

}  // namespace knuffix::platform::hosts
