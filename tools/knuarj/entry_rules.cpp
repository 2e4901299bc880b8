#include "entry_rules.h"

#include <vector>

namespace knuffix::knuarj {
namespace {

// Splits on '/'; empty and "." parts are dropped. False on a ".." part.
bool SplitPlain(std::string_view path, std::vector<std::string_view>& parts) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> PlainEntryPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return std::nullopt;
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> parts;
  if (!SplitPlain(path, parts) || parts.empty()) return std::nullopt;
  std::string plain;
  for (std::string_view part : parts) {
    if (!plain.empty()) plain += '/';
    plain += part;
  }
  return plain;
}

bool LinkStaysInside(std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string_view> parts;
  return SplitPlain(target, parts);
}

}  // namespace knuffix::knuarj
