/*
 * Reads a file into memory in one go, and writes one by way of a temporary file that takes the
 * final name as its last step. WriteWholeFile gets its bytes out through WriteAll and turns the
 * errno of the failing step into a German phrase with Problem. Since later system calls may
 * overwrite errno, it is copied before each cleanup call.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace knuffix::pxfconv {

namespace fs = std::filesystem;

// An empty file sets a fail bit on s only, not on in, so it yields an empty vector; nullopt is
// left for failures and for paths that are not regular files.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  const std::string text = s.str();
  return std::vector<uint8_t>(text.begin(), text.end());
}

namespace {

std::string Problem(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return "der Datenträger ist voll";
    case EACCES:
    case EPERM: return "keine Schreibrechte";
    case ENOENT:
    case ENOTDIR: return "den Ordner gibt es nicht";
    case EROFS: return "der Datenträger ist schreibgeschützt";
    case EISDIR: return "dort steht ein Ordner";
    case EIO: return "Schreibfehler des Datenträgers";
    default: return "Fehler " + std::to_string(error);
  }
}

// write may take fewer bytes than asked, so done moves on by what was taken; a signal before any
// byte only repeats the call.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return ::fsync(fd) == 0;
}

}  // namespace

WriteResult WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                           std::string& problem) {
  std::error_code ec;
  if (!replace && fs::symlink_status(path, ec).type() != fs::file_type::not_found) return WriteResult::Exists;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // It sits in the target's folder because rename and link cannot cross file systems: "out/a.pxf"
  // gives "out/.a.pxf.XXXXXX", whose X's mkstemp replaces in place.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    problem = Problem(errno);
    return WriteResult::Failed;
  }
  // mkstemp makes the file for its owner only; a new file gets what the
  // umask leaves of rw-rw-rw-.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = WriteAll(fd, bytes);
  int error = errno;
  // A failed close counts as a failed write, but an earlier error keeps its own errno.
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok) {
    if (replace) {
      ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    } else {
      // A link fails where a file appeared since the look above.
      ok = ::link(temporary.c_str(), path.c_str()) == 0;
      if (!ok && errno == EEXIST) {
        ::unlink(temporary.c_str());
        return WriteResult::Exists;
      }
      if (!ok && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)) {
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;  // a file system without hard links
      }
    }
    error = errno;
  }
  ::unlink(temporary.c_str());  // after rename the name is gone already
  if (!ok) {
    problem = Problem(error);
    return WriteResult::Failed;
  }
  return WriteResult::Ok;
}

}  // namespace knuffix::pxfconv
