/*
 * Starts a host program and waits for it. SplitParams and ChildEnvironment build lists in the form
 * SpawnAndWait takes, which passes them on as null-terminated pointer arrays and reduces the
 * outcome to a DOS error number, an exit code and a signal.
 */
#include "platform/dos/dos_exec.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_drives.h"

namespace knuffix::platform {
namespace {

uint16_t SpawnError(int err) {
  switch (err) {
    case ENOEXEC: return doserr::kInvalidFormat;
    case ENOENT: return doserr::kFileNotFound;
    case ENOTDIR: return doserr::kPathNotFound;
    case ENOMEM:
    case E2BIG: return doserr::kInsufficientMemory;
    default: return doserr::kAccessDenied;
  }
}

std::string_view VariableName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The pointers lead into the given strings, so the vector must outlive the result and stay
// unchanged while it is in use.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Case does not matter, so "path" counts too. The bare prefix "KNUFFIX_" does not; at least one
// character must follow it.
bool IsHostOnlyVariable(std::string_view name) {
  return DosNamesEqual(name, "PATH") || DosNamesEqual(name, "HOME") ||
         (name.size() > 8 && DosNamesEqual(name.substr(0, 8), "KNUFFIX_"));
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& dosEnvironment,
                                          const std::vector<std::string>& hostEntries) {
  std::vector<std::string> out;
  for (const std::string& entry : dosEnvironment) {
    // An entry without '=' or without a name is nothing a host program could read.
    size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0 || IsHostOnlyVariable(VariableName(entry))) continue;
    out.push_back(Utf8FromCp437(entry));
  }
  // These entries are already UTF-8 and are copied unchanged. As their names were left out above,
  // the DOS values cannot compete with them.
  for (const std::string& entry : hostEntries)
    if (IsHostOnlyVariable(VariableName(entry))) out.push_back(entry);
  return out;
}

// Quotes have no meaning here: a quoted text with a blank in it becomes two arguments.
std::vector<std::string> SplitParams(std::string_view params) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < params.size()) {
    while (i < params.size() && (params[i] == ' ' || params[i] == '\t')) ++i;
    size_t j = i;
    while (j < params.size() && params[j] != ' ' && params[j] != '\t') ++j;
    if (j > i) out.emplace_back(params.substr(i, j - i));
    i = j;
  }
  return out;
}

uint16_t SpawnAndWait(const std::string& hostPath, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment,
                      const std::string& workingDirectory, int& exitCode, int* signal) {
  exitCode = 0;
  if (signal) *signal = 0;
  std::vector<std::string> argvText;
  argvText.push_back(hostPath);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv = NullTerminated(argvText);
  std::vector<std::string> envText = environment;
  std::vector<char*> envp = NullTerminated(envText);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The change of folder happens in the child, so this process keeps its own working directory.
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  // What this program printed must come before what the child prints.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno.
  int err = posix_spawn(&pid, hostPath.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return SpawnError(err);

  int status = 0;
  // A signal handled by this process can interrupt the wait, which then starts again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return doserr::kAccessDenied;
  }
  if (WIFEXITED(status))
    exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) {
    // A child killed by signal 9 gives 137.
    exitCode = 128 + WTERMSIG(status);
    if (signal) *signal = WTERMSIG(status);
  }
  return doserr::kOk;
}

}  // namespace knuffix::platform
