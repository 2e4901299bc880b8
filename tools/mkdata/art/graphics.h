#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "art/art.h"

namespace knuffix::mkdata {

// Writes the files of gameDir/GRAPHICS: the picture libraries, the three
// single pictures, the rat position tables and the two fonts; false (with a
// line on stderr) when one cannot be written.
bool WriteGraphics(const std::filesystem::path& gameDir);

namespace art {

// A complete PXF file of a picture, with the game palette.
std::vector<uint8_t> PictureFile(const Image& image);
// A picture library: an archive whose entries are PXF files named
// stem + number + ".pxf"; nothing when the names or the count do not fit
// the archive format.
std::optional<std::vector<uint8_t>> LibraryFile(const std::vector<Image>& pictures, const std::string& stem);
// A rat position table: one 8-byte record (x, y, 4 unused bytes) per entry.
std::vector<uint8_t> OffsetFile(const std::vector<Offset>& offsets);

}  // namespace art
}  // namespace knuffix::mkdata
