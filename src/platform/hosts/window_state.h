// The window as the player left it: size, position and full screen, kept
// for the next start in a small text file of the host's own,
// $XDG_CONFIG_HOME/knuffix/window (~/.config/knuffix/window), one
// "key value" a line. A file that cannot be read is as if there were none.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace knuffix::platform::hosts {

struct WindowState {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullScreen = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Where the file lives; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string WindowStatePath(const char* xdgConfigHome, const char* home);

std::string FormatWindowState(const WindowState& state);
// Nothing for a text that is not a whole state with sizes of 320 x 240 to
// 16384 x 16384.
std::optional<WindowState> ParseWindowState(std::string_view text);

std::optional<WindowState> LoadWindowState(const std::string& path);
// Written whole beside the old file, then put in its place; the folder is made.
bool SaveWindowState(const std::string& path, const WindowState& state);

// The first window, with nothing remembered: the largest whole multiple of
// 320 x 240 within a usable desktop area of `usableW` x `usableH`, at
// least 320 x 240.
std::pair<int, int> FirstWindowSize(int usableW, int usableH);

}  // namespace knuffix::platform::hosts
