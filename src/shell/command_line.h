// The game's command-line words DETECT, NOSOUND and HELP.
#pragma once
#include <string>
#include <string_view>

#include "platform/pc/board.h"

namespace knuffix::shell {

// a-z to A-Z, and the German umlauts of code page 437 to their capitals.
std::string UpperCaseParam(std::string_view text);

struct CommandLine {
  bool detectFlag = false;
  bool noSoundFlag = false;
  bool helpRequested = false;  // HELP was found; the caller stops
};

// Looks at the parameters in order; HELP writes the help text and ends the
// look (the words after it are not examined).
CommandLine ParseCommandLine(platform::Board& board);

}  // namespace knuffix::shell
