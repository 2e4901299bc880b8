// CRC-32 as PNG and zip compute it (polynomial 0xEDB88320), for the PNG
// chunks the web build writes and the data checksums of a recording.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace knuffix::platform::hosts {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

class Crc32 {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) crc_ = kTable[(crc_ ^ bytes[i]) & 0xFF] ^ (crc_ >> 8);
  }
  uint32_t Value() const { return ~crc_; }

 private:
  static constexpr std::array<uint32_t, 256> kTable = MakeCrc32Table();
  uint32_t crc_ = 0xFFFFFFFFu;
};

}  // namespace knuffix::platform::hosts
