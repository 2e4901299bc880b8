// Files a headless run leaves behind: PNG frames and the WAV of everything
// the sound card played. Nothing in them depends on the time of the run.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace knuffix::platform::hosts {

// Creates `path` as a new, empty file for writing. Whatever stood under
// the name (a file, a link, a named pipe) is removed first, so a link
// planted there is never followed. Returns null with a reason on failure.
std::FILE* CreateCaptureFile(const std::string& path, std::string& error);

// Writes 8-bit RGB triplets, `width` x `height`, as a PNG without time or
// text chunks. Returns false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
              uint32_t height, std::string& error);

#ifndef __EMSCRIPTEN__
// Writes 8-bit palette indices, `width` x `height`, as an indexed PNG with
// the DAC's 256 colours (0..63 shown as 0..255).
bool WriteIndexedPng(const std::string& path, std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                     const std::array<uint8_t, 768>& dac, std::string& error);
#endif

// The 4:3 picture of `width` x `height` RGB pixels at `outWidth` x
// `outHeight`: each output pixel takes the source pixel it lies in, so the
// columns and rows of a source pixel differ by at most one.
std::vector<uint8_t> EnlargeSharp(const std::vector<uint8_t>& rgb, int width, int height, int outWidth,
                                  int outHeight);

// An 8-bit mono PCM WAV file written as the samples come; the header's
// sizes are filled in by Close.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Open(const std::string& path, uint32_t rate, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  void Append(const uint8_t* samples, size_t count);
  // Samples appended at `rate`; the header names the rate most samples had
  // (the card plays its very first block slower than all the rest).
  void CountRate(uint32_t rate, size_t count) { samplesAtRate_[rate] += count; }
  void Close();

 private:
  std::FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
  uint32_t rate_ = 0;
  std::map<uint32_t, uint64_t> samplesAtRate_;
};

}  // namespace knuffix::platform::hosts
