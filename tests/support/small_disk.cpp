/*
 * Mounts a tmpfs on a fresh folder and undoes both in the destructor. A failure throws nothing but
 * leaves a reason for skipping.
 */
#include "support/small_disk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>

namespace knuffix::testing {

SmallDisk::SmallDisk(uint64_t bytes) {
  // mkdtemp writes the final name over the X's.
  std::string pattern = (std::filesystem::temp_directory_path() / "knuffix-disk-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    skipReason_ = std::string("no folder to mount a small disk on: ") + std::strerror(errno);
    return;
  }
  path_ = pattern;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    skipReason_ = std::string("a small tmpfs cannot be mounted here (") + std::strerror(errno) +
                  "); the full-disk test needs root or the right to mount";
    rmdir(path_.c_str());
    // An empty path tells the destructor that the folder is already gone.
    path_.clear();
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // Detaching works even while a file on the disk is still open.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  if (!path_.empty()) rmdir(path_.c_str());
}

bool SmallDisk::MakeReadOnly() {
  return mounted_ && mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

uint64_t SmallDisk::FreeBytes() const {
  struct statvfs fs {};
  if (statvfs(path_.c_str(), &fs) != 0) return 0;
  // f_bavail counts blocks of f_frsize bytes.
  return uint64_t(fs.f_bavail) * fs.f_frsize;
}

}  // namespace knuffix::testing
