// The Archive module: reads the directory of one archive file (a count
// byte, the entries' data, then count directory records of 21 bytes at the
// end of the file) and tells where an entry lies. The caller reads the entry
// itself.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/board.h"

namespace knuffix::archive {

constexpr int kMaxEntries = 255;
constexpr uint32_t kEntrySize = 21;
constexpr int kMaxNameLength = 12;

struct ArchiveEntry {
  uint32_t offset = 0;
  uint32_t size = 0;
  std::array<uint8_t, 13> name{};  // length byte, up to 12 characters

  // The name as its length byte gives it, never longer than 12 characters.
  std::string Name() const;
};

class Archive {
 public:
  explicit Archive(platform::Board& board);

  void InitArchiveModule();
  // True when the directory was read completely. A failure holds no
  // directory, except when the file cannot be opened: then the one held
  // before stays.
  bool OpenArchive(std::string_view fileName);
  uint8_t ArchiveEntryCount() const { return entryCount; }
  // A non-negative index picks that entry; a negative one the last entry
  // named exactly `name`.
  bool FindArchiveEntry(int16_t index, std::string_view name, uint32_t& offset, uint32_t& size) const;

  uint8_t entryCount = 0;
  std::array<ArchiveEntry, kMaxEntries> directory{};
  uint16_t lastIoResult = 0;

 private:
  bool ReadDirectory(uint16_t handle);

  platform::Board& board_;
};

}  // namespace knuffix::archive
