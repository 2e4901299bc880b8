// A PNG through the converter's reader: what it accepts is a whole picture
// whose indices name palette entries, and it writes back and reads again
// unchanged.
//
// A mutated PNG nearly always fails a chunk's checksum, so the reader would
// never get past its first chunk. The first input byte chooses how the rest
// becomes a PNG:
//   even: the rest is a PNG file; its signature and every chunk's CRC are
//         mended before it is read;
//   odd:  the rest is 13 bytes of IHDR fields, a palette length byte and
//         that many palette bytes, a tRNS length byte and its bytes, then
//         the raw scan lines, which the target compresses into one IDAT.
//         That reaches every colour type, depth, filter and interlace path.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "harness.h"
#include "png_io.h"

using namespace knuffix;

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void PutBe32(fuzz::Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// The file with its signature and the CRC of every whole chunk put right.
fuzz::Bytes MendChecksums(const uint8_t* data, size_t size) {
  fuzz::Bytes png(data, data + size);
  if (png.size() < sizeof kSignature) png.resize(sizeof kSignature);
  std::memcpy(png.data(), kSignature, sizeof kSignature);
  size_t at = sizeof kSignature;
  while (png.size() - at >= 12) {
    const uint64_t length = Be32(&png[at]);
    if (length > png.size() - at - 12) break;
    const size_t crcAt = at + 8 + size_t(length);
    PutBe32(png, crcAt, uint32_t(crc32(0, &png[at + 4], uInt(length + 4))));
    at = crcAt + 4;
  }
  return png;
}

void AppendChunk(fuzz::Bytes& png, const char* type, const uint8_t* data, size_t size) {
  const size_t at = png.size();
  png.resize(at + 12 + size);
  PutBe32(png, at, uint32_t(size));
  std::memcpy(&png[at + 4], type, 4);
  if (size) std::memcpy(&png[at + 8], data, size);
  PutBe32(png, at + 8 + size, uint32_t(crc32(0, &png[at + 4], uInt(size + 4))));
}

// A PNG put together from fields; false when the input is too short.
bool BuildFromFields(const uint8_t* data, size_t size, fuzz::Bytes& png) {
  if (size < 13) return false;
  png.assign(kSignature, kSignature + sizeof kSignature);
  AppendChunk(png, "IHDR", data, 13);
  size_t at = 13;
  for (const char* type : {"PLTE", "tRNS"}) {
    if (at >= size) break;
    const size_t length = std::min<size_t>(data[at], size - at - 1);
    if (length > 0) AppendChunk(png, type, data + at + 1, length);
    at += 1 + length;
  }
  at = std::min(at, size);
  uLongf packedSize = compressBound(uLong(size - at));
  fuzz::Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, data + at, uLong(size - at), 1) != Z_OK) return false;
  AppendChunk(png, "IDAT", packed.data(), packedSize);
  AppendChunk(png, "IEND", nullptr, 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::Bytes file;
  if (data[0] & 1) {
    if (!BuildFromFields(data + 1, size - 1, file)) return 0;
  } else {
    file = MendChecksums(data + 1, size - 1);
  }
  pxfconv::IndexedImage image;
  std::string error;
  if (!pxfconv::ReadPng(file, image, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(image.pixels.size() == size_t(image.width) * image.height);
  FUZZ_CHECK(image.colours >= 0 && image.colours <= 256);
  for (uint8_t p : image.pixels) FUZZ_CHECK(image.colours == 0 || p < image.colours);
  if (image.width == 0 || image.width > 65535 || image.height > 65535) return 0;
  fuzz::Bytes png;
  FUZZ_CHECK(pxfconv::WritePng(image, png, error));
  pxfconv::IndexedImage again;
  FUZZ_CHECK(pxfconv::ReadPng(png, again, error));
  FUZZ_CHECK(again.pixels == image.pixels && again.palette == image.palette);
  return 0;
}
