/*
 * Counts the bytes moved through each open slot and cuts transfers short where a fault sets in.
 * Opened starts the counts of a slot, an allowance is asked for before a transfer, and Moved adds
 * what really went through afterwards, so limits span many calls. With an empty fault list no
 * counts are kept.
 */
#include "platform/dos/dos_faults.h"

#include <algorithm>
#include <cctype>

namespace knuffix::platform {
namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Bytes left before a limit of `limit` when `used` are gone.
uint64_t Room(uint64_t limit, uint64_t used) { return used >= limit ? 0 : limit - used; }

}  // namespace

FaultSwitch::FaultSwitch(std::vector<FileFault> faults) : faults_(std::move(faults)) {}

void FaultSwitch::Opened(size_t slot, const std::string& hostPath) {
  if (faults_.empty()) return;
  if (open_.size() <= slot) open_.resize(slot + 1);
  // Replaces the record of the file that held this slot before, so its counts start again at 0.
  open_[slot] = Tracked{hostPath};
}

bool FaultSwitch::Hits(const FileFault& fault, const Tracked& file) const {
  // A fault without a file name applies to every file.
  return fault.fileName.empty() || SameNameIgnoringCase(fault.fileName, BaseName(file.hostPath));
}

uint32_t FaultSwitch::ReadAllowance(size_t slot, uint32_t count, bool& fails) {
  fails = false;
  if (faults_.empty() || slot >= open_.size()) return count;
  Tracked& file = open_[slot];
  uint64_t allowed = count;
  for (const FileFault& fault : faults_) {
    if ((fault.kind != FileFault::Kind::kRead && fault.kind != FileFault::Kind::kVanish) || !Hits(fault, file)) continue;
    // With a limit of 100, 90 bytes read and 20 wanted, 10 are allowed and the read fails. A read
    // of exactly 10 still succeeds, and the next one fails with none.
    const uint64_t room = Room(fault.afterBytes, file.read);
    if (room < count) fails = true;
    allowed = std::min(allowed, room);
    if (fault.kind == FileFault::Kind::kVanish && room < count) vanished_.insert(file.hostPath);
  }
  return uint32_t(allowed);
}

uint32_t FaultSwitch::WriteAllowance(size_t slot, uint32_t count, bool& fails) {
  fails = false;
  if (faults_.empty() || slot >= open_.size()) return count;
  const Tracked& file = open_[slot];
  uint64_t allowed = count;
  for (const FileFault& fault : faults_) {
    if (!Hits(fault, file)) continue;
    uint64_t room = count;
    if (fault.kind == FileFault::Kind::kWrite) room = Room(fault.afterBytes, file.written);
    // A full disk is measured by the bytes written to all files together, a write fault by those
    // of this file.
    if (fault.kind == FileFault::Kind::kFull) room = Room(fault.afterBytes, writtenInAll_);
    if (room < count) fails = true;
    allowed = std::min(allowed, room);
  }
  return uint32_t(allowed);
}

void FaultSwitch::Moved(size_t slot, uint32_t bytes, bool written) {
  if (faults_.empty() || slot >= open_.size()) return;
  if (written) {
    open_[slot].written += bytes;
    writtenInAll_ += bytes;
  } else {
    open_[slot].read += bytes;
  }
}

}  // namespace knuffix::platform
