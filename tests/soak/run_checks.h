// What a soak run must leave behind, checked from its outputs alone.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knuffix::soak {

// Empty when `bytes` is a knuffix.cfg the option menu can produce: 9
// bytes, volume 0-63, frameTicks 36-73, spawnChance 2-20, minPercent 50-90
// in steps of 5; otherwise what is wrong with it.
std::string CfgProblem(std::string_view bytes);

// The record as "volume V, frameTicks F, spawnChance S, minPercent M".
std::string DescribeCfg(std::string_view bytes);

// The driver's line on stderr (PoolWatch::Summary), taken apart.
struct RunSummary {
  int games = 0;
  int lost = 0, won = 0, outro = 0, esc = 0, quit = 0;  // how they ended
  bool poolUnchanged = false;
  std::string line;
};

// Splits stderr into the driver's summary line and everything else, which
// a clean run does not have (sanitizer reports, internal errors, the time
// limit's message).
struct StderrSplit {
  std::optional<RunSummary> summary;
  std::vector<std::string> otherLines;
};
StderrSplit SplitStderr(std::string_view err);

// Empty when the game's standard output ends as every run through the
// shutdown does: the settings saved, then the closing text.
std::string EndingProblem(std::string_view out);

}  // namespace knuffix::soak
