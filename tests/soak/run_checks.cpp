/*
 * Judges a finished soak run from its bytes and text: the settings record, the standard error and
 * the end of the standard output. The two problem functions return an empty string when all is
 * well and a description otherwise, so a caller can test and print the same value. The checks on
 * text work on the lines that Lines cuts.
 */
#include "soak/run_checks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace knuffix::soak {

namespace {

// Goes through uint8_t because a plain char may be signed: a byte from 0x80 up would then fill the
// upper bits with ones and spoil the joined value.
uint32_t Byte(std::string_view b, size_t i) { return uint8_t(b[i]); }

// The views point into text, which must outlive them. A final newline adds no empty line, but a
// blank line in between is kept as an empty view.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

std::string DescribeCfg(std::string_view b) {
  if (b.size() != 9) return std::to_string(b.size()) + " bytes";
  int32_t share = int32_t(Byte(b, 5) | Byte(b, 6) << 8 | Byte(b, 7) << 16 | Byte(b, 8) << 24);
  return "volume " + std::to_string(Byte(b, 0)) + ", frameTicks " + std::to_string(Byte(b, 1) | Byte(b, 2) << 8) +
         ", spawnChance " + std::to_string(Byte(b, 3) | Byte(b, 4) << 8) + ", minPercent " + std::to_string(share);
}

std::string CfgProblem(std::string_view b) {
  if (b.size() != 9) return "knuffix.cfg has " + std::to_string(b.size()) + " bytes, not 9";
  // Low byte first: the bytes 0x46 0x01 give 0x146 = 326.
  const uint32_t volume = Byte(b, 0), frameTicks = Byte(b, 1) | Byte(b, 2) << 8,
                 spawnChance = Byte(b, 3) | Byte(b, 4) << 8;
  const int32_t share = int32_t(Byte(b, 5) | Byte(b, 6) << 8 | Byte(b, 7) << 16 | Byte(b, 8) << 24);
  const bool ok = volume <= 63 && frameTicks >= 36 && frameTicks <= 73 && spawnChance >= 2 && spawnChance <= 20 &&
                  share >= 50 && share <= 90 && share % 5 == 0;
  return ok ? "" : "knuffix.cfg out of the menu's ranges: " + DescribeCfg(b);
}

StderrSplit SplitStderr(std::string_view err) {
  StderrSplit split;
  for (std::string_view line : Lines(err)) {
    constexpr std::string_view kPrefix = "soak: games ";
    if (line.substr(0, kPrefix.size()) == kPrefix && !split.summary) {
      RunSummary s;
      s.line = std::string(line);
      const std::string rest(line.substr(kPrefix.size()));
      // If the text stops matching, the counts not yet read stay 0.
      std::sscanf(rest.c_str(), "%d (lost %d, won %d, outro %d, esc %d, quit %d)", &s.games, &s.lost, &s.won,
                  &s.outro, &s.esc, &s.quit);
      constexpr std::string_view kUnchanged = ", unchanged";
      s.poolUnchanged =
          line.size() >= kUnchanged.size() && line.substr(line.size() - kUnchanged.size()) == kUnchanged;
      split.summary = s;
    } else if (!line.empty()) {
      split.otherLines.emplace_back(line);
    }
  }
  return split;
}

std::string EndingProblem(std::string_view out) {
  std::vector<std::string_view> lines = Lines(out);
  // lines.size() means not found; of several such lines the last one counts.
  size_t saving = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "Schreibe knuffix.cfg...") saving = i;
  if (saving == lines.size()) return "the settings were not saved";
  if (saving + 1 >= lines.size() || lines[saving + 1] != "   knuffix.cfg erfolgreich gesichert.")
    return "saving the settings failed";
  if (lines.back() != "Danke!") return "the closing text is missing";
  return "";
}

}  // namespace knuffix::soak
