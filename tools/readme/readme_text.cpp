/*
 * Turns DOS text into UTF-8 and picks a pager command, with the PATH search passed in by the
 * caller.
 */
#include "readme_text.h"

#include "platform/dos/cp437.h"

namespace knuffix::readme {

std::string Utf8Text(std::string_view dosText) {
  constexpr char kDosEndOfFile = 0x1A;
  std::string lines;
  lines.reserve(dosText.size());
  for (char c : dosText) {
    // Whatever follows the first 0x1A is dropped.
    if (c == kDosEndOfFile) break;
    if (c != '\r') lines += c;
  }
  return platform::Utf8FromCp437(lines);
}

std::string ChoosePager(bool toTerminal, const char* pagerVariable,
                        const std::function<bool(const std::string&)>& onPath) {
  if (!toTerminal) return "";
  // An empty PAGER counts as unset; a set one skips onPath.
  if (pagerVariable && *pagerVariable) return pagerVariable;
  for (const char* pager : {"less", "more"})
    if (onPath(pager)) return pager;
  return "";
}

}  // namespace knuffix::readme
