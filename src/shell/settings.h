// The four user settings, one 9-byte record that is the same in memory and
// in knuffix.cfg (little-endian, no header).
#pragma once
#include <array>
#include <cstdint>

#include "platform/pc/board.h"

namespace knuffix::shell {

struct Settings {
  uint8_t volume = 63;
  uint16_t frameTicks = 70;
  uint16_t spawnChance = 4;
  int32_t minPercent = 75;

  static constexpr size_t kRecordSize = 9;
  std::array<uint8_t, kRecordSize> ToBytes() const;
  static Settings FromBytes(const std::array<uint8_t, kRecordSize>& bytes);
  // Values the option menu cannot produce (a damaged or foreign file) are
  // brought into the menu's ranges, so that nothing later divides by zero.
  void ClampToMenuRanges();

  friend bool operator==(const Settings&, const Settings&) = default;
};

class SettingsFile {
 public:
  static constexpr const char* kFileName = "knuffix.cfg";

  explicit SettingsFile(platform::Board& board) : board_(board) {}

  void LoadSettings(Settings& settings);
  void SaveSettings(const Settings& settings);

 private:
  platform::Board& board_;
};

}  // namespace knuffix::shell
