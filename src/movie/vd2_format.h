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

// The shortest run-length codes for `next`. With `previous` (the pixels
// shown before, the same size) unchanged stretches may become skips;
// without it every pixel is written.
std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> next, std::span<const uint8_t> previous = {});

// The smaller of the raw frame and the run-length frame; nothing when
// neither fits into kMaxFrameData bytes or there are no pixels.
std::optional<Frame> EncodeFrame(std::span<const uint8_t> next, std::span<const uint8_t> previous = {});

// A whole file: every picture (width x height pixels each) a frame coded
// against the one before it, then the end marker. Nothing when a picture
// has the wrong size or a frame does not fit.
std::optional<std::vector<uint8_t>> EncodeMovie(uint16_t width, uint16_t height, const Palette& palette,
                                                const std::vector<std::vector<uint8_t>>& pictures);

// Decodes run-length codes for `pixels` pixels into a sink with
// Put(colour, count), Copy(colours, count) and Skip(count). Counts never reach past the last
// pixel: decoding stops there, also inside a run, and ignores the rest of
// the data; it also stops where the data ends, also inside a code.
// Returns the pixels covered.
template <class Sink>
uint32_t DecodeRuns(std::span<const uint8_t> data, uint32_t pixels, Sink& sink) {
  uint32_t done = 0;
  size_t i = 0;
  while (done < pixels && i < data.size()) {
    const uint8_t code = data[i];
    if (code != kRunCode && code != kSkipCode) {
      // A stretch of single pixels goes to the sink in one piece.
      size_t n = 1;
      while (n < pixels - done && i + n < data.size() && data[i + n] != kRunCode && data[i + n] != kSkipCode) ++n;
      sink.Copy(data.data() + i, uint32_t(n));
      done += uint32_t(n);
      i += n;
      continue;
    }
    const size_t length = code == kRunCode ? 3 : 2;
    if (data.size() - i < length) break;  // a code cut off by the end of the data
    uint32_t count = data[i + length - 1];
    if (count == 0) count = kMaxCount;
    if (count > pixels - done) count = pixels - done;
    if (code == kRunCode)
      sink.Put(data[i + 1], count);
    else
      sink.Skip(count);
    done += count;
    i += length;
  }
  return done;
}

// A movie read into ordinary memory, for tools and tests.
struct MovieFile {
  uint16_t width = 0;
  uint16_t height = 0;
  Palette palette{};
  std::vector<Frame> frames;  // up to the end marker
};

enum class ParseStatus { Ok, BadMagic, Truncated };

// Reads the header and every frame up to the end marker. Truncated: the
// header, a frame header or a frame's data is cut short (the frames before
// it are kept).
ParseStatus ParseMovie(std::span<const uint8_t> file, MovieFile& movie);

// Draws one frame onto `image` (width x height, the picture shown so far):
// raw data as far as it goes, run-length codes as DecodeRuns reads them,
// other types not at all.
void DrawFrame(const Frame& frame, uint16_t width, uint16_t height, std::span<uint8_t> image);

// Every picture of a movie: the frames drawn one after the other onto a
// picture that starts as colour 0.
std::vector<std::vector<uint8_t>> DecodePictures(const MovieFile& movie);

}  // namespace knuffix::movie::vd2
