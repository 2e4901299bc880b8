/*
 * Keeps a window's place and size between runs as text. Loading reads the file and parses it
 * strictly, so one bad line discards the whole state; saving formats the state and replaces the
 * file by a rename. An empty path, which WindowStatePath gives when it finds no folder, loads
 * nothing and saves nothing.
 */
#include "platform/hosts/window_state.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace knuffix::platform::hosts {
namespace {

constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;
// A position this far off any screen is not one.
constexpr int kMaxPosition = 1 << 20;

}  // namespace

std::string WindowStatePath(const char* xdgConfigHome, const char* home) {
  namespace fs = std::filesystem;
  // The base directory specification: a relative XDG_CONFIG_HOME is ignored.
  if (xdgConfigHome && xdgConfigHome[0] == '/') return (fs::path(xdgConfigHome) / "knuffix" / "window").string();
  // A relative XDG_CONFIG_HOME also ends up here; an empty HOME counts as unset.
  if (home && home[0] != '\0') return (fs::path(home) / ".config" / "knuffix" / "window").string();
  return {};
}

std::string FormatWindowState(const WindowState& s) {
  return "x " + std::to_string(s.x) + "\ny " + std::to_string(s.y) + "\nwidth " + std::to_string(s.width) +
         "\nheight " + std::to_string(s.height) + "\nfullscreen " + (s.fullScreen ? "1" : "0") + "\n";
}

std::optional<WindowState> ParseWindowState(std::string_view text) {
  std::map<std::string, int, std::less<>> values;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes the rest of the text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space), number = line.substr(space + 1);
    int value = 0;
    auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must fill the rest of the line: "width 640" passes, "width 640px" does not. A key
    // given twice is refused too.
    if (ec != std::errc() || p != number.data() + number.size() || values.count(key)) return std::nullopt;
    values.emplace(std::string(key), value);
  }
  for (const char* key : {"x", "y", "width", "height", "fullscreen"})
    if (!values.count(key)) return std::nullopt;
  // All five keys are present by now, so a different count means an unknown key.
  if (values.size() != 5) return std::nullopt;
  WindowState s{values["x"], values["y"], values["width"], values["height"], values["fullscreen"] == 1};
  if (values["fullscreen"] != 0 && values["fullscreen"] != 1) return std::nullopt;
  if (s.width < kMinWidth || s.height < kMinHeight || s.width > kMaxSide || s.height > kMaxSide) return std::nullopt;
  if (std::abs(s.x) > kMaxPosition || std::abs(s.y) > kMaxPosition) return std::nullopt;
  return s;
}

std::optional<WindowState> LoadWindowState(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (text.size() > 4096) return std::nullopt;
  return ParseWindowState(text);
}

bool SaveWindowState(const std::string& path, const WindowState& state) {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  std::error_code ec;
  // A failure here is not checked, since opening the file below then fails as well.
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string fresh = path + ".new", text = FormatWindowState(state);
  std::FILE* file = std::fopen(fresh.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes what is still buffered, so a full disk may show only here. It is tested first
  // so that the file is closed even after a short write.
  if (std::fclose(file) != 0 || !written) {
    fs::remove(fresh, ec);
    return false;
  }
  fs::rename(fresh, path, ec);
  return !ec;
}

std::pair<int, int> FirstWindowSize(int usableW, int usableH) {
  // The tighter side decides: 1920 x 1040 gives min(6, 4) = 4, so 1280 x 960. An area under 320 x
  // 240 gives 0, raised to 1.
  const int scale = std::max(1, std::min(usableW / kMinWidth, usableH / kMinHeight));
  return {kMinWidth * scale, kMinHeight * scale};
}

}  // namespace knuffix::platform::hosts
