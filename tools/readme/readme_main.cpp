// readme: shows the game's README.DOC, which is written for DOS (code page
// 437, DOS line ends), on a Linux terminal in UTF-8, through the user's
// pager when there is one. It reads the README.DOC beside itself, else the
// one in the current folder.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "readme_text.h"

namespace fs = std::filesystem;

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  return false;
}

bool ReadReadme(std::string& text) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  for (const fs::path& where : {ec ? fs::path() : self.parent_path() / "README.DOC", fs::path("README.DOC")}) {
    if (where.empty()) continue;
    std::ifstream in(where, std::ios::binary);
    if (!in) continue;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.bad()) return true;
  }
  return false;
}

}  // namespace

int main() {
  std::string dosText;
  if (!ReadReadme(dosText)) {
    std::cerr << "readme: README.DOC ist weder neben readme noch im aktuellen Ordner zu finden.\n";
    return 1;
  }
  const std::string text = knuffix::readme::Utf8Text(dosText);
  const std::string pager = knuffix::readme::ChoosePager(isatty(STDOUT_FILENO) == 1, std::getenv("PAGER"), OnPath);
  // A pager the user leaves early closes the pipe: that ends the text, not this program.
  std::signal(SIGPIPE, SIG_IGN);
  if (!pager.empty()) {
    setenv("LESSCHARSET", "utf-8", 0);  // the text is UTF-8 whatever the locale says
    if (FILE* pipe = popen(pager.c_str(), "w")) {
      std::fwrite(text.data(), 1, text.size(), pipe);
      pclose(pipe);
      return 0;
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
