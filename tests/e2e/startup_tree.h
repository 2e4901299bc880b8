// The game's data as the build writes it (SOUNDS, GRAPHICS, MOVIE of the
// game tree), copied into a test's folder, so a run may damage its copy.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_board.h"

namespace knuffix::e2e {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline uint16_t Le16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }
inline uint32_t Le32(const std::string& s, size_t at) { return Le16(s, at) | uint32_t(Le16(s, at + 2)) << 16; }

// A headless script that closes the window at once: the start-up runs
// whole, the menu is skipped, the shutdown follows.
inline std::string QuitScript() {
  static testing::TempDir scripts;
  return scripts.Write("quit.txt", "0 quit\n").string();
}

// What the game writes last, after saving its settings.
inline const std::vector<std::string>& ClosingText() {
  static const std::vector<std::string> lines = {
      "Knuffix erfolgreich beendet.",
      "",
      std::string(77, '*'),
      "Orvan-Studios sind:",
      "   Mira Nagezahn - Grafik, Programmierung",
      "   Theo Klopfer - Programmierung, Grafik",
      std::string(77, '*'),
      "",
      "Für Anregung, Kritik, Hinweise auf Fehler, Jobangebote (Ha, ha! Ok, war ein",
      "schlechter Witz...), ect. schreibt an:",
      "   Orvan-Studios, Postfach 1234, 12345 Musterstadt",
      "",
      "",
      "",
      "",
      "Danke!"};
  return lines;
}

inline void CopyGameData(const testing::TempDir& dir) {
  namespace fs = std::filesystem;
  for (const char* sub : {"SOUNDS", "GRAPHICS", "MOVIE"})
    fs::copy(fs::path(KNUFFIX_GAME_DIR) / sub, dir.path() / sub, fs::copy_options::recursive);
}

}  // namespace knuffix::e2e
