/*
 * Wraps RGB rows as an uncompressed PNG held in memory. EncodePlainPng puts a filter byte before
 * each row, StoredZlib turns the rows into a zlib stream, and PutChunk frames header and stream
 * with a length and a CRC. No state is kept between calls.
 */
#include "platform/hosts/plain_png.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/hosts/crc32.h"

namespace knuffix::platform::hosts {
namespace {

constexpr size_t kMaxStoredBlock = 65535;

uint32_t Adler32(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half of the
    // result. Empty data gives 1.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& body) {
  PutBe32(out, uint32_t(body.size()));
  // An index rather than a pointer, since the inserts may move the buffer. The length above counts
  // the body alone, while the CRC covers type and body.
  size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  Crc32 crc;
  crc.Add(out.data() + typeAt, out.size() - typeAt);
  PutBe32(out, crc.Value());
}

// A zlib stream of stored blocks holding `raw`.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // Testing at the end gives empty input its one final block. 70000 bytes become blocks of 65535
  // and 4465; the second length, 0x1171, is written low byte first as 71 11, then its complement
  // as 8E EE.
  do {
    size_t n = std::min(kMaxStoredBlock, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  } while (at < raw.size());
  PutBe32(z, Adler32(raw));
  return z;
}

}  // namespace

std::vector<uint8_t> EncodePlainPng(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height) {
  // Each row is led by its filter type, 0: the bytes as they are.
  size_t rowBytes = size_t(width) * 3;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + long(y * rowBytes), rgb.begin() + long((y + 1) * rowBytes));
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBe32(header, width);
  PutBe32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace knuffix::platform::hosts
