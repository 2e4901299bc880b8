// The drives of DOS over host folders: drive letters, the current drive and
// the current directory of every drive, and the translation of DOS names
// (drive letter, "\" or "/", "." and "..", any case) into host paths.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knuffix::platform {

// Upper case as DOS folds names: a-z and the accented letters of code page 437.
uint8_t DosUpper(uint8_t c);
bool DosNamesEqual(std::string_view a, std::string_view b);

// A DOS name after resolution.
struct DosName {
  uint8_t drive = 0;                    // 0 = A:
  std::vector<std::string> components;  // host spelling (UTF-8), root first
  std::string hostPath;
  bool exists = false;
  bool isDirectory = false;
  // A regular file (links followed). What exists and is neither (a named
  // pipe, a device, a socket) is no file to DOS.
  bool isFile = false;
};

class DriveMap {
 public:
  static constexpr int kDrives = 26;

  // `drives` maps letters to host folders; Z: is always "/". The current
  // drive and directory start where `hostCwd` lies.
  DriveMap(const std::map<char, std::string>& drives, const std::string& hostCwd);

  bool HasDrive(uint8_t drive) const { return drive < kDrives && roots_[drive].has_value(); }
  uint8_t CurrentDrive() const { return current_; }
  bool SetCurrentDrive(uint8_t drive);

  // Resolves `name`. Existing components are matched without regard to
  // case; a missing last component keeps its spelling. Returns 0, the
  // given `unknownDriveError` for a drive that is not mapped, or path not
  // found (3) when a component before the last is missing or no folder.
  uint16_t Resolve(std::string_view name, uint16_t unknownDriveError, DosName& out) const;

  // "C:\GAMES\KNUFFIX" (code page 437); empty for an unknown drive.
  std::string CurrentDirectory(uint8_t drive) const;
  std::string CurrentHostDirectory() const;
  void SetCurrentDirectory(uint8_t drive, std::vector<std::string> components);
  // True when `name` is the current directory of its drive or lies above it.
  bool ContainsCurrentDirectory(const DosName& name) const;

 private:
  std::string HostPath(uint8_t drive, const std::vector<std::string>& components) const;

  std::array<std::optional<std::string>, kDrives> roots_;
  std::array<std::vector<std::string>, kDrives> currentDirs_;
  uint8_t current_ = 2;
};

}  // namespace knuffix::platform
