#pragma once
#include <filesystem>

namespace knuffix::mkdata {

// Writes the files of gameDir/SOUNDS.
void WriteSounds(const std::filesystem::path& gameDir);

}  // namespace knuffix::mkdata
