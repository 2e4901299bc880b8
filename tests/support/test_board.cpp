/*
 * Builds boards on the virtual clock, keeps temporary folders and runs a body with the exit
 * handling of a program.
 */
#include "support/test_board.h"

#include <fstream>
#include <random>
#include <sstream>

namespace knuffix::testing {

std::unique_ptr<platform::Board> MakeBoard(platform::MachineConfig machine, const std::string& cDrive,
                                           std::vector<std::string> params, platform::Host* host) {
  platform::DosSetup setup;
  std::string c = cDrive.empty() ? std::filesystem::temp_directory_path().string() : cDrive;
  setup.drives['C'] = c;
  setup.hostCwd = c;
  setup.params = std::move(params);
  return std::make_unique<platform::Board>(machine, platform::ClockKind::Virtual, std::move(setup), host);
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("knuffix-test-" + std::to_string(rd()));
    // False means that the name is already taken, so another number is drawn.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Without its owner's rights the folder could not be emptied. The error code keeps the
  // destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
  auto p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int RunAsProgram(platform::Board& board, const std::function<void()>& body) {
  int code = 0;
  try {
    body();
  } catch (const platform::ProgramExit& e) {
    // Only ProgramExit is caught; another exception passes through and skips the exit chain.
    code = e.code;
  }
  // Runs after a normal return too, with code 0, and the chain's result is what the caller gets.
  return board.dos.RunExitChain(code);
}

}  // namespace knuffix::testing
