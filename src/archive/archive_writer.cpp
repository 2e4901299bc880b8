/*
 * Checks every limit before building anything, then writes data and directory in two passes over
 * the items in the same order, so the running offset matches where each item's data went.
 */
#include "archive/archive_writer.h"

#include "archive/archive.h"

namespace knuffix::archive {

namespace {
// Lowest byte first, the order in which Archive::ReadDirectory puts it together again.
void PutLong(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

std::optional<std::vector<uint8_t>> WriteArchive(const std::vector<ArchiveItem>& items) {
  if (items.size() > size_t(kMaxEntries)) return std::nullopt;
  uint64_t total = 1 + uint64_t(items.size()) * kEntrySize;
  for (const auto& item : items) {
    if (item.name.size() > size_t(kMaxNameLength)) return std::nullopt;
    total += item.data.size();
  }
  if (total > 0xFFFFFFFFull) return std::nullopt;

  std::vector<uint8_t> out;
  out.reserve(size_t(total));
  out.push_back(uint8_t(items.size()));
  for (const auto& item : items) out.insert(out.end(), item.data.begin(), item.data.end());
  // Items of 5 and 7 bytes get offsets 1 and 6.
  uint32_t offset = 1;
  for (const auto& item : items) {
    PutLong(out, offset);
    PutLong(out, uint32_t(item.data.size()));
    out.push_back(uint8_t(item.name.size()));
    out.insert(out.end(), item.name.begin(), item.name.end());
    // Zeros fill the name field, keeping each record at 4 + 4 + 1 + 12 = 21 bytes.
    out.insert(out.end(), size_t(kMaxNameLength) - item.name.size(), 0);
    offset += uint32_t(item.data.size());
  }
  return out;
}

}  // namespace knuffix::archive
