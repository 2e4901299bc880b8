// Files read whole and written whole: a new file is written beside its
// place under a temporary name, flushed to the disk, and only then given
// its name, so a full disk or a failed write never leaves half a file
// where the old one was.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knuffix::pxfconv {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

enum class WriteResult { Ok, Exists, Failed };

// Without `replace` an existing file (or link) under `path` is left alone
// and the result is Exists. `problem` says why a write Failed.
WriteResult WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                           std::string& problem);

}  // namespace knuffix::pxfconv
