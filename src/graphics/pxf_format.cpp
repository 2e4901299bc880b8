/*
 * Converts pictures between memory and PXF bytes. EncodeFile joins a header, an optional palette
 * and the output of EncodeRuns. DecodeFile checks the header, takes the palette, compares the size
 * of the data with the claimed pixel count and only then allocates and fills the pixels, through
 * RunDecoder when they are compressed. RunDecoder keeps its state between calls of Feed, while
 * ScanRuns judges a whole stream in one pass without output.
 */
#include "graphics/pxf_format.h"

#include <algorithm>
#include <cstring>

namespace knuffix::graphics::pxf {

bool ParseHeader(std::span<const uint8_t> bytes, Header& header) {
  if (bytes.size() < kHeaderSize) return false;
  if (bytes[0] != 3 || bytes[1] != 'P' || bytes[2] != 'X' || bytes[3] != 'F') return false;
  // Sizes are stored low byte first: the bytes 0x40 0x01 give 320.
  header.width = uint16_t(bytes[4] | (bytes[5] << 8));
  header.height = uint16_t(bytes[6] | (bytes[7] << 8));
  header.compressionFlag = bytes[8];
  header.paletteFlag = bytes[9];
  return true;
}

std::array<uint8_t, kHeaderSize> EncodeHeader(const Header& header) {
  return {3,
          'P',
          'X',
          'F',
          uint8_t(header.width),
          uint8_t(header.width >> 8),
          uint8_t(header.height),
          uint8_t(header.height >> 8),
          header.compressionFlag,
          header.paletteFlag};
}

std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> pixels) {
  std::vector<uint8_t> out;
  out.reserve(pixels.size() / 2 + 16);
  const size_t n = pixels.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t v = pixels[i];
    size_t len = 1;
    // The last pixel never joins a run, so it always forms its own.
    while (i + len < n && pixels[i + len] == v && len < kMaxRun && i + len != n - 1) ++len;
    // A lone 0xFF pixel also needs the three-byte form, since the decoder would take it for a
    // marker. Four pixels of 7 become 0xFF 7 3 and then a plain 7, because the last one stays
    // apart.
    if (len >= 3 || v == kRunMarker) {
      out.push_back(kRunMarker);
      out.push_back(v);
      out.push_back(uint8_t(len));
    } else {
      out.insert(out.end(), len, v);
    }
    i += len;
  }
  return out;
}

size_t RunDecoder::Feed(std::span<const uint8_t> in) {
  size_t used = 0;
  while (status_ == RunStatus::NeedMore && used < in.size()) {
    const uint8_t b = in[used++];
    // expect_ outlives the call: a piece that ends after 0xFF 7 leaves it at RunCount, and the
    // first byte of the next piece is the count.
    switch (expect_) {
      case Expect::PixelOrMarker:
        if (b == kRunMarker) {
          expect_ = Expect::RunValue;
        } else {
          out_[pos_++] = b;
        }
        break;
      case Expect::RunValue:
        runValue_ = b;
        expect_ = Expect::RunCount;
        break;
      case Expect::RunCount:
        expect_ = Expect::PixelOrMarker;
        if (b == 0) {
          status_ = RunStatus::ZeroCount;
        } else if (b > out_.size() - pos_) {
          status_ = RunStatus::PastEnd;
        } else {
          std::memset(out_.data() + pos_, runValue_, b);
          pos_ += b;
        }
        break;
    }
    // Tested after each input byte, so the loop ends before a plain pixel could be written past
    // out_; an error status set above is kept.
    if (status_ == RunStatus::NeedMore && pos_ == out_.size()) status_ = RunStatus::Ok;
  }
  return used;
}

std::vector<uint8_t> EncodeFile(const Image& image) {
  // Both flags are written as 1 or 0, so the file reads the same under either FlagRule.
  Header h{image.width, image.height, 1, uint8_t(image.palette ? 1 : 0)};
  const auto head = EncodeHeader(h);
  const auto runs = EncodeRuns(image.pixels);
  const size_t paletteBytes = image.palette ? kPaletteSize : 0;
  std::vector<uint8_t> out(kHeaderSize + paletteBytes + runs.size());
  std::copy(head.begin(), head.end(), out.begin());
  if (image.palette) std::copy(image.palette->begin(), image.palette->end(), out.begin() + kHeaderSize);
  std::copy(runs.begin(), runs.end(), out.begin() + long(kHeaderSize + paletteBytes));
  return out;
}

RunStatus ScanRuns(std::span<const uint8_t> stream, size_t count) {
  size_t produced = 0;
  for (size_t i = 0; i < stream.size() && produced < count;) {
    if (stream[i] != kRunMarker) {
      ++produced, ++i;
      continue;
    }
    // A run cut off by the end of the stream gives no pixels, and the shortfall comes out as
    // NeedMore, as it does in RunDecoder.
    if (stream.size() - i < 3) break;
    const uint8_t run = stream[i + 2];
    if (run == 0) return RunStatus::ZeroCount;
    if (run > count - produced) return RunStatus::PastEnd;
    produced += run;
    i += 3;
  }
  return produced == count ? RunStatus::Ok : RunStatus::NeedMore;
}

// For 7 bytes the bound is two runs of 255 plus one plain pixel, 511.
size_t MaxDecodedPixels(size_t streamBytes) {
  // A run of three bytes gives at most 255 pixels; one or two bytes left
  // over give one pixel each.
  return streamBytes / 3 * kMaxRun + streamBytes % 3;
}

FileStatus DecodeFile(std::span<const uint8_t> file, Image& image, FlagRule rule) {
  Header h;
  if (file.size() < kHeaderSize) return FileStatus::TooShort;
  if (!ParseHeader(file, h)) return FileStatus::BadMagic;
  if (h.width == 0 || h.height == 0) return FileStatus::ZeroSize;
  // A flag byte of 2 is set under NonZero but not under OnlyOne.
  auto isSet = [rule](uint8_t flag) { return rule == FlagRule::NonZero ? flag != 0 : flag == 1; };
  size_t pos = kHeaderSize;
  std::optional<Palette> palette;
  if (isSet(h.paletteFlag)) {
    if (file.size() - pos < kPaletteSize) return FileStatus::Truncated;
    palette.emplace();
    std::copy_n(file.begin() + pos, kPaletteSize, palette->begin());
    pos += kPaletteSize;
  }
  const size_t count = size_t(h.width) * h.height;
  auto data = file.subspan(pos);
  const bool compressed = isSet(h.compressionFlag);
  // The pixels are allocated only when the data could produce them all, so
  // a short file claiming a huge picture fails at once, without taking the
  // memory its header asks for.
  if (!compressed && data.size() < count) return FileStatus::Truncated;
  // ScanRuns cannot return Ok here, so a result other than NeedMore is a malformed run.
  if (compressed && count > MaxDecodedPixels(data.size()))
    return ScanRuns(data, count) == RunStatus::NeedMore ? FileStatus::Truncated : FileStatus::BadRun;
  std::vector<uint8_t> pixels(count);
  if (compressed) {
    RunDecoder dec(pixels);
    dec.Feed(data);
    switch (dec.Status()) {
      case RunStatus::Ok: break;
      case RunStatus::NeedMore: return FileStatus::Truncated;
      default: return FileStatus::BadRun;
    }
  } else {
    if (data.size() < count) return FileStatus::Truncated;
    std::copy_n(data.begin(), count, pixels.begin());
  }
  // image is changed only from here on, so a failed decode leaves the caller's picture as it was.
  image.width = h.width;
  image.height = h.height;
  image.pixels = std::move(pixels);
  image.palette = palette;
  return FileStatus::Ok;
}

}  // namespace knuffix::graphics::pxf
