#include "movie/movie_player.h"

#include <algorithm>
#include <cstring>

namespace knuffix::movie {

using platform::OpenMode;
namespace doserr = platform::doserr;

namespace {

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr int kDiskReadError = 100;

// Where the next pixel goes: an offset that wraps within the destination's
// segment, as 16-bit offset arithmetic does, and the pixels left in the row.
// Every write therefore stays inside that one 64 KB segment.
class Cursor {
 public:
  Cursor(platform::Memory& mem, FarPtr start, uint16_t width, uint16_t rowSkip)
      : mem_(mem), base_(uint32_t(start.seg) * 16), offset_(start.off), width_(width),
        rowSkip_(rowSkip), rowLeft_(width) {}

  void Put(uint8_t colour, uint32_t count) {
    Walk(count, [&](uint32_t linear, uint32_t n, uint32_t) { mem_.Fill(linear, colour, n); });
  }
  void Skip(uint32_t count) {
    Walk(count, [](uint32_t, uint32_t, uint32_t) {});
  }
  void Copy(const uint8_t* source, uint32_t count) {
    Walk(count, [&](uint32_t linear, uint32_t n, uint32_t done) { mem_.WriteBlock(linear, source + done, n); });
  }

 private:
  // Calls `write`(linear address, count, pixels done before) for each
  // stretch that lies within one row and does not cross the segment's end.
  template <class Write>
  void Walk(uint32_t count, Write write) {
    uint32_t done = 0;
    while (done < count) {
      const uint32_t n = std::min({count - done, uint32_t(rowLeft_), 0x10000u - offset_});
      if (n == 0) return;  // a movie 0 pixels wide
      write(base_ + offset_, n, done);
      done += n;
      offset_ = uint16_t(offset_ + n);
      rowLeft_ = uint16_t(rowLeft_ - n);
      if (rowLeft_ == 0) {
        offset_ = uint16_t(offset_ + rowSkip_);
        rowLeft_ = width_;
      }
    }
  }

  platform::Memory& mem_;
  uint32_t base_;
  uint16_t offset_;
  uint16_t width_, rowSkip_, rowLeft_;
};

}  // namespace

MoviePlayer::MoviePlayer(platform::Board& board) : board_(board) {}

void MoviePlayer::InitMovieModule() {
  destination = kVgaMemory;
  x = y = width = height = 0;
  movieEnded = true;
  movieError = false;
}

void MoviePlayer::OpenMovie(std::string_view fileName, FarPtr target, uint16_t targetLineWidth, uint16_t atX,
                            uint16_t atY) {
  // A second open without a close first gives back what the first one held.
  if (fileOpen || !frameBuffer.IsNull()) CloseMovie();
  auto& dos = board_.dos;
  if (dos.LargestFreeBlock() < kFrameBufferSize) {
    movieError = true;
    return;
  }
  frameBuffer = dos.GetMem(kFrameBufferSize);
  if (frameBuffer.IsNull() || dos.Open(fileName, OpenMode::Read, movieFile) != doserr::kOk) {
    movieError = true;
    return;
  }
  fileOpen = true;

  char magic[vd2::kMagicSize];
  uint8_t sizes[4];
  // A header cut short is a damaged movie like one with a wrong magic: the
  // game goes on without it.
  if (!ReadHeader(magic, sizeof magic) || std::memcmp(magic, "VD2", sizeof magic) != 0 ||
      !ReadHeader(sizes, sizeof sizes) || !ReadHeader(palette.data(), palette.size())) {
    dos.Close(movieFile);
    fileOpen = false;
    movieError = true;
    return;
  }
  width = uint16_t(sizes[0] | sizes[1] << 8);
  height = uint16_t(sizes[2] | sizes[3] << 8);

  destination = target;
  lineWidth = targetLineWidth;
  x = atX;
  y = atY;
  SetMoviePalette();
  movieEnded = false;
  ShowNextFrame();
}

void MoviePlayer::ShowNextFrame() {
  if (!fileOpen || movieEnded) return;
  auto& dos = board_.dos;
  uint8_t header[vd2::kFrameHeaderSize];
  const bool headerRead = ReadFrame(header, sizeof header);
  const uint32_t size = headerRead ? uint32_t(header[1] | header[2] << 8) : 0;
  if (headerRead && size == 0) {
    movieEnded = true;
    return;
  }
  // A frame that cannot be read whole ends the movie; a caller waiting for
  // its end would otherwise wait on a frozen picture until Esc.
  if (!headerRead || !ReadFrameToMemory(frameBuffer.Linear(), size)) {
    dos.Close(movieFile);
    fileOpen = false;
    movieError = true;
    movieEnded = true;
    return;
  }
  const uint8_t* data = board_.mem.Direct(frameBuffer.Linear(), size);
  if (data == nullptr) return;
  if (header[0] == vd2::kRaw)
    DrawRaw(data, size);
  else if (header[0] == vd2::kRunLength)
    DrawRunLength(data, size);
}

void MoviePlayer::CloseMovie() {
  if (!frameBuffer.IsNull()) {
    board_.dos.FreeMem(frameBuffer);
    frameBuffer = {};
  }
  if (fileOpen) {
    board_.dos.Close(movieFile);
    fileOpen = false;
  }
  movieEnded = true;
  movieError = false;
}

void MoviePlayer::SetMoviePalette() {
  board_.Out8(kDacWriteIndex, 0);
  for (uint8_t v : palette) board_.Out8(kDacData, v);
}

bool MoviePlayer::ReadHeader(void* target, uint32_t count) {
  uint32_t done = 0;
  if (board_.dos.Read(movieFile, target, count, done) != doserr::kOk) board_.dos.RunError(kDiskReadError);
  return done == count;
}

// On a frame, a read that fails counts like one that comes back short.
bool MoviePlayer::ReadFrame(void* target, uint32_t count) {
  uint32_t done = 0;
  return board_.dos.Read(movieFile, target, count, done) == doserr::kOk && done == count;
}

bool MoviePlayer::ReadFrameToMemory(uint32_t linear, uint32_t count) {
  uint32_t done = 0;
  return board_.dos.ReadToMemory(movieFile, linear, count, done) == doserr::kOk && done == count;
}

void MoviePlayer::DrawRaw(const uint8_t* data, uint32_t size) {
  const FarPtr start{destination.seg, uint16_t(destination.off + lineWidth * y + x)};
  Cursor cursor(board_.mem, start, width, uint16_t(lineWidth - width));
  // Data shorter than the rectangle is drawn as far as it goes.
  cursor.Copy(data, std::min(size, uint32_t(width) * height));
}

void MoviePlayer::DrawRunLength(const uint8_t* data, uint32_t size) {
  const FarPtr start{destination.seg, uint16_t(destination.off + lineWidth * y + x)};
  Cursor cursor(board_.mem, start, width, uint16_t(lineWidth - width));
  vd2::DecodeRuns(std::span(data, size), uint32_t(width) * height, cursor);
}

}  // namespace knuffix::movie
