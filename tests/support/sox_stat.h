// What sox makes of a sound file: `sox FILE -n stat`, run as a child
// process. Tests use it as an outside reader of the files we write.
#pragma once
#include <filesystem>
#include <optional>

namespace knuffix::testing {

struct SoxStat {
  long samples = 0;         // "Samples read"
  double maximum = 0;       // "Maximum amplitude", -1 to 1
  double minimum = 0;       // "Minimum amplitude", -1 to 1
  double sampleRate = 0;    // from `sox --i -r`
};

// nullopt when sox fails on the file (or is not installed: the test set-up
// installs it, so a missing sox is a failure too).
std::optional<SoxStat> RunSoxStat(const std::filesystem::path& file);

}  // namespace knuffix::testing
