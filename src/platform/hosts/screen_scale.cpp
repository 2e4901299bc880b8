#include "platform/hosts/screen_scale.h"

#include <algorithm>
#include <cstring>

namespace knuffix::platform::hosts {

void ScreenScaler::MakeTaps(std::vector<Tap>& taps, int sourceLength, int factor, int outLength) {
  // The linear step maps pixel centres of the whole-number enlargement
  // (sourceLength * factor) onto the output, in 1/65536ths.
  const int64_t enlarged = int64_t(sourceLength) * factor;
  taps.resize(size_t(outLength));
  for (int i = 0; i < outLength; ++i) {
    int64_t pos = (int64_t(2 * i + 1) * enlarged << 16) / (2 * int64_t(outLength)) - 32768;
    pos = std::clamp<int64_t>(pos, 0, (enlarged - 1) << 16);
    int64_t at = pos >> 16;
    int64_t next = std::min(at + 1, enlarged - 1);
    Tap& tap = taps[size_t(i)];
    tap.first = int(at / factor);
    tap.second = int(next / factor);
    tap.weight = tap.first == tap.second ? 0 : uint32_t((pos & 0xFFFF) + 128) >> 8;
    if (tap.weight == 256) tap.first = tap.second, tap.weight = 0;
  }
}

namespace {

// Pixels blended: out = a + (b - a) * weight / 256 for every byte. Eight
// bytes at a time, the even and the odd bytes apart in 16-bit lanes, where
// a * (256 - weight) + b * weight stays below 65536.
uint64_t Blend8(uint64_t a, uint64_t b, uint64_t keep, uint64_t weight) {
  constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
  uint64_t even = (((a & kEven) * keep + (b & kEven) * weight) >> 8) & kEven;
  uint64_t odd = (((a >> 8) & kEven) * keep + ((b >> 8) & kEven) * weight) & ~kEven;
  return even | odd;
}

void BlendPixels(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, size_t n) {
  const uint64_t keep = 256 - weight;
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    uint64_t z = Blend8(x, y, keep, weight);
    std::memcpy(out + i, &z, 8);
  }
  if (i < n) out[i] = uint32_t(Blend8(a[i], b[i], keep, weight));
}

}  // namespace

void ScreenScaler::Scale(const uint32_t* src, int w, int h, uint8_t* dst, int dstPitch, int outW,
                         int outH) {
  if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return;
  const int factor = std::max(1, std::min(outW / w, outH / h));
  MakeTaps(columns_, w, factor, outW);
  MakeTaps(rows_, h, factor, outH);
  widened_.resize(size_t(outW) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = src + size_t(y) * size_t(w);
    uint32_t* out = widened_.data() + size_t(y) * size_t(outW);
    for (int x = 0; x < outW; ++x) {
      const Tap& tap = columns_[size_t(x)];
      if (tap.weight == 0) {
        out[x] = in[tap.first];
      } else {
        BlendPixels(in + tap.first, in + tap.second, tap.weight, out + x, 1);
      }
    }
  }
  const size_t rowBytes = size_t(outW) * 4;
  for (int y = 0; y < outH; ++y) {
    const Tap& tap = rows_[size_t(y)];
    const uint32_t* a = widened_.data() + size_t(tap.first) * size_t(outW);
    uint8_t* out = dst + size_t(y) * size_t(dstPitch);
    if (tap.weight == 0) {
      std::memcpy(out, a, rowBytes);
    } else {
      // The locked texture's rows are 4-byte aligned (whole pixels), so
      // its row is written as pixels.
      BlendPixels(a, widened_.data() + size_t(tap.second) * size_t(outW), tap.weight,
                  reinterpret_cast<uint32_t*>(out), size_t(outW));
    }
  }
}

}  // namespace knuffix::platform::hosts
