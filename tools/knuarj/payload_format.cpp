/*
 * Builds the joined file front to back and finds the payload again from the back: the trailer has
 * a fixed size, so the file's length alone says where it starts. FindPayload checks only the
 * layout; PayloadIsIntact then reads the whole payload for its checksum and relies on a range that
 * FindPayload has accepted.
 */
#include "payload_format.h"

#include <zlib.h>

#include <algorithm>

namespace knuffix::knuarj {
namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetLittleEndian(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  // Goes from the highest byte down: the bytes 34 12 give 0x12 first, then 0x1200 | 0x34 = 0x1234.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  for (size_t done = 0; done < bytes.size();) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, bytes.data() + done, piece);
    done += piece;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

std::vector<uint8_t> AppendPayload(std::span<const uint8_t> program, std::span<const uint8_t> payload) {
  std::vector<uint8_t> file(program.begin(), program.end());
  file.insert(file.end(), payload.begin(), payload.end());
  PutLittleEndian(file, program.size(), 8);
  PutLittleEndian(file, payload.size(), 8);
  PutLittleEndian(file, Crc32(payload), 4);
  PutLittleEndian(file, 0, 4);
  file.insert(file.end(), std::begin(kTrailerMagic), std::end(kTrailerMagic));
  return file;
}

std::optional<PayloadRange> FindPayload(std::span<const uint8_t> file) {
  if (file.size() < kTrailerSize) return std::nullopt;
  const uint8_t* trailer = file.data() + file.size() - kTrailerSize;
  if (!std::equal(std::begin(kTrailerMagic), std::end(kTrailerMagic), trailer + 24)) return std::nullopt;
  PayloadRange range{GetLittleEndian(trailer, 8), GetLittleEndian(trailer + 8, 8),
                     static_cast<uint32_t>(GetLittleEndian(trailer + 16, 4))};
  const uint64_t room = file.size() - kTrailerSize;
  // Written as two comparisons so that a huge offset cannot wrap the sum.
  if (range.offset > room || range.size > room - range.offset) return std::nullopt;
  // The payload must end exactly where the trailer starts. With a file of 1532 bytes room is 1500,
  // so offset 1000 with size 500 passes and size 499 does not.
  if (range.offset + range.size != room) return std::nullopt;
  return range;
}

// subspan does not check its bounds, so `range` must come from FindPayload on this same file.
bool PayloadIsIntact(std::span<const uint8_t> file, const PayloadRange& range) {
  return Crc32(file.subspan(range.offset, range.size)) == range.crc;
}

}  // namespace knuffix::knuarj
