#pragma once
#include <filesystem>

namespace knuffix::mkdata {

// Writes the files of gameDir/GRAPHICS.
void WriteGraphics(const std::filesystem::path& gameDir);

}  // namespace knuffix::mkdata
