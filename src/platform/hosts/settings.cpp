/*
 * Turns the text of user settings into checked values and reads setting files within a size bound.
 * Each parser takes one text, returns true with its result filled in, or returns false with a
 * message that quotes the text or names the drive at fault. The functions share no state and can
 * be called in any order.
 */
#include "platform/hosts/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <filesystem>

namespace knuffix::platform::hosts {
namespace {

// A limit beyond this many seconds (about 31 years) is not a limit.
constexpr double kMaxLimitSeconds = 1e9;

}  // namespace

// The map is emptied first and filled item by item, so after a false return it may hold only some
// of the drives.
bool ParseDrives(std::string_view text, const std::string& home, std::map<char, std::string>& drives,
                 std::string& error) {
  drives.clear();
  drives['Z'] = "/";
  if (!home.empty()) drives['C'] = home;
  // Tells a drive named in the text from the default C: set above, so one C= may replace the home
  // folder but a second is refused.
  std::map<char, bool> named;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    // The last item has no semicolon, and npos + 1 would wrap to 0 and loop for ever. "C=/a;D=/b"
    // leaves "D=/b", then nothing.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (item.empty()) continue;  // "C=/a;" and ";;" are harmless
    if (item.size() < 3 || item[1] != '=') {
      error = "'" + std::string(item) + "' is not LETTER=/path";
      return false;
    }
    char letter = item[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Y') {
      error = "drive '" + std::string(1, item[0]) + "' is not one of A to Y";
      return false;
    }
    if (named[letter]) {
      error = "drive " + std::string(1, letter) + ": is named twice";
      return false;
    }
    named[letter] = true;
    std::string path(item.substr(2));
    std::error_code ec;
    // With an error code, a missing or unreadable path gives false instead of an exception.
    if (!std::filesystem::is_directory(path, ec)) {
      error = "drive " + std::string(1, letter) + ": '" + path + "' is not a folder";
      return false;
    }
    // Works on the text alone, without resolving symbolic links: "/a/b/../c/" becomes "/a/c/",
    // then loses its last slash. The root "/" keeps its own.
    std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (full.size() > 1 && full.back() == '/') full.pop_back();
    drives[letter] = full;
  }
  if (!named['C'] && home.empty()) {
    error = "HOME is empty and no C= names the folder of drive C:";
    return false;
  }
  return true;
}

bool ParseLimit(std::string_view text, uint64_t& ns, std::string& error) {
  // A plain decimal number (strtod: libc++ 14 of the web build has no
  // floating-point from_chars); no sign, spaces, hexadecimal or words.
  bool plain = !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string_view::npos &&
               (std::isdigit(uint8_t(text[0])) || text[0] == '.');
  std::string copy(text);
  char* end = nullptr;
  double seconds = plain ? std::strtod(copy.c_str(), &end) : 0;
  // The end check refuses a number followed by leftovers, such as "1e" or "1.2.3". Anything under
  // one nanosecond is refused too, so a limit never becomes 0.
  if (!plain || end != copy.c_str() + copy.size() || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > kMaxLimitSeconds || seconds * 1e9 < 1) {
    error = "'" + std::string(text) + "' is not a positive number of seconds";
    return false;
  }
  // The largest limit gives 1e18, which fits the signed 64-bit result of llround; "1.5" gives
  // 1500000000.
  ns = uint64_t(std::llround(seconds * 1e9));
  return true;
}

bool ParseRenderer(std::string_view text, Renderer& renderer, std::string& error) {
  if (text == "auto" || text == "software" || text == "accelerated") {
    renderer = text == "auto" ? Renderer::Automatic : text == "software" ? Renderer::Software : Renderer::Accelerated;
    return true;
  }
  error = "'" + std::string(text) + "' is not auto, software or accelerated";
  return false;
}

bool ParseAudioFrames(std::string_view text, uint16_t& frames, std::string& error) {
  for (uint16_t allowed : {128, 256, 512, 1024}) {
    // Comparing text rather than numbers refuses "0256" and "+256".
    if (text == std::to_string(allowed)) {
      frames = allowed;
      return true;
    }
  }
  error = "'" + std::string(text) + "' is not one of 128, 256, 512 and 1024";
  return false;
}

bool ParseScale(std::string_view text, ScaleMode& mode, std::string& error) {
  if (text == "fill" || text == "integer") {
    mode = text == "fill" ? ScaleMode::Fill : ScaleMode::Integer;
    return true;
  }
  error = "'" + std::string(text) + "' is neither fill nor integer";
  return false;
}

bool ParseFullScreen(std::string_view text, bool& fullScreen, std::string& error) {
  if (text == "0" || text == "1") {
    fullScreen = text == "1";
    return true;
  }
  error = "'" + std::string(text) + "' is neither 0 nor 1";
  return false;
}

bool ReadSettingFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& error) {
  // O_NONBLOCK: the open of a named pipe returns at once, and fstat tells.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot read '" + path + "'";
    return false;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the file read.
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    error = "'" + path + "' is not a regular file";
    ok = false;
  } else if (ok && uint64_t(st.st_size) > maxBytes) {
    error = "'" + path + "' is larger than " + std::to_string(maxBytes >> 20) + " MiB";
    ok = false;
  }
  text.clear();
  // The file may grow while it is read: never more than the bound.
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    // Tested before appending, so text never exceeds the bound: with 100000 allowed, 65536 bytes
    // followed by 40000 are refused, while exactly 100000 pass.
    if (n < 0 || text.size() + size_t(n) > maxBytes) {
      error = n < 0 ? "cannot read '" + path + "'" : "'" + path + "' is larger than " + std::to_string(maxBytes >> 20) + " MiB";
      ok = false;
      break;
    }
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  // A failed read leaves no partial text behind.
  if (!ok) text.clear();
  return ok;
}

}  // namespace knuffix::platform::hosts
