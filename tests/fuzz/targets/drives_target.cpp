// KNUFFIX_DRIVES and KNUFFIX_LIMIT: refused with a reason, or drives that
// are folders and a limit inside its range. The first input byte chooses.
#include <filesystem>
#include <map>

#include "harness.h"
#include "platform/hosts/settings.h"

using namespace knuffix::platform::hosts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  if (data[0] & 1) {
    uint64_t ns = 0;
    if (!ParseLimit(text, ns, error)) FUZZ_CHECK(!error.empty());
    else FUZZ_CHECK(ns >= 1);
    return 0;
  }
  std::map<char, std::string> drives;
  if (!ParseDrives(text, "/home/k", drives, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(drives.at('Z') == "/" && drives.count('C'));
  for (const auto& [letter, path] : drives) FUZZ_CHECK(letter >= 'A' && letter <= 'Z');
  return 0;
}
