// A movie file played by the player on a board, checked against the pure
// parser and decoder: the flags at the end follow from how the file ends,
// the destination shows the decoded pictures, nothing around the
// destination's segment is written, and the frame buffer is given back.
// Shared by the robustness run and the coverage-guided target.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "movie/vd2_format.h"

namespace knuffix::fuzz {

class Vd2Playback {
 public:
  static constexpr uint32_t kGuard = 1024;
  static constexpr uint32_t kSegment = 0x10000;

  Vd2Playback(platform::Board& board, movie::MoviePlayer& player) : board_(board), player_(player) {
    block_ = board.dos.GetMem(kSegment + 2 * kGuard);
  }

  // Plays the movie already written as `fileName` (the bytes of `file`);
  // "" when all is as expected, else what went wrong.
  std::string Check(const char* fileName, const std::vector<uint8_t>& file) {
    namespace vd2 = movie::vd2;
    if (block_.IsNull()) return "no destination block";
    vd2::MovieFile parsed;
    const vd2::ParseStatus status = vd2::ParseMovie(file, parsed);
    const bool headerWhole = status != vd2::ParseStatus::BadMagic && file.size() >= vd2::kHeaderSize;
    const size_t pixels = size_t(parsed.width) * parsed.height;
    const platform::FarPtr start{uint16_t(block_.seg + kGuard / 16), block_.off};

    // First pass: rows one after the other (lineWidth = width), compared
    // with the decoder's last picture where it fits the segment.
    bool error = false;
    std::string fault = Play(fileName, file.size(), start, parsed.width, 0, 0, error);
    if (fault.empty() && error != (status != vd2::ParseStatus::Ok))
      fault = "movieError does not match the file";
    if (fault.empty() && headerWhole && pixels <= kSegment) {
      std::vector<uint8_t> expected(kSegment, 0);
      const auto pictures = vd2::DecodePictures(parsed);
      if (!pictures.empty()) std::copy(pictures.back().begin(), pictures.back().end(), expected.begin());
      std::vector<uint8_t> shown(kSegment);
      board_.mem.ReadBlock(start.Linear(), shown.data(), shown.size());
      if (shown != expected) fault = "the destination differs from the decoded picture";
    }
    if (!fault.empty()) return fault;
    // Second pass: the game's placement, 20 rows down a 320-byte line.
    return Play(fileName, file.size(), start, 320, 0, 20, error);
  }

 private:
  // Opens, plays to the end and closes again; `error` is movieError at the end.
  std::string Play(const char* fileName, size_t fileSize, platform::FarPtr start, uint16_t lineWidth,
                   uint16_t x, uint16_t y, bool& error) {
    board_.mem.Fill(block_.Linear(), 0xAA, kSegment + 2 * kGuard);
    board_.mem.Fill(start.Linear(), 0, kSegment);
    const uint32_t freeBefore = board_.dos.LargestFreeBlock();
    player_.OpenMovie(fileName, start, lineWidth, x, y);
    // Every frame takes at least its 3-byte header from the file.
    for (size_t n = 0; !player_.movieEnded; ++n) {
      if (n > fileSize) return "the movie never ends";
      player_.ShowNextFrame();
    }
    if (player_.movieError && player_.fileOpen) return "a failed movie keeps its file open";
    std::vector<uint8_t> guard(kGuard);
    for (uint32_t at : {block_.Linear(), block_.Linear() + kGuard + kSegment}) {
      board_.mem.ReadBlock(at, guard.data(), guard.size());
      for (uint8_t v : guard)
        if (v != 0xAA) return "a byte outside the destination's segment was written";
    }
    error = player_.movieError;
    player_.CloseMovie();
    if (board_.dos.LargestFreeBlock() != freeBefore) return "the frame buffer was not given back";
    return "";
  }

  platform::Board& board_;
  movie::MoviePlayer& player_;
  platform::FarPtr block_;
};

}  // namespace knuffix::fuzz
