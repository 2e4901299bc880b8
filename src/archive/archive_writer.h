// Builds archive files for the tools: the count byte, the entries' data
// back to back from offset 1, then the 21-byte directory records.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knuffix::archive {

struct ArchiveItem {
  std::string name;           // up to 12 characters
  std::vector<uint8_t> data;  // the entry's bytes, e.g. a whole PXF file
};

// The file bytes; nothing when there are more than 255 items, a name is
// longer than 12 characters, or the file would pass 4 GB.
std::optional<std::vector<uint8_t>> WriteArchive(const std::vector<ArchiveItem>& items);

}  // namespace knuffix::archive
