// The machine description: what is installed in the virtual PC.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knuffix::platform {

// Where DOS's arena of conventional memory begins: below it lie the
// interrupt vectors, the BIOS data and the program's data segment.
constexpr uint16_t kConvArenaSegment = 0x0460;

struct SoundCardConfig {
  uint16_t port = 0x220;
  uint8_t irq = 5;
  uint8_t dma = 1;
};

// A fault of the disk, for tests of what a program does when its files
// fail it (`fault=KIND:N[:NAME]` in the description). NAME is a host file
// name matched without regard to case; without it the fault hits every file.
// Every fault acts inside the board's DOS only: no host file is changed or
// removed by one, so a fault test cannot damage the tree it runs in.
struct FileFault {
  enum class Kind {
    kRead,    // reading past N bytes of the file is a read fault
    kWrite,   // writing past N bytes into the file is a write fault
    kFull,    // the disk holds N more bytes in all; a write past them is a write fault
    kVanish,  // after N bytes read the file is gone from DOS (the host file stays) and reads fail
  };
  Kind kind = Kind::kRead;
  uint32_t afterBytes = 0;
  std::string fileName;
};

struct MachineConfig {
  // Where the board's clock starts (Scheduler); not part of KNUFFIX_MACHINE.
  uint64_t switchOnNs = 0;
  // Largest free block of conventional memory a program finds at start.
  uint32_t convBytes = 600 * 1024;
  // Extended memory managed by the XMS driver; 0 with `xmsInstalled` false
  // means no driver.
  bool xmsInstalled = true;
  uint32_t xmsKb = 16384;
  uint16_t xmsVersion = 0x0300;
  bool v86 = false;  // processor already in virtual-8086 mode (CR0.PE reads 1)
  bool mouse = true;
  std::optional<SoundCardConfig> soundCard = SoundCardConfig{};
  bool mixer = true;  // the card has a mixer chip (register 0x22)
  bool vbe = true;    // a VESA BIOS Extension answers
  bool mono = false;  // monochrome display adapter (text at 0xB000)
  std::vector<FileFault> fileFaults;  // none on a healthy machine
};

// Parses a `key=value,key=value` description on top of the defaults.
// On a malformed value returns nullopt and sets `error` to a one-line reason.
std::optional<MachineConfig> ParseMachine(const std::string& text, std::string& error);

}  // namespace knuffix::platform
