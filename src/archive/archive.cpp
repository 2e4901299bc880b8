#include "archive/archive.h"

#include <algorithm>
#include <vector>

namespace knuffix::archive {

using platform::OpenMode;
using platform::SeekOrigin;

std::string ArchiveEntry::Name() const {
  size_t len = std::min<size_t>(name[0], kMaxNameLength);
  return std::string(reinterpret_cast<const char*>(name.data() + 1), len);
}

Archive::Archive(platform::Board& board) : board_(board) {}

void Archive::InitArchiveModule() { entryCount = 0; }

bool Archive::OpenArchive(std::string_view fileName) {
  uint16_t handle = 0;
  if (board_.dos.Open(fileName, OpenMode::Read, handle) != platform::doserr::kOk) return false;
  const bool ok = ReadDirectory(handle);
  lastIoResult = board_.dos.Close(handle);
  // A directory that could not be read whole is not held at all, so no
  // half-filled or stale entry is ever answered.
  if (!ok) entryCount = 0;
  return ok;
}

bool Archive::ReadDirectory(uint16_t handle) {
  auto& dos = board_.dos;
  uint8_t count = 0;
  uint32_t done = 0;
  if (dos.Read(handle, &count, 1, done) != platform::doserr::kOk || done != 1) return false;
  entryCount = count;

  uint32_t fileSize = 0;
  if (dos.FileSize(handle, fileSize) != platform::doserr::kOk) return false;
  const uint32_t dirSize = uint32_t(count) * kEntrySize;
  // The directory is the file's last dirSize bytes; a file too short for it
  // has no place to seek to.
  if (fileSize < dirSize) return false;
  const uint32_t dirStart = fileSize - dirSize;
  uint32_t position = 0;
  if (dos.Seek(handle, dirStart, SeekOrigin::Start, position) != platform::doserr::kOk) return false;

  std::vector<uint8_t> raw(dirSize);
  if (dirSize > 0 && (dos.Read(handle, raw.data(), dirSize, done) != platform::doserr::kOk ||
                      done != dirSize))
    return false;

  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = raw.data() + i * kEntrySize;
    ArchiveEntry& e = directory[i];
    e.offset = uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
    e.size = uint32_t(r[4]) | uint32_t(r[5]) << 8 | uint32_t(r[6]) << 16 | uint32_t(r[7]) << 24;
    std::copy_n(r + 8, e.name.size(), e.name.begin());
  }
  // Where an entry points is not judged here: whoever reads the entry finds
  // out, and reports it with its own error.
  return true;
}

bool Archive::FindArchiveEntry(int16_t index, std::string_view name, uint32_t& offset,
                               uint32_t& size) const {
  if (entryCount == 0 || index >= int16_t(entryCount)) return false;
  if (index < 0) {
    for (int i = 0; i < entryCount; ++i)
      if (directory[i].Name() == name) index = int16_t(i);
    if (index < 0) return false;
  }
  offset = directory[index].offset;
  size = directory[index].size;
  return true;
}

}  // namespace knuffix::archive
