// The VD2 movie file: "VD2", width, height, a 768-byte palette, then frames
// of a 3-byte header (type, 16-bit data size) and their data; a frame header
// with size 0 ends the movie. Pure byte work, shared by the player, the data
// generator and the tests; nothing here touches a board.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace knuffix::movie::vd2 {

constexpr size_t kMagicSize = 3;
constexpr size_t kPaletteSize = 768;
constexpr size_t kHeaderSize = kMagicSize + 4 + kPaletteSize;  // 775
constexpr size_t kFrameHeaderSize = 3;
constexpr uint32_t kMaxFrameData = 65535;
constexpr uint8_t kRaw = 0;
constexpr uint8_t kRunLength = 1;
constexpr uint8_t kRunCode = 0xFF;   // 0xFF colour count: count pixels of colour
constexpr uint8_t kSkipCode = 0xFE;  // 0xFE count: count pixels left as they are
constexpr uint32_t kMaxCount = 256;  // a count byte of 0 means 256

using Palette = std::array<uint8_t, kPaletteSize>;

struct Frame {
  uint8_t type = kRaw;
  std::vector<uint8_t> data;
};

// Run-length codes for `next`. With `previous` (the pixels shown before,
// the same size) unchanged stretches become skips; without it every pixel
// is written.
std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> next, std::span<const uint8_t> previous = {});

// The smaller of the raw frame and the run-length frame; nothing when
// neither fits into kMaxFrameData bytes.
std::optional<Frame> EncodeFrame(std::span<const uint8_t> next, std::span<const uint8_t> previous = {});

// A whole file: every picture (width x height pixels each) a frame coded
// against the one before it, then the end marker. Nothing when a picture
// has the wrong size or a frame does not fit.
std::optional<std::vector<uint8_t>> EncodeMovie(uint16_t width, uint16_t height, const Palette& palette,
                                                const std::vector<std::vector<uint8_t>>& pictures);

// Decodes run-length codes for `pixels` pixels into a sink with
// Put(colour, count) and Skip(count); counts never reach past the last
// pixel. Stops at the last pixel (the rest of the data is ignored) or where
// the data ends, also inside a code. Returns the pixels covered.
template <class Sink>
uint32_t DecodeRuns(std::span<const uint8_t> data, uint32_t pixels, Sink& sink) {
  uint32_t done = 0;
  size_t i = 0;
  while (done < pixels && i < data.size()) {
    const uint8_t code = data[i];
    uint32_t count = 1;
    if (code == kRunCode || code == kSkipCode) {
      const size_t need = code == kRunCode ? 3 : 2;
      if (data.size() - i < need) break;  // a code cut off by the end of the data
      count = data[i + need - 1];
      if (count == 0) count = kMaxCount;
    }
    if (count > pixels - done) count = pixels - done;
    if (code == kRunCode) {
      sink.Put(data[i + 1], count);
      i += 3;
    } else if (code == kSkipCode) {
      sink.Skip(count);
      i += 2;
    } else {
      sink.Put(code, 1);
      i += 1;
    }
    done += count;
  }
  return done;
}

// A movie read into ordinary memory, for tools and tests.
struct Movie {
  uint16_t width = 0;
  uint16_t height = 0;
  Palette palette{};
  std::vector<Frame> frames;  // up to the end marker
  bool ended = false;         // the end marker was found
};

enum class ParseStatus { Ok, BadMagic, Truncated };

// Reads the header and every frame up to the end marker (or the end of
// the file: then `ended` stays false and the status is Truncated).
ParseStatus ParseMovie(std::span<const uint8_t> file, Movie& movie);

// Draws one frame onto `image` (width x height, the picture shown so far):
// raw data as far as it goes, run-length codes as DecodeRuns reads them,
// other types not at all.
void DrawFrame(const Frame& frame, uint16_t width, uint16_t height, std::span<uint8_t> image);

}  // namespace knuffix::movie::vd2
