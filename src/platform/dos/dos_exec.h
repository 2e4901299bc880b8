// EXEC of a host program: start it in a host folder with the DOS
// environment, wait for it, and turn what went wrong into a DOS error number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace knuffix::platform {

// The parameter string split on blanks; empty pieces are dropped.
std::vector<std::string> SplitParams(std::string_view params);

// Whether a host variable is one a host program needs to run, whatever the
// DOS program made of its environment: PATH, HOME and the KNUFFIX_ settings.
bool IsHostOnlyVariable(std::string_view name);

// A child's environment: the DOS environment ("NAME=value", code page 437)
// in UTF-8 without the variables the host keeps for itself, then the host's
// own entries of those (UTF-8, as the host process has them).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& dosEnvironment,
                                          const std::vector<std::string>& hostEntries);

// Runs `hostPath` with `args` (after the program's own path) and
// `environment` in `workingDirectory` and waits; its output goes to this
// process's standard output and error. 0 with the exit code (128 + signal for a
// program killed by a signal), 5 when it cannot be run, 11 when it is no
// program, 2 when it or its interpreter is missing. `signal`, when given,
// gets the number of the signal that killed it, or 0.
uint16_t SpawnAndWait(const std::string& hostPath, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment,
                      const std::string& workingDirectory, int& exitCode, int* signal = nullptr);

}  // namespace knuffix::platform
