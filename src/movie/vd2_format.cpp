/*
 * Packs pictures into movie frames and unpacks them again. On the way out, EncodeMovie passes each
 * picture and the one before it to EncodeFrame, which keeps the output of EncodeRuns only if it is
 * smaller than the raw pixels. On the way back, ParseMovie splits the bytes into frames and
 * DecodePictures draws them in order onto one image. That order matters, because a skip code
 * relies on the pixels left by earlier frames.
 */
#include "movie/vd2_format.h"

#include <algorithm>
#include <cstring>

namespace knuffix::movie::vd2 {

namespace {

// Where the cheapest coding of the pixels from one position on starts.
enum class Step : uint8_t { Literal, Run, Skip };

// Low byte first: 300 (0x012C) is stored as 2C 01. Bits above 16 are dropped, so callers keep
// values within 65535.
void Append16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> next, std::span<const uint8_t> previous) {
  const size_t n = next.size();
  const bool canSkip = previous.size() == n;
  // Shortest codes by dynamic programming from the end. Covering fewer
  // pixels never costs more, so a run or a skip is best taken as long as
  // it goes (at most 256): cost[i] is then the least of three choices.
  std::vector<uint32_t> cost(n + 1, 0), runLength(n + 1, 0), skipLength(n + 1, 0);
  std::vector<Step> step(n);
  for (size_t i = n; i-- > 0;) {
    runLength[i] = i + 1 < n && next[i + 1] == next[i] ? std::min(runLength[i + 1] + 1, kMaxCount) : 1;
    const bool same = canSkip && next[i] == previous[i];
    skipLength[i] = same ? std::min(skipLength[i + 1] + 1, kMaxCount) : 0;

    // A run costs 3 bytes. Three equal pixels of colour 5 tie with three literals and stay
    // literals; a fourth makes the run cheaper, 3 against 4.
    uint32_t best = 3 + cost[i + runLength[i]];
    step[i] = Step::Run;
    // Colours 0xFE and 0xFF would be read back as codes, so even a single such pixel must be a run
    // or a skip.
    if (next[i] < kSkipCode && 1 + cost[i + 1] <= best) {
      best = 1 + cost[i + 1];
      step[i] = Step::Literal;
    }
    // The strict comparison leaves ties with the earlier choice: two unchanged pixels of colour 5
    // stay literals, three become a skip.
    if (skipLength[i] > 0 && 2 + cost[i + skipLength[i]] < best) {
      best = 2 + cost[i + skipLength[i]];
      step[i] = Step::Skip;
    }
    cost[i] = best;
  }

  std::vector<uint8_t> out;
  // cost[0] is the exact output size; the extra element of cost keeps this valid for an empty
  // picture.
  out.reserve(cost[0]);
  for (size_t i = 0; i < n;) {
    switch (step[i]) {
      case Step::Literal:
        out.push_back(next[i]);
        i += 1;
        break;
      case Step::Run:
        out.insert(out.end(), {kRunCode, next[i], uint8_t(runLength[i])});  // 256 wraps to 0
        i += runLength[i];
        break;
      case Step::Skip:
        out.insert(out.end(), {kSkipCode, uint8_t(skipLength[i])});
        i += skipLength[i];
        break;
    }
  }
  return out;
}

std::optional<Frame> EncodeFrame(std::span<const uint8_t> next, std::span<const uint8_t> previous) {
  if (next.empty()) return std::nullopt;  // a frame of size 0 would read as the end marker
  std::vector<uint8_t> runs = EncodeRuns(next, previous);
  Frame frame;
  // On a tie the raw form wins.
  if (runs.size() < next.size()) {
    frame.type = kRunLength;
    frame.data = std::move(runs);
  } else {
    frame.type = kRaw;
    frame.data.assign(next.begin(), next.end());
  }
  if (frame.data.size() > kMaxFrameData) return std::nullopt;
  return frame;
}

std::optional<std::vector<uint8_t>> EncodeMovie(uint16_t width, uint16_t height, const Palette& palette,
                                                const std::vector<std::vector<uint8_t>>& pictures) {
  const size_t pixels = size_t(width) * height;
  std::vector<uint8_t> out = {'V', 'D', '2'};
  Append16(out, width);
  Append16(out, height);
  out.insert(out.end(), palette.begin(), palette.end());
  const std::vector<uint8_t>* previous = nullptr;
  for (const auto& picture : pictures) {
    if (picture.size() != pixels) return std::nullopt;
    std::optional<Frame> frame =
        previous ? EncodeFrame(picture, *previous) : EncodeFrame(picture);
    if (!frame) return std::nullopt;
    out.push_back(frame->type);
    Append16(out, uint32_t(frame->data.size()));
    out.insert(out.end(), frame->data.begin(), frame->data.end());
    // Points into the caller's list, so no picture is copied. While it is null, the first frame is
    // coded without skips.
    previous = &picture;
  }
  out.insert(out.end(), {kRaw, 0, 0});  // the end marker
  return out;
}

ParseStatus ParseMovie(std::span<const uint8_t> file, MovieFile& movie) {
  // Clears results of an earlier parse, so after a failure only frames from this file remain.
  movie = MovieFile{};
  if (file.size() < kMagicSize || std::memcmp(file.data(), "VD2", kMagicSize) != 0)
    return ParseStatus::BadMagic;
  if (file.size() < kHeaderSize) return ParseStatus::Truncated;
  movie.width = uint16_t(file[3] | file[4] << 8);
  movie.height = uint16_t(file[5] | file[6] << 8);
  std::copy_n(file.begin() + 7, kPaletteSize, movie.palette.begin());
  size_t at = kHeaderSize;
  while (true) {
    // `at` never passes the file size, so this unsigned subtraction cannot wrap.
    if (file.size() - at < kFrameHeaderSize) return ParseStatus::Truncated;
    const uint8_t type = file[at];
    const size_t size = size_t(file[at + 1] | file[at + 2] << 8);
    at += kFrameHeaderSize;
    if (size == 0) return ParseStatus::Ok;
    if (file.size() - at < size) return ParseStatus::Truncated;
    movie.frames.push_back({type, std::vector<uint8_t>(file.begin() + at, file.begin() + at + size)});
    at += size;
  }
}

namespace {

// Writes decoded pixels into an image, one after the other.
struct ImageSink {
  // Has no bounds checks of its own: DecodeRuns clips counts to the pixel limit, which DrawFrame
  // keeps within the image.
  std::span<uint8_t> image;
  size_t at = 0;
  void Put(uint8_t colour, uint32_t count) {
    std::fill_n(image.begin() + at, count, colour);
    at += count;
  }
  void Copy(const uint8_t* colours, uint32_t count) {
    std::copy_n(colours, count, image.begin() + at);
    at += count;
  }
  void Skip(uint32_t count) { at += count; }
};

}  // namespace

void DrawFrame(const Frame& frame, uint16_t width, uint16_t height, std::span<uint8_t> image) {
  const uint32_t pixels = std::min<uint32_t>(uint32_t(width) * height, uint32_t(image.size()));
  if (frame.type == kRaw) {
    std::copy_n(frame.data.begin(), std::min<size_t>(pixels, frame.data.size()), image.begin());
  } else if (frame.type == kRunLength) {
    ImageSink sink{image};
    DecodeRuns(frame.data, pixels, sink);
  }
}

std::vector<std::vector<uint8_t>> DecodePictures(const MovieFile& movie) {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint8_t> image(size_t(movie.width) * movie.height, 0);
  for (const Frame& frame : movie.frames) {
    DrawFrame(frame, movie.width, movie.height, image);
    // Stores a copy; `image` itself carries over as the base for the next frame.
    pictures.push_back(image);
  }
  return pictures;
}

}  // namespace knuffix::movie::vd2
