/*
 * Converts the four user settings to and from a nine-byte record, and reads and writes that record
 * through DOS. Loading decodes the bytes and then clamps them; a failed or short read gives the
 * defaults instead. Failures are reported on the text screen and not returned to the caller.
 */
#include "shell/settings.h"

#include <algorithm>

#include "platform/dos/cp437.h"

namespace knuffix::shell {

using namespace platform;

// Low byte first: a spawnChance of 300 (0x012C) is stored as 2C 01. The order must match
// FromBytes.
std::array<uint8_t, Settings::kRecordSize> Settings::ToBytes() const {
  uint32_t p = uint32_t(minPercent);
  return {volume,         uint8_t(frameTicks), uint8_t(frameTicks >> 8),
          uint8_t(spawnChance), uint8_t(spawnChance >> 8), uint8_t(p),
          uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

Settings Settings::FromBytes(const std::array<uint8_t, kRecordSize>& b) {
  Settings s;
  s.volume = b[0];
  s.frameTicks = uint16_t(b[1] | (b[2] << 8));
  s.spawnChance = uint16_t(b[3] | (b[4] << 8));
  // Each byte is widened to unsigned before its shift, because b[8] << 24 could overflow a signed
  // int.
  s.minPercent = int32_t(uint32_t(b[5]) | uint32_t(b[6]) << 8 | uint32_t(b[7]) << 16 | uint32_t(b[8]) << 24);
  return s;
}

void Settings::ClampToMenuRanges() {
  volume = std::min<uint8_t>(volume, 63);
  frameTicks = std::clamp<uint16_t>(frameTicks, 36, 73);
  spawnChance = std::clamp<uint16_t>(spawnChance, 2, 20);
  // Clamping comes first, then the integer division rounds down to a step of five: 77 / 5 * 5
  // gives 75. Both limits are multiples of five, so the result stays in range.
  minPercent = std::clamp<int32_t>(minPercent, 50, 90) / 5 * 5;
}

void SettingsFile::LoadSettings(Settings& settings) {
  Dos& dos = board_.dos;
  std::array<uint8_t, Settings::kRecordSize> bytes{};
  uint16_t handle = 0;
  bool ok = dos.Open(kFileName, OpenMode::Read, handle) == doserr::kOk;
  if (ok) {
    uint32_t got = 0;
    // A file shorter than the record fails here, so a partly filled buffer is not decoded.
    ok = dos.Read(handle, bytes.data(), uint32_t(bytes.size()), got) == doserr::kOk && got == bytes.size();
    dos.Close(handle);  // an error while closing is ignored
  }
  if (!ok) {
    settings = Settings{};
    board_.crt.WriteLn("   Konfigurationsdatei nicht gefunden. Verwende Standardeinstellungen."_cp);
    return;
  }
  settings = Settings::FromBytes(bytes);
  settings.ClampToMenuRanges();
}

void SettingsFile::SaveSettings(const Settings& settings) {
  Dos& dos = board_.dos;
  board_.crt.WriteLn("Schreibe knuffix.cfg..."_cp);
  // The record goes into a new file that then replaces the old one, so a
  // write that fails half-way (a full disk) leaves the old settings whole;
  // a write-protected knuffix.cfg is refused before anything is written.
  auto bytes = settings.ToBytes();
  uint16_t handle = 0;
  bool ok = dos.CreateReplacement(kFileName, handle) == doserr::kOk;
  if (ok) {
    uint32_t written = 0;
    ok = dos.Write(handle, bytes.data(), uint32_t(bytes.size()), written) == doserr::kOk &&
         written == bytes.size();
    if (ok) {
      // Reached only with the complete record written; a failed commit is reported like a failed
      // write.
      ok = dos.CommitReplacement(handle) == doserr::kOk;
    } else {
      dos.DiscardReplacement(handle);
    }
  }
  if (ok) {
    board_.crt.WriteLn("   knuffix.cfg erfolgreich gesichert."_cp);
  } else {
    board_.crt.WriteLn("   Konnte knuffix.cfg nicht sichern. Schreibfehler."_cp);
  }
}

}  // namespace knuffix::shell
