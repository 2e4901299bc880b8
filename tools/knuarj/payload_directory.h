// The first pass over the payload: every entry read and checked, with the
// bytes each one really holds, before anything is written. The result is
// the payload's directory, which the second pass writes by.
#pragma once
#include <archive.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "extractor.h"

namespace knuffix::knuarj {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using PayloadReader = std::unique_ptr<archive, ArchiveFree>;

// A reader of the one payload format there is, a tar archive in gzip; null
// when libarchive cannot even start.
PayloadReader OpenPayload(std::span<const uint8_t> payload);

struct DirectoryEntry {
  enum class Kind { kFile, kFolder, kLink };
  Kind kind = Kind::kFile;
  std::string path;  // made plain: no "./" parts, no trailing "/"
  uint64_t size = 0;  // a file's bytes
  bool executable = false;
  std::string linkTarget;
};

struct PayloadDirectory {
  std::vector<DirectoryEntry> entries;
  uint64_t fileBytes = 0;  // all files together
};

// kUnpacked with the directory, or the failure with its line on `err`: a
// payload that is not our format or cannot be read to its end, an entry
// whose size the payload cannot hold or that holds other than it says
// (kDamaged); an entry that leads outside, has a control character in its
// name or is of a kind not unpacked (kRefused).
ExitCode ReadDirectory(std::span<const uint8_t> payload, PayloadDirectory& directory, std::ostream& err);

}  // namespace knuffix::knuarj
