#include "platform/hosts/screen_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// out = (a * (256 - weight) + b * weight) / 256 for every byte; the sum
// stays below 65536, so 16-bit lanes hold it.
uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= ((x * (256 - weight) + y * weight) >> 8) << shift;
  }
  return out;
}

void BlendPixels(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(short(256 - weight));
  const __m128i take = _mm_set1_epi16(short(weight));
  for (; i + 4 <= n; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), keep),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(y, zero), take));
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), keep),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(y, zero), take));
    __m128i blended = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), blended);
  }
#endif
  for (; i < n; ++i) out[i] = BlendPixel(a[i], b[i], weight);
}

// A finished row goes to the window's memory, which the display reads next
// (from another process, as a rule): written past the caches, so that
// writing it reads nothing first and the caches keep what is used again.
void WriteRow(uint32_t* out, const uint32_t* in, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  if (reinterpret_cast<uintptr_t>(out) % 16 == 0) {
    for (; i + 4 <= n; i += 4) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), p);
    }
  }
#endif
  std::memcpy(out + i, in + i, (n - i) * 4);
}

}  // namespace

int ScreenScaler::FactorAtOrAbove(int source, int target) {
  return std::max(1, (target + source - 1) / source);
}

void ScreenScaler::Plan(int w, int h, int outW, int outH) {
  if (w == planW_ && h == planH_ && outW == planOutW_ && outH == planOutH_) return;
  planW_ = w, planH_ = h, planOutW_ = outW, planOutH_ = outH;
  const int factor = FactorAtOrAbove(w, outW);
  std::vector<Tap> taps;
  MakeTaps(taps, w, factor, outW);
  columns_.clear();
  for (const Tap& tap : taps) {
    if (tap.weight == 0 && !columns_.empty() && columns_.back().weight == 0 &&
        columns_.back().first == tap.first) {
      ++columns_.back().count;
    } else {
      columns_.push_back({tap.first, tap.second, 1, tap.weight});
    }
  }
  uniformFactor_ = outW == w * factor ? factor : 0;
  MakeTaps(rows_, h, FactorAtOrAbove(h, outH), outH);
  widened_.resize(size_t(outW));
  blended_.resize(size_t(w));
}

void ScreenScaler::Widen(const uint32_t* in, uint32_t* out) const {
#if defined(__SSE2__)
  // A window a whole number of times as wide: four pixels at a time.
  if (uniformFactor_ >= 2 && uniformFactor_ <= 4) {
    const int w = planW_;
    int x = 0;
    for (; x + 4 <= w; x += 4, out += 4 * uniformFactor_) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      __m128i* o = reinterpret_cast<__m128i*>(out);
      if (uniformFactor_ == 2) {
        _mm_storeu_si128(o, _mm_unpacklo_epi32(p, p));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(p, p));
      } else if (uniformFactor_ == 3) {
        _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));
      } else {
        _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 0, 0, 0)));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 2, 2)));
        _mm_storeu_si128(o + 3, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 3)));
      }
    }
    for (; x < w; ++x, out += uniformFactor_) std::fill_n(out, uniformFactor_, in[x]);
    return;
  }
#endif
  for (const ColumnRun& run : columns_) {
    const uint32_t pixel = in[run.first];
    if (run.weight != 0) {
      *out = BlendPixel(pixel, in[run.second], run.weight);
    } else {
      std::fill_n(out, run.count, pixel);
    }
    out += run.count;
  }
}

ScreenScaler::RowSpan ScreenScaler::Scale(const uint32_t* src, int w, int h, uint8_t* dst,
                                          int dstPitch, int outW, int outH, int firstRow,
                                          int lastRow) {
  if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return {};
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, h - 1);
  if (firstRow > lastRow) return {};
  Plan(w, h, outW, outH);
  // The rows' taps rise with the row, so the rows that show the band lie together.
  auto begin = std::partition_point(rows_.begin(), rows_.end(),
                                    [&](const Tap& tap) { return tap.second < firstRow; });
  auto end = std::partition_point(begin, rows_.end(),
                                  [&](const Tap& tap) { return tap.first <= lastRow; });
  const RowSpan span{int(begin - rows_.begin()), int(end - rows_.begin())};
  int widenedRow = -1;  // the source row in widened_, if any
  for (int y = span.first; y < span.end; ++y) {
    const Tap& tap = rows_[size_t(y)];
    const uint32_t* first = src + size_t(tap.first) * size_t(w);
    if (tap.weight == 0) {
      // A source row shows sharp in two or more rows: widened once.
      if (widenedRow != tap.first) Widen(first, widened_.data());
      widenedRow = tap.first;
    } else {
      // Blended before it is widened: a third of the work at three times.
      BlendPixels(first, src + size_t(tap.second) * size_t(w), tap.weight, blended_.data(),
                  size_t(w));
      Widen(blended_.data(), widened_.data());
      widenedRow = -1;
    }
    // The window's rows start on whole pixels, so a row is written as pixels.
    WriteRow(reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dstPitch)), widened_.data(),
             size_t(outW));
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streamed rows are in memory before the display reads them
#endif
  return span;
}

void ChangedRowBands(std::span<const uint8_t> now, std::span<const uint8_t> before,
                     size_t rowBytes, int h, std::vector<std::pair<int, int>>& bands) {
  constexpr int kJoinGap = 8;
  bands.clear();
  if (rowBytes == 0 || h <= 0 || now.size() < rowBytes * size_t(h)) return;
  if (before.size() != now.size()) {
    bands.push_back({0, h - 1});
    return;
  }
  for (int y = 0; y < h; ++y) {
    const size_t at = size_t(y) * rowBytes;
    if (std::memcmp(now.data() + at, before.data() + at, rowBytes) == 0) continue;
    if (!bands.empty() && y - bands.back().second <= kJoinGap) {
      bands.back().second = y;
    } else {
      bands.push_back({y, y});
    }
  }
}

}  // namespace knuffix::platform::hosts
