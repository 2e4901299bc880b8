/*
 * Writes pictures and sound to disk. The picture writers check the pixel count before they ask
 * CreateCaptureFile for a stream, so a bad picture removes no existing file. Native builds pass
 * both kinds of picture to WriteThroughLibpng, which takes over the stream and closes it on every
 * path; the Emscripten build encodes RGB in memory instead. WavWriter puts down a provisional
 * header, counts the bytes that follow and rewrites the header on Close, so its file is complete
 * only after that.
 */
#include "platform/hosts/captures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include "platform/hosts/plain_png.h"
#else
#include <png.h>
#endif

namespace knuffix::platform::hosts {
namespace {

// The low byte goes first whatever the host's own byte order: 0x1234 is stored as 34 12.
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

constexpr size_t kWavHeaderBytes = 44;
// RIFF sizes are 32-bit; the data stops growing before they would wrap.
constexpr uint32_t kMaxWavData = 0xFFFFFFFFu - kWavHeaderBytes;

void FillWavHeader(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
  // The RIFF size counts the padding byte and the data size does not: 5 data bytes give 36 + 6 =
  // 42 at offset 4, but 5 at offset 40.
  uint32_t padded = dataBytes + (dataBytes & 1);
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, 36 + padded);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);  // PCM
  PutLe16(h + 22, 1);  // mono
  PutLe32(h + 24, rate);
  PutLe32(h + 28, rate);  // bytes per second at one byte a sample
  PutLe16(h + 32, 1);     // block align
  PutLe16(h + 34, 8);     // bits per sample
  std::memcpy(h + 36, "data", 4);
  PutLe32(h + 40, dataBytes);
}

}  // namespace

std::FILE* CreateCaptureFile(const std::string& path, std::string& error) {
  struct stat st {};
  // lstat looks at the name itself, so a link is removed and its target stays. A directory is left
  // alone, and the open below then fails.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
  // O_EXCL: should anything take the name again before the open, the open
  // fails instead of following it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    // The message is built before the close, which could change errno.
    error = "cannot create " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
  }
  return f;
}

#ifndef __EMSCRIPTEN__
namespace {

// Writes `height` rows of `rowBytes` bytes of `colour` pixels (with
// `palette`'s 256 entries for an indexed picture) into `f`, and closes it.
bool WriteThroughLibpng(std::FILE* f, const std::string& path, uint32_t width, uint32_t height, int colour,
                        const png_color* palette, const uint8_t* rows, size_t rowBytes, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    error = "out of memory for " + path;
    return false;
  }
  // libpng reports an error by jumping back to this point, so it must be set before the first call
  // that can fail. The jump skips the rest of the function, which is why this branch frees the
  // structures and closes the file itself.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows + size_t(y) * rowBytes));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a full disk can first show here.
  if (std::fclose(f) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                     const std::array<uint8_t, 768>& dac, std::string& error) {
  if (width == 0 || height == 0 || pixels.size() != size_t(width) * height) {
    error = "no picture to write";
    return false;
  }
  std::FILE* f = CreateCaptureFile(path, error);
  if (!f) return false;
  png_color palette[256];
  // Colour c takes bytes 3c to 3c + 2 of the DAC. The mask drops the two upper bits, so the result
  // stays within a byte: 32 gives 32 * 255 / 63 = 129, and 63 gives 255.
  for (int c = 0; c < 256; ++c) {
    // As the VGA shows a DAC value: 0..63 to 0..255.
    palette[c].red = png_byte((dac[c * 3] & 0x3F) * 255 / 63);
    palette[c].green = png_byte((dac[c * 3 + 1] & 0x3F) * 255 / 63);
    palette[c].blue = png_byte((dac[c * 3 + 2] & 0x3F) * 255 / 63);
  }
  return WriteThroughLibpng(f, path, width, height, PNG_COLOR_TYPE_PALETTE, palette, pixels.data(), width, error);
}
#endif

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
              uint32_t height, std::string& error) {
  if (width == 0 || height == 0 || rgb.size() != size_t(width) * height * 3) {
    error = "no picture to write";
    return false;
  }
  std::FILE* f = CreateCaptureFile(path, error);
  if (!f) return false;
#ifdef __EMSCRIPTEN__
  std::vector<uint8_t> file = EncodePlainPng(rgb, width, height);
  // The result is kept instead of returning at once, so that the file is closed after a short
  // write too.
  bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (std::fclose(f) != 0 || !written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
#else
  return WriteThroughLibpng(f, path, width, height, PNG_COLOR_TYPE_RGB, nullptr, rgb.data(), size_t(width) * 3,
                            error);
#endif
}

std::vector<uint8_t> EnlargeSharp(const std::vector<uint8_t>& rgb, int width, int height, int outWidth,
                                  int outHeight) {
  std::vector<uint8_t> out(size_t(outWidth) * outHeight * 3);
  for (int y = 0; y < outHeight; ++y) {
    // Rounding down keeps sy below height. From 200 to 480 rows, output rows 0 to 2 take source
    // row 0, rows 3 and 4 take row 1, and row 5 takes row 2. The 64-bit product cannot overflow.
    const int sy = int(int64_t(y) * height / outHeight);
    for (int x = 0; x < outWidth; ++x) {
      const int sx = int(int64_t(x) * width / outWidth);
      const uint8_t* from = &rgb[(size_t(sy) * width + sx) * 3];
      uint8_t* to = &out[(size_t(y) * outWidth + x) * 3];
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
    }
  }
  return out;
}

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, uint32_t rate, std::string& error) {
  // A recording still open is finished first, or its header would keep the size 0. If the new file
  // then cannot be created, the writer stays closed.
  Close();
  file_ = CreateCaptureFile(path, error);
  if (!file_) return false;
  uint8_t header[kWavHeaderBytes];
  FillWavHeader(header, rate, 0);
  // This header holds the first 44 bytes, so that samples can follow directly; Close overwrites
  // it.
  std::fwrite(header, 1, sizeof header, file_);
  dataBytes_ = 0;
  rate_ = rate;
  samplesAtRate_.clear();
  return true;
}

void WavWriter::Append(const uint8_t* samples, size_t count) {
  if (!file_) return;
  // Comparing with the room left avoids an overflow in the sum. Once the limit is reached, count
  // becomes 0 and further samples are dropped.
  if (count > kMaxWavData - dataBytes_) count = kMaxWavData - dataBytes_;
  // Only the bytes fwrite accepted are counted, since this number becomes the size in the header.
  dataBytes_ += uint32_t(std::fwrite(samples, 1, count, file_));
}

void WavWriter::Close() {
  if (!file_) return;
  if (dataBytes_ & 1) std::fputc(0, file_);  // chunks are padded to even sizes
  uint32_t rate = rate_;
  uint64_t most = 0;
  // The rate with the most samples wins: 100 at 8000 and 900 at 11025 give 11025. On a tie the
  // lower rate stays, as the map runs upwards and the comparison is strict. With nothing counted,
  // the rate given to Open remains.
  for (const auto& [r, n] : samplesAtRate_) {
    if (n > most) {
      most = n;
      rate = r;
    }
  }
  uint8_t header[kWavHeaderBytes];
  FillWavHeader(header, rate, dataBytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  std::fclose(file_);
  // The null pointer makes a second Close, such as the destructor's, do nothing.
  file_ = nullptr;
}

}  // namespace knuffix::platform::hosts
