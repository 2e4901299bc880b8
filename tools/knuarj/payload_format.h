// KNUARJ.EXE is the extractor program with the game's archive appended.
// The file ends with a trailer that says where the archive lies, so the
// extractor finds its payload in its own file:
//   ... program ... | payload (tar, gzip) | offset (8) | size (8) | crc (4) | 0 (4) | magic (8)
// Offset and size are little-endian byte counts from the start of the file;
// crc is the payload's CRC-32 (as zlib computes it), since the gzip reader
// does not check the stream's own.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace knuffix::knuarj {

inline constexpr uint8_t kTrailerMagic[8] = {'K', 'N', 'U', 'A', 'R', 'J', 0x1A, 0x01};
inline constexpr size_t kTrailerSize = 32;

struct PayloadRange {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
};

// Appends `payload` and its trailer to `program`.
std::vector<uint8_t> AppendPayload(std::span<const uint8_t> program, std::span<const uint8_t> payload);

// The payload's range in `file`, or nullopt when the file carries no
// trailer or its range does not lie between the program and the trailer.
std::optional<PayloadRange> FindPayload(std::span<const uint8_t> file);

// The payload's bytes are the ones the trailer's checksum was made of.
bool PayloadIsIntact(std::span<const uint8_t> file, const PayloadRange& range);

}  // namespace knuffix::knuarj
