/*
 * Reads the directory from the end of a library and checks each record against the space for data
 * before handing the list out. The caller's list is replaced only when every record passes, so
 * offsets and sizes can then be used to cut the file without further checks.
 */
#include "library_reader.h"

#include <algorithm>

namespace knuffix::pxfconv {

namespace {

constexpr size_t kRecordSize = 21;
constexpr size_t kMaxName = 12;

uint32_t Dword(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

bool ReadLibrary(std::span<const uint8_t> file, std::vector<LibraryEntry>& entries, std::string& error) {
  if (file.empty()) {
    error = "eine leere Datei ist keine Bibliothek";
    return false;
  }
  const size_t count = file[0];
  const size_t directorySize = count * kRecordSize;
  if (file.size() < 1 + directorySize) {
    error = "das Verzeichnis passt nicht in die Datei";
    return false;
  }
  const size_t directory = file.size() - directorySize;
  std::vector<LibraryEntry> out;
  for (size_t i = 0; i < count; ++i) {
    const auto record = file.subspan(directory + i * kRecordSize, kRecordSize);
    LibraryEntry e;
    e.offset = Dword(record, 0);
    e.size = Dword(record, 4);
    const size_t length = std::min<size_t>(record[8], kMaxName);
    e.name.assign(record.begin() + 9, record.begin() + 9 + long(length));
    // Offset 0 is the count byte. The size is compared by subtraction because a 32-bit sum could
    // wrap; the test before it keeps the difference from going below zero.
    if (e.offset < 1 || e.offset > directory || e.size > directory - e.offset) {
      error = "Eintrag " + std::to_string(i) + " liegt außerhalb der Daten der Bibliothek";
      return false;
    }
    out.push_back(std::move(e));
  }
  entries = std::move(out);
  return true;
}

}  // namespace knuffix::pxfconv
