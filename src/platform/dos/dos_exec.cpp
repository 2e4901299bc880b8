#include "platform/dos/dos_exec.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos.h"

extern char** environ;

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

}  // namespace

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
                      const std::string& workingDirectory, int& exitCode) {
  exitCode = 0;
  std::vector<std::string> argvText;
  argvText.push_back(hostPath);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  // What this program printed must come before what the child prints.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  int err = posix_spawn(&pid, hostPath.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return SpawnError(err);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return doserr::kAccessDenied;
  }
  if (WIFEXITED(status))
    exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    exitCode = 128 + WTERMSIG(status);
  return doserr::kOk;
}

}  // namespace knuffix::platform
