// The headless host's input script: accepted, or refused with a line and a reason.
#include <string_view>

#include "harness.h"
#include "platform/hosts/script.h"

using namespace knuffix::platform::hosts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Script script;
  size_t errorLine = 0;
  std::string error;
  if (!ParseScript(text, script, errorLine, error)) FUZZ_CHECK(!error.empty() && errorLine >= 1);
  return 0;
}
