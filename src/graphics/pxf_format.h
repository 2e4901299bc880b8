// The PXF picture file: header, optional palette, raw or run-length pixel
// data. Pure byte work, shared by the game's loader, the editor and the data
// generator; nothing here touches a board.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace knuffix::graphics::pxf {

constexpr size_t kHeaderSize = 10;
constexpr size_t kPaletteSize = 768;
constexpr uint8_t kRunMarker = 0xFF;
constexpr uint8_t kMaxRun = 255;

using Palette = std::array<uint8_t, kPaletteSize>;

struct Header {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t compressionFlag = 0;  // raw byte 8
  uint8_t paletteFlag = 0;      // raw byte 9
};

// False when the magic string (length byte 3, "PXF") is wrong. Sizes and
// flags are not judged here: the game and the editor test them differently.
bool ParseHeader(std::span<const uint8_t> bytes, Header& header);
std::array<uint8_t, kHeaderSize> EncodeHeader(const Header& header);

// The run-length stream of `pixels` by the writers' rules: the last pixel
// always stands alone, runs of 3 or more and every 0xFF pixel become
// 0xFF, value, count; shorter runs are written as plain bytes.
std::vector<uint8_t> EncodeRuns(std::span<const uint8_t> pixels);

enum class RunStatus {
  Ok,          // every pixel produced
  NeedMore,    // the input ended before the last pixel
  ZeroCount,   // a run with count 0 (no writer produces it)
  PastEnd,     // a run longer than the pixels still missing
};

// Decodes a run-length stream that may arrive in pieces (a run may be split
// between two pieces). Never writes outside `out` and stops at the first
// malformed run; bytes after the last pixel are not consumed.
class RunDecoder {
 public:
  explicit RunDecoder(std::span<uint8_t> out)
      : out_(out), status_(out.empty() ? RunStatus::Ok : RunStatus::NeedMore) {}
  // Consumes input until the picture is complete or the input is used up;
  // returns how many bytes were consumed.
  size_t Feed(std::span<const uint8_t> in);
  RunStatus Status() const { return status_; }

 private:
  enum class Expect { PixelOrMarker, RunValue, RunCount };

  std::span<uint8_t> out_;
  size_t pos_ = 0;
  Expect expect_ = Expect::PixelOrMarker;
  uint8_t runValue_ = 0;
  RunStatus status_;
};

// A whole picture in ordinary memory.
struct Image {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;   // width * height, row by row
  std::optional<Palette> palette;
};

// A complete compressed PXF file (with the palette when the image has one).
std::vector<uint8_t> EncodeFile(const Image& image);

enum class FileStatus { Ok, TooShort, BadMagic, ZeroSize, BadRun, Truncated };

// Which flag bytes count as set: the game takes any non-zero byte, the
// editor only the value 1.
enum class FlagRule { NonZero, OnlyOne };

// What decoding `stream` into `count` pixels would end with, found without
// writing any pixel.
RunStatus ScanRuns(std::span<const uint8_t> stream, size_t count);

// The most pixels `streamBytes` bytes of run-length stream can stand for.
size_t MaxDecodedPixels(size_t streamBytes);

// Reads a whole PXF file, raw or compressed. Bytes after the last pixel are
// ignored. It allocates no more than the data can fill: a file too short
// for the pixels its header claims is Truncated before any allocation.
FileStatus DecodeFile(std::span<const uint8_t> file, Image& image,
                      FlagRule rule = FlagRule::NonZero);

}  // namespace knuffix::graphics::pxf
