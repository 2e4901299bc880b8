// pxfconv: PNG pictures to PXF and back, picture libraries, and the rat
// position tables as text, for modders.
#include <cstdio>
#include <string>
#include <vector>

#include "converter.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto outcome = knuffix::pxfconv::RunConverter(args);
  for (const std::string& warning : outcome.warnings) std::fprintf(stderr, "pxfconv: Warnung: %s\n", warning.c_str());
  if (outcome.code != 0) std::fprintf(stderr, "pxfconv: %s\n", outcome.message.c_str());
  return outcome.code;
}
