/*
 * Works out where a file's replacement goes and remembers, by handle, which replacements are still
 * pending. Paths are treated as text cut at the last slash, while links and permissions are asked
 * of the host anew on each call. Take hands an entry's two names to the caller and forgets them;
 * whatever is still listed at destruction has its new file deleted.
 */
#include "platform/dos/dos_replacement.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace knuffix::platform {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A slash at 0 is kept, so "/a" gives "/" and not an empty name.
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool HasOwnerWriteBit(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

}  // namespace

std::string FollowLinks(const std::string& hostPath) {
  std::string path = hostPath;
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length comes from n.
    const std::string to(target, size_t(n));
    // A relative target counts from the link's own folder: "/a/b" pointing to "c" becomes "/a/c".
    path = to[0] == '/' ? to : FolderOf(path) + "/" + to;
  }
  return {};
}

bool WriteProtected(const std::string& file) {
  if (!HasOwnerWriteBit(FolderOf(file))) return true;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;  // a new file: only its folder counts
  return (st.st_mode & S_IWUSR) == 0 || ::access(file.c_str(), W_OK) != 0;
}

std::string TemporaryNameBeside(const std::string& file) {
  static std::random_device random;
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", unsigned(random()));
  return folder + "." + name + "." + digits;
}

Replacements::~Replacements() {
  for (const auto& [handle, pending] : pending_) ::unlink(pending.newFile.c_str());
}

bool Replacements::Take(uint16_t handle, Pending& pending) {
  auto it = pending_.find(handle);
  if (it == pending_.end()) return false;
  pending = std::move(it->second);
  pending_.erase(it);
  return true;
}

}  // namespace knuffix::platform
