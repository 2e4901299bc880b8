// A small but complete data tree (SOUNDS and GRAPHICS) for the resource
// loading tests: every library holds tiny pictures whose width is the slot
// and whose height names the library, so a test sees where each one went.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "graphics/font_format.h"
#include "graphics/pxf_format.h"
#include "support/test_board.h"

namespace knuffix::shell::test {

using Bytes = std::vector<uint8_t>;

struct LibrarySpec {
  const char* file;  // below GRAPHICS
  int pictures;
  uint16_t height;  // tells the libraries apart
};

// The libraries with as many pictures as their tables hold.
inline const std::vector<LibrarySpec>& Libraries() {
  static const std::vector<LibrarySpec> libs = {
      {"option.lib", 30, 1}, {"klopf.lib", 4, 2},  {"ratte.lib", 20, 3},   {"ratte2.lib", 20, 4},
      {"ratte3.lib", 20, 5}, {"koepfen.lib", 10, 6}, {"koepfen2.lib", 10, 7}, {"hammer.lib", 5, 8},
      {"sense.lib", 10, 9},  {"zahlen.lib", 11, 10}, {"blut.lib", 6, 11}};
  return libs;
}

inline Bytes Picture(uint16_t width, uint16_t height) {
  return graphics::pxf::EncodeFile({width, height, Bytes(size_t(width) * height, 7), std::nullopt});
}

// Picture k of a library is (k + 1) wide.
inline Bytes Library(const LibrarySpec& lib) {
  std::vector<archive::ArchiveItem> items;
  for (int k = 0; k < lib.pictures; ++k)
    items.push_back({"P" + std::to_string(k), Picture(uint16_t(k + 1), lib.height)});
  return *archive::WriteArchive(items);
}

// Record k of an offset table: x = base + k, y = -(base + k).
inline Bytes OffsetTable(int records, int base) {
  Bytes b;
  for (int k = 0; k < records; ++k) {
    const int16_t x = int16_t(base + k), y = int16_t(-(base + k));
    b.insert(b.end(), {uint8_t(x), uint8_t(uint16_t(x) >> 8), uint8_t(y), uint8_t(uint16_t(y) >> 8), 0xAB, 0xAB,
                       0xAB, 0xAB});
  }
  return b;
}

inline std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline std::string VocFixture() {
  std::ifstream in(std::string(KNUFFIX_FIXTURES) + "/voc/sine22050.voc", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline const std::vector<std::string>& SampleFiles() {
  static const std::vector<std::string> names = {
      "aua1.voc",  "aua2.voc",     "aua3.voc",   "aua4.voc",   "aua5.voc",   "aua6.voc",   "aua7.voc",
      "aua8.voc",  "aua9.voc",     "aua10.voc",  "aua11.voc",  "aua12.voc",  "senseman.voc", "lache4.voc",
      "lache2.voc", "lache3.voc",  "bok.voc",    "annoy1.voc", "annoy2.voc", "annoy3.voc", "muella.voc"};
  return names;
}

// Writes the whole tree into `dir`; `replace` maps a path below the tree
// ("GRAPHICS/klopf.lib") to other contents, and an empty optional removes it.
inline void WriteTree(const testing::TempDir& dir, const std::map<std::string, std::optional<std::string>>& replace = {}) {
  std::map<std::string, std::string> files;
  for (const auto& lib : Libraries()) files[std::string("GRAPHICS/") + lib.file] = Str(Library(lib));
  files["GRAPHICS/ham10000.pxf"] = Str(Picture(3, 3));
  files["GRAPHICS/ham20000.pxf"] = Str(Picture(4, 4));
  files["GRAPHICS/sense.pxf"] = Str(Picture(5, 5));
  files["GRAPHICS/ratte.dat"] = Str(OffsetTable(20, 100));
  files["GRAPHICS/ratte2.dat"] = Str(OffsetTable(20, 200));
  files["GRAPHICS/ratte3.dat"] = Str(OffsetTable(20, 300));
  files["GRAPHICS/koepfen.dat"] = Str(OffsetTable(10, 400));
  files["GRAPHICS/koepfen2.dat"] = Str(OffsetTable(10, 500));
  files["GRAPHICS/font1.fnt"] = Str(graphics::fnt::EncodeFont({12, 14, {}}));
  files["GRAPHICS/versuch.fnt"] = Str(graphics::fnt::EncodeFont({6, 8, {}}));
  const std::string voc = VocFixture();
  for (const auto& name : SampleFiles()) files["SOUNDS/" + name] = voc;
  for (const auto& [path, contents] : replace) {
    if (contents) files[path] = *contents;
    else files.erase(path);
  }
  for (const auto& [path, contents] : files) dir.Write(path, contents);
}

}  // namespace knuffix::shell::test
