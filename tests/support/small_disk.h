// A small file system of its own for tests of a full disk: a tmpfs of a
// given size, mounted on a fresh folder and taken away again. Mounting
// needs root (or the right to mount); where the test may not, the disk is
// not there and `skipReason` says why.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace knuffix::testing {

class SmallDisk {
 public:
  explicit SmallDisk(uint64_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skipReason() const { return skipReason_; }
  const std::filesystem::path& path() const { return path_; }
  uint64_t FreeBytes() const;
  // From now on every write to the disk fails as on a write-protected one.
  bool MakeReadOnly();

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string skipReason_;
};

}  // namespace knuffix::testing

// Skips the test when the disk could not be mounted.
#define KNUFFIX_NEED_DISK(disk)                                          \
  do {                                                                   \
    if (!(disk).mounted()) GTEST_SKIP() << (disk).skipReason();          \
  } while (0)
