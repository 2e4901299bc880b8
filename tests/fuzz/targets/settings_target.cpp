// knuffix.cfg through LoadSettings: always settings the option menu can make.
#include "harness.h"
#include "shell/settings.h"

using namespace knuffix;

// Writes the input as the settings file and loads it through a board kept across calls, then
// checks for the defaults or for each field's range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto board = testing::MakeBoard({}, fuzz::RunFolder().str());
  static shell::SettingsFile file(*board);
  fuzz::WriteInput(shell::SettingsFile::kFileName, data, size);
  // Zeros break the ranges of frameTicks, spawnChance and minPercent, so those fields would show
  // if left unset.
  shell::Settings s{0, 0, 0, 0};
  file.LoadSettings(s);
  if (size < shell::Settings::kRecordSize) {
    FUZZ_CHECK(s == shell::Settings{});
    return 0;
  }
  FUZZ_CHECK(s.volume <= 63);
  FUZZ_CHECK(s.frameTicks >= 36 && s.frameTicks <= 73);
  FUZZ_CHECK(s.spawnChance >= 2 && s.spawnChance <= 20);
  FUZZ_CHECK(s.minPercent >= 50 && s.minPercent <= 90 && s.minPercent % 5 == 0);
  return 0;
}
