// The headless host's input script: each line played or skipped with its number and a reason.
#include <string_view>

#include "harness.h"
#include "platform/hosts/script.h"

using namespace knuffix::platform::hosts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  ParseScript(text, script);
  size_t previous = 0;
  for (const SkippedLine& s : script.skipped) {
    FUZZ_CHECK(!s.reason.empty() && s.number > previous);
    previous = s.number;
  }
  return 0;
}
