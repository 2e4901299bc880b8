// Unpacks the payload of KNUARJ.EXE into a folder. The whole payload is
// read and checked first, and the folder's room with it, so a damaged or
// hostile archive, or one that does not fit, writes nothing. Every file is
// then written under a name of its own beside its place, and only when all
// are whole do they take their names: a failure on the way removes them
// again and leaves an earlier installation as it was.
#pragma once
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>

namespace knuffix::knuarj {

enum ExitCode : int {
  kUnpacked = 0,
  kWriteFailed = 1,  // a file or folder could not be written
  kDamaged = 2,      // not our payload, or one that is not whole or says other than it holds
  kRefused = 3,      // an entry that would lead outside the folder, has a control character, or is of a kind not unpacked
  kNoRoom = 4,       // the folder's file system has not the room for what the payload holds
};

// One line per file unpacked on `out`, problems as one line on `err`.
ExitCode ExtractPayload(std::span<const uint8_t> payload, const std::filesystem::path& folder,
                        std::ostream& out, std::ostream& err);

}  // namespace knuffix::knuarj
