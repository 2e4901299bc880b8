// The directory of a picture library (the archive format: a count byte,
// the entries' data, then 21-byte directory records at the end), read from
// the file's bytes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace knuffix::pxfconv {

struct LibraryEntry {
  uint32_t offset = 0;
  uint32_t size = 0;
  std::string name;
};

// False with a reason when the directory does not fit the file or an
// entry lies outside the space between the count byte and the directory.
bool ReadLibrary(std::span<const uint8_t> file, std::vector<LibraryEntry>& entries, std::string& error);

}  // namespace knuffix::pxfconv
