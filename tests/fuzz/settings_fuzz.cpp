// LoadSettings against damaged knuffix.cfg files: a record of 9 bytes or
// more gives settings inside the option menu's ranges, anything shorter the
// defaults.
#include <gtest/gtest.h>

#include <string>

#include "mutator.h"
#include "shell/settings.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

TEST(SettingsFuzz, DamagedSettingsFiles) {
  testing::TempDir dir;
  auto board = testing::MakeBoard({}, dir.str());
  shell::SettingsFile file(*board);
  const auto record = shell::Settings{40, 50, 10, 60}.ToBytes();
  const Bytes seed(record.begin(), record.end());
  const std::vector<Field> fields = {{0, 1}, {1, 2}, {3, 2}, {5, 4}};
  Mutator m(0x4346);
  for (int i = 0; i < 1000; ++i) {
    const Bytes bytes = m.Mutate(seed, fields);
    dir.Write(shell::SettingsFile::kFileName, std::string(bytes.begin(), bytes.end()));
    shell::Settings s{0, 0, 0, 0};
    file.LoadSettings(s);
    if (bytes.size() < shell::Settings::kRecordSize) {
      ASSERT_EQ(s, shell::Settings{});
      continue;
    }
    ASSERT_LE(s.volume, 63);
    ASSERT_TRUE(s.frameTicks >= 36 && s.frameTicks <= 73) << s.frameTicks;
    ASSERT_TRUE(s.spawnChance >= 2 && s.spawnChance <= 20) << s.spawnChance;
    ASSERT_TRUE(s.minPercent >= 50 && s.minPercent <= 90 && s.minPercent % 5 == 0) << s.minPercent;
  }
}

}  // namespace
}  // namespace knuffix::fuzz
