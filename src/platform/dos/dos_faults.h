// The disk's faults of the machine description, applied to the file table:
// how many bytes a read or write may move before it fails.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/board/machine.h"

namespace knuffix::platform {

class FaultSwitch {
 public:
  explicit FaultSwitch(std::vector<FileFault> faults = {});

  void Opened(size_t slot, const std::string& hostPath);
  // Of `count` bytes, how many the read or write may move; `fails` says
  // whether it then ends in a fault (a short read at the end of a file is
  // no fault of ours: the file table finds that itself).
  uint32_t ReadAllowance(size_t slot, uint32_t count, bool& fails);
  uint32_t WriteAllowance(size_t slot, uint32_t count, bool& fails);
  void Moved(size_t slot, uint32_t bytes, bool written);

  // A file hit by `vanish` is gone for DOS from then on, though the host
  // file stays where it is; a file made again under its name is back.
  bool Vanished(const std::string& hostPath) const { return vanished_.count(hostPath) != 0; }
  void MadeAgain(const std::string& hostPath) { vanished_.erase(hostPath); }

 private:
  struct Tracked {
    std::string hostPath;
    uint64_t read = 0, written = 0;
  };
  bool Hits(const FileFault& fault, const Tracked& file) const;

  std::vector<FileFault> faults_;
  std::vector<Tracked> open_;
  uint64_t writtenInAll_ = 0;
  std::set<std::string> vanished_;
};

}  // namespace knuffix::platform
