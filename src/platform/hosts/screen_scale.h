// Enlarges a screen of 4-byte pixels to the window's area: with sharp
// pixels by the whole number at or above the target (for each direction),
// then linearly down to the target, so that a pixel's edge is blurred
// across at most one output pixel and every row and column keeps its
// width within one. Done on the processor straight into the window's pixels.
// Only the output rows that show a given band of source rows need be
// scaled again, so a frame in which little changed costs little.
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace knuffix::platform::hosts {

class ScreenScaler {
 public:
  // Output rows [first, end).
  struct RowSpan {
    int first = 0, end = 0;
  };

  // `src` holds `w` x `h` pixels row after row; `dst` has room for `outH`
  // rows of `outW` pixels, `dstPitch` bytes apart (a multiple of 4). Writes
  // every output row that samples a source row of [firstRow, lastRow] and
  // returns them; the other rows of `dst` stay as they are.
  RowSpan Scale(const uint32_t* src, int w, int h, uint8_t* dst, int dstPitch, int outW, int outH,
                int firstRow, int lastRow);
  // The whole screen.
  RowSpan Scale(const uint32_t* src, int w, int h, uint8_t* dst, int dstPitch, int outW, int outH) {
    return Scale(src, w, h, dst, dstPitch, outW, outH, 0, h - 1);
  }

 private:
  // Where an output row or column samples: two source lines and the second's weight (0-256).
  struct Tap {
    int first = 0, second = 0;
    uint32_t weight = 0;
  };
  // Output columns in runs: `count` copies of one source pixel, or one
  // pixel blended from two (weight above 0).
  struct ColumnRun {
    int first = 0, second = 0, count = 0;
    uint32_t weight = 0;
  };
  static void MakeTaps(std::vector<Tap>& taps, int sourceLength, int factor, int outLength);
  void Plan(int w, int h, int outW, int outH);
  // One source row scaled to the output width.
  void Widen(const uint32_t* in, uint32_t* out) const;

  int planW_ = 0, planH_ = 0, planOutW_ = 0, planOutH_ = 0;
  int uniformFactor_ = 0;  // the output width is the source's times this, with no blended column
  // The smallest whole number that enlarges `source` to at least `target`.
  static int FactorAtOrAbove(int source, int target);
  std::vector<ColumnRun> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> widened_;  // a source row at the output width
  std::vector<uint32_t> blended_;  // two source rows blended, at the source width
};

// The rows in which two frames of `h` rows of `rowBytes` bytes differ, as
// bands of first and last row; bands only a few rows apart are joined,
// since each band costs a call to the display. A frame of another size
// differs everywhere.
void ChangedRowBands(std::span<const uint8_t> now, std::span<const uint8_t> before,
                     size_t rowBytes, int h, std::vector<std::pair<int, int>>& bands);

}  // namespace knuffix::platform::hosts
