// What `--help` and `--version` print: every program's own words, then the
// host settings all programs share and where their files live.
#pragma once
#include <string>
#include <string_view>

namespace knuffix::platform::hosts {

// The usage text of `program`, whose own command-line words are described
// in `words` (lines of "  WORD   what it does", or empty).
std::string UsageText(std::string_view program, std::string_view words);

// "PROGRAM VERSION".
std::string VersionText(std::string_view program);

}  // namespace knuffix::platform::hosts
