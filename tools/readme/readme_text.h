// What `readme` makes of README.DOC for a Linux terminal, and which pager
// it shows it through.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace knuffix::readme {

// The DOS text (code page 437, CR LF line ends, perhaps Ctrl+Z at its end)
// as UTF-8 with LF line ends.
std::string Utf8Text(std::string_view dosText);

// The command to page the text through: none when it does not go to a
// terminal; else the user's PAGER, or less, or more, whichever `onPath`
// finds first; none when there is no pager at all.
std::string ChoosePager(bool toTerminal, const char* pagerVariable,
                        const std::function<bool(const std::string&)>& onPath);

}  // namespace knuffix::readme
