// A PNG encoder without zlib, for builds that have no libpng: the rows go
// into stored (uncompressed) deflate blocks. Larger files, the same pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace knuffix::platform::hosts {

// The whole file for 8-bit RGB triplets, `width` x `height` (both above 0,
// `rgb` holding exactly that many).
std::vector<uint8_t> EncodePlainPng(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height);

}  // namespace knuffix::platform::hosts
