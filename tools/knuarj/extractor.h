// Unpacks the payload of KNUARJ.EXE into a folder. The whole payload is
// read and checked first, so a damaged or hostile archive writes nothing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>

namespace knuffix::knuarj {

enum ExitCode : int {
  kUnpacked = 0,
  kWriteFailed = 1,  // a file or folder could not be written
  kDamaged = 2,      // no payload, or one that cannot be read to its end
  kRefused = 3,      // an entry that would lead outside the folder, or of a kind not unpacked
};

// One line per file unpacked on `out`, problems as one line on `err`.
ExitCode ExtractPayload(std::span<const uint8_t> payload, const std::filesystem::path& folder,
                        std::ostream& out, std::ostream& err);

}  // namespace knuffix::knuarj
