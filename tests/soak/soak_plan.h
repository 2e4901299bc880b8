// The input of one soak run, made from a seed: a headless script that
// plays a few games the way a restless player would (mouse paths, blows
// and scythe runs, stray keys, the five-letter code, pauses, the sliders
// of the option menu, Esc at random moments), the knuffix.cfg the run
// starts with (none, a good one or a damaged one), and the command line,
// machine and BLASTER variable it runs with. The same seed always gives
// the same plan, so a failing run is replayed from its seed.
//
// The script is written ahead of time, without seeing the screen: the
// plan follows the game's clock (frames of frameTicks ticks, the menu's
// fades, the result screen's pause), keeps every input well inside the
// screen it is meant for, and waits long enough at every change of screen.
// It also says how many games the script starts and which settings it
// leaves, so a run that went another way than planned is noticed.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace knuffix::soak {

// What the plan needs to know of the game tree.
struct GameShape {
  std::array<int, 6> itemRows{};  // the middle row of each option menu word
  int introFrames = 0;            // frames of MOVIE\intro.vd2 (0: none)
  int outroFrames = 0;            // frames of MOVIE\outro.vd2
};

// Reads the title font's height and counts the movies' frames. Returns
// nullopt with a reason when the tree has no usable GRAPHICS\font1.fnt.
std::optional<GameShape> ReadGameShape(const std::filesystem::path& gameDir, std::string& error);

// The four settings, as the plan expects them.
struct PlannedSettings {
  uint8_t volume = 63;
  uint16_t frameTicks = 70;
  uint16_t spawnChance = 4;
  int32_t minPercent = 75;
  std::string Bytes() const;  // the 9-byte record
};

struct SoakPlan {
  std::string script;
  std::optional<std::string> initialCfg;  // nullopt: the run starts without knuffix.cfg
  std::vector<std::string> args;          // command-line words
  std::string machine;                    // KNUFFIX_MACHINE, empty: the default machine
  std::optional<std::string> blaster;     // BLASTER, nullopt: unset
  int games = 0;                          // games the script starts
  PlannedSettings finalSettings;          // what knuffix.cfg should hold at the end
  uint64_t lastEventMs = 0;
  std::string summary;                    // a few words on what the plan does
};

SoakPlan MakeSoakPlan(uint64_t seed, const GameShape& shape);

}  // namespace knuffix::soak
