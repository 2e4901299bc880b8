// Writes the payload of KNUARJ.EXE: a tar archive, gzip-compressed, always
// the same bytes for the same entries (fixed times, owners and order).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace knuffix::knuarj {

struct PayloadEntry {
  enum class Kind { kFile, kFolder, kLink, kHardLink };
  Kind kind = Kind::kFile;
  std::string path;           // as stored; the writer does not check it
  std::vector<uint8_t> data;  // a file's bytes
  std::string target;         // a link's target
  bool executable = false;    // a file's run bit
};

// The archive of `entries`, in their order. Empty when libarchive fails,
// with its reason in `error` when given.
std::vector<uint8_t> WritePayload(const std::vector<PayloadEntry>& entries, std::string* error = nullptr);

}  // namespace knuffix::knuarj
