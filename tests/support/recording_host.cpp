/*
 * Splits the recorded stream at '\n' and drops '\r'; text after the last '\n' is not returned.
 */
#include "support/recording_host.h"

#include "platform/dos/cp437.h"

namespace knuffix::testing {

std::vector<std::string> RecordingHost::Lines() const {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : stream) {
    if (c == '\n') {
      lines.push_back(platform::Utf8FromCp437(cur));
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  return lines;
}

}  // namespace knuffix::testing
