// The terminal's key decoder: every key it gives is one a PC keyboard can
// send, and a read cut anywhere before the first Esc decodes as the whole.
// The first input byte chooses where the bytes are cut.
#include <algorithm>
#include <string_view>

#include "harness.h"
#include "platform/hosts/terminal_keys.h"

using namespace knuffix::platform::hosts;

namespace {

bool IsExtendedKey(BiosKey key) {
  using namespace knuffix::platform::hosts::scan;
  if (key.scan >= kF1 && key.scan < kF1 + 10) return true;
  for (uint8_t s : {kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kInsert, kDelete})
    if (key.scan == s) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TerminalKeyDecoder whole;
  const std::vector<BiosKey> keys = whole.Feed(bytes);
  FUZZ_CHECK(keys.size() <= bytes.size());
  for (BiosKey key : keys) {
    if (key.character != 0) FUZZ_CHECK(key == KeyForCharacter(key.character));
    else FUZZ_CHECK(IsExtendedKey(key) || key == KeyForCharacter(0));
  }
  // Without an Esc in the first part only a UTF-8 character can wait for
  // the next read, and it must then decode as if it had come in one piece.
  const size_t cut = std::min<size_t>(data[0], bytes.size());
  if (bytes.substr(0, cut).find('\x1b') != std::string_view::npos) return 0;
  TerminalKeyDecoder pieces;
  std::vector<BiosKey> again = pieces.Feed(bytes.substr(0, cut));
  const std::vector<BiosKey> rest = pieces.Feed(bytes.substr(cut));
  again.insert(again.end(), rest.begin(), rest.end());
  FUZZ_CHECK(again == keys);
  return 0;
}
