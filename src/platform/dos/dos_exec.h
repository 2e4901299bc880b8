// EXEC of a host program: start it in a host folder, wait for it, and
// turn what went wrong into a DOS error number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace knuffix::platform {

// The parameter string split on blanks; empty pieces are dropped.
std::vector<std::string> SplitParams(std::string_view params);

// Runs `hostPath` with `args` (after the program's own path) in
// `workingDirectory` and waits. 0 with the exit code (128 + signal for a
// program killed by a signal), 5 when it cannot be run, 11 when it is no
// program, 2 when it or its interpreter is missing.
uint16_t SpawnAndWait(const std::string& hostPath, const std::vector<std::string>& args,
                      const std::string& workingDirectory, int& exitCode);

}  // namespace knuffix::platform
