// The host side of replacing a file whole: where the new file goes (beside
// the file a link finally points to), whether the old one may be written
// at all, and the new files not yet put in place, which are removed when
// they are given up or the board ends.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace knuffix::platform {

// The file `hostPath` stands for: links followed (at most 40 of them), the
// last one's target even when it does not exist yet. Empty for a loop.
std::string FollowLinks(const std::string& hostPath);

// True when a program may not replace `file`: the file, or the folder it is
// replaced in, has no write bit for its owner, or the host refuses to write
// it. (Root writes everything; the write bits are DOS's read-only mark.)
bool WriteProtected(const std::string& file);

// A name beside `file` that nobody can know in advance: the file's own name
// with a dot in front and eight random hexadecimal digits after it.
std::string TemporaryNameBeside(const std::string& file);

class Replacements {
 public:
  struct Pending {
    std::string newFile;  // the file being written
    std::string target;   // the file it is to replace
  };
  ~Replacements();
  void Add(uint16_t handle, Pending pending) { pending_[handle] = std::move(pending); }
  // The pending replacement of `handle`, taken out of the list; false when none.
  bool Take(uint16_t handle, Pending& pending);

 private:
  std::map<uint16_t, Pending> pending_;
};

}  // namespace knuffix::platform
