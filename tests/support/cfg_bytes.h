// The 9 bytes of knuffix.cfg for the four settings, written out by hand
// (volume, then the little-endian frameTicks, spawnChance and minPercent),
// so that tests check the game's files against the format, not its code.
#pragma once
#include <cstdint>
#include <string>

namespace knuffix::testing {

inline std::string CfgBytes(uint8_t volume, uint16_t frameTicks, uint16_t spawnChance,
                            int32_t minPercent) {
  std::string s(9, '\0');
  s[0] = char(volume);
  s[1] = char(frameTicks & 0xFF), s[2] = char(frameTicks >> 8);
  s[3] = char(spawnChance & 0xFF), s[4] = char(spawnChance >> 8);
  for (int i = 0; i < 4; ++i) s[size_t(5 + i)] = char(uint32_t(minPercent) >> (8 * i));
  return s;
}

}  // namespace knuffix::testing
