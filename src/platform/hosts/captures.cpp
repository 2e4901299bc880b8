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
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
  // O_EXCL: should anything take the name again before the open, the open
  // fails instead of following it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
  }
  return f;
}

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
  bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (std::fclose(f) != 0 || !written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
#else
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    error = "out of memory for " + path;
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
#endif
}

std::vector<uint8_t> EnlargeSharp(const std::vector<uint8_t>& rgb, int width, int height, int outWidth,
                                  int outHeight) {
  std::vector<uint8_t> out(size_t(outWidth) * outHeight * 3);
  for (int y = 0; y < outHeight; ++y) {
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
  Close();
  file_ = CreateCaptureFile(path, error);
  if (!file_) return false;
  uint8_t header[kWavHeaderBytes];
  FillWavHeader(header, rate, 0);
  std::fwrite(header, 1, sizeof header, file_);
  dataBytes_ = 0;
  rate_ = rate;
  samplesAtRate_.clear();
  return true;
}

void WavWriter::Append(const uint8_t* samples, size_t count) {
  if (!file_) return;
  if (count > kMaxWavData - dataBytes_) count = kMaxWavData - dataBytes_;
  dataBytes_ += uint32_t(std::fwrite(samples, 1, count, file_));
}

void WavWriter::Close() {
  if (!file_) return;
  if (dataBytes_ & 1) std::fputc(0, file_);  // chunks are padded to even sizes
  uint32_t rate = rate_;
  uint64_t most = 0;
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
  file_ = nullptr;
}

}  // namespace knuffix::platform::hosts
