// Boards and folders for tests: a board on the virtual clock with the
// default machine, and a temporary folder that is removed afterwards.
#pragma once
#include <filesystem>
#include <functional>
#include <vector>
#include <memory>
#include <string>

#include "platform/pc/board.h"

namespace knuffix::testing {

// A board on the virtual clock. Drive C: is `cDrive` (the host's temporary
// folder when empty) and the current directory is its root.
std::unique_ptr<platform::Board> MakeBoard(platform::MachineConfig machine = {},
                                           const std::string& cDrive = {},
                                           std::vector<std::string> params = {},
                                           platform::Host* host = nullptr);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes `bytes` to `name` below the folder and returns the full path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs `body` as a program does: a Halt or a run-time error ends it, then
// the exit chain runs. Returns the exit code.
int RunAsProgram(platform::Board& board, const std::function<void()>& body);

}  // namespace knuffix::testing
