// Turns the bytes a terminal sends for key presses (UTF-8 characters,
// control characters and escape sequences) into BIOS keys.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/keys.h"

namespace knuffix::platform::hosts {

class TerminalKeyDecoder {
 public:
  // Decodes what one read delivered. A sequence cut off at the end waits for
  // the next read, except a lone Esc, which is the Esc key.
  std::vector<BiosKey> Feed(std::string_view bytes);

 private:
  // Decodes one key at the start of `s`; returns the bytes used, 0 when
  // the sequence is incomplete.
  size_t DecodeOne(std::string_view s, std::vector<BiosKey>& keys);

  std::string pending_;
};

}  // namespace knuffix::platform::hosts
