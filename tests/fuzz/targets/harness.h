// Shared pieces of the coverage-guided fuzz targets: a check that stops the
// run with a report (libFuzzer keeps the input), and a folder of the
// process's own for readers that open files through the board's DOS.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_board.h"

#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace knuffix::fuzz {

using Bytes = std::vector<uint8_t>;

// One temporary folder for the whole run; drive C: of every board.
inline testing::TempDir& RunFolder() {
  static testing::TempDir dir;
  return dir;
}

inline void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  RunFolder().Write(name, std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace knuffix::fuzz
