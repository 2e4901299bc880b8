// The game's sound effects, synthesised: the files of SOUNDS.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace knuffix::mkdata {

struct SoundFile {
  std::string name;            // host file name (UTF-8) below SOUNDS
  std::vector<uint8_t> samples;  // unsigned 8-bit mono at the game's rate
};

// Every effect the game loads, in the order of its sample table, and the
// grumble a second time under the name the second build loads.
std::vector<SoundFile> MakeSounds();

// Writes MakeSounds' files as VOC files into gameDir/SOUNDS; false (with a
// line on stderr) when one cannot be written.
bool WriteSounds(const std::filesystem::path& gameDir);

}  // namespace knuffix::mkdata
