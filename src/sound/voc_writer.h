// Creative Voice Files as the game's data uses them: the 26-byte header,
// one sound-data block (type 1) of 8-bit unsigned mono samples at one DSP
// time constant, and the terminator block.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace knuffix::sound {

// 211: 1,000,000 / (256 - 211) = 22,222 samples per second, the mixer's rate.
constexpr uint8_t kGameTimeConstant = 211;

// The most samples one type 1 block holds: its 24-bit length counts the
// time constant and packing bytes too.
constexpr uint32_t kMaxVocSamples = 0xFFFFFF - 2;

// The whole file as bytes; nullopt when the samples do not fit one block.
std::optional<std::string> EncodeVoc(std::span<const uint8_t> samples,
                                     uint8_t timeConstant = kGameTimeConstant);

// Writes EncodeVoc's bytes to `path`; false when they do not fit or the
// file cannot be written completely.
bool WriteVoc(const std::filesystem::path& path, std::span<const uint8_t> samples,
              uint8_t timeConstant = kGameTimeConstant);

}  // namespace knuffix::sound
