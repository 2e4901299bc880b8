/*
 * Builds a voice file in memory as a byte string, low bytes first whatever the host's order, and
 * writes it out. WriteVoc encodes before it opens the path, so samples too many for one block
 * leave an existing file untouched.
 */
#include "sound/voc_writer.h"

#include <fstream>

namespace knuffix::sound {
namespace {

constexpr char kSignature[] = "Creative Voice File\x1A";
constexpr uint16_t kHeaderBytes = 26;
constexpr uint16_t kVersion = 0x010A;  // 1.10
constexpr uint8_t kSoundDataBlock = 1;
constexpr uint8_t kTerminatorBlock = 0;
constexpr uint8_t kPacking8Bit = 0;  // unpacked 8-bit samples

void Put16(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

void Put24(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
  out += char((v >> 16) & 0xFF);
}

}  // namespace

std::optional<std::string> EncodeVoc(std::span<const uint8_t> samples, uint8_t timeConstant) {
  if (samples.size() > kMaxVocSamples) return std::nullopt;
  std::string out(kSignature, sizeof kSignature - 1);
  Put16(out, kHeaderBytes);
  Put16(out, kVersion);
  // For 0x010A this is 0xFEF5 + 0x1234, cut to 16 bits: 0x1129.
  Put16(out, uint16_t(~kVersion + 0x1234));  // the check word readers compare
  out += char(kSoundDataBlock);
  // Three samples give a length of 5, stored as 05 00 00.
  Put24(out, uint32_t(samples.size()) + 2);
  out += char(timeConstant);
  out += char(kPacking8Bit);
  out.append(reinterpret_cast<const char*>(samples.data()), samples.size());
  out += char(kTerminatorBlock);
  return out;
}

bool WriteVoc(const std::filesystem::path& path, std::span<const uint8_t> samples,
              uint8_t timeConstant) {
  std::optional<std::string> bytes = EncodeVoc(samples, timeConstant);
  if (!bytes) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes->data(), std::streamsize(bytes->size()));
  out.close();
  // Closing first flushes the buffer, so a failed open, write or flush shows in the stream's
  // state.
  return bool(out);
}

}  // namespace knuffix::sound
