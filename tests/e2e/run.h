// Runs a built program as a separate process and collects what it did.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace knuffix::e2e {

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  // Standard output split into lines (without the '\n').
  std::vector<std::string> Lines() const;
};

struct RunOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to (or replacing in) the test's environment
  std::vector<std::string> unset;          // removed from the environment
  std::string cwd;                         // working directory; empty: the test's
  // After this long the program and everything it started are killed (the
  // result then says 128 + SIGKILL), so a hang fails a test instead of
  // stalling the suite.
  int timeoutSeconds = 60;
};

// KNUFFIX_HOST defaults to headless unless `options.env` says otherwise.
RunResult Run(const std::string& program, const RunOptions& options);

}  // namespace knuffix::e2e
