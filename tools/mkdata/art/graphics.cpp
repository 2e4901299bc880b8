/*
 * Draws the game's pictures and fonts, encodes them and writes them into the GRAPHICS directory.
 * PictureFile puts the shared palette on a single picture, LibraryFile packs a list of such files
 * into one archive, and OffsetFile makes the position tables. WriteGraphics passes their bytes to
 * WriteFile, where an empty optional means that encoding failed. The first failure stops all later
 * writes and becomes the result.
 */
#include "art/graphics.h"

#include <cstdio>

#include "archive/archive_writer.h"

namespace knuffix::mkdata {
namespace art {

std::vector<uint8_t> PictureFile(const Image& image) {
  // Work on a copy: the caller's image keeps its own palette, while the file gets the common one.
  Image withPalette = image;
  withPalette.palette = GamePalette();
  return graphics::pxf::EncodeFile(withPalette);
}

std::optional<std::vector<uint8_t>> LibraryFile(const std::vector<Image>& pictures,
                                                const std::string& stem) {
  std::vector<archive::ArchiveItem> items;
  for (size_t i = 0; i < pictures.size(); ++i)
    items.push_back({stem + std::to_string(i) + ".pxf", PictureFile(pictures[i])});
  return archive::WriteArchive(items);
}

std::vector<uint8_t> OffsetFile(const std::vector<Offset>& offsets) {
  std::vector<uint8_t> out;
  for (const Offset& o : offsets) {
    // The casts keep negative offsets as two's complement, low byte first: -2 becomes 0xFFFE and
    // is stored as FE FF.
    const uint16_t x = uint16_t(o.x), y = uint16_t(o.y);
    out.insert(out.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), 0, 0, 0, 0});
  }
  return out;
}

}  // namespace art

namespace {

// Writes one file; false with a line on stderr when that fails.
bool WriteFile(const std::filesystem::path& path, const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) {
    std::fprintf(stderr, "mkdata: %s does not fit its format\n", path.c_str());
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
  // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed write
  // even when fwrite succeeded.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

bool WriteGraphics(const std::filesystem::path& gameDir) {
  using namespace art;
  const std::filesystem::path dir = gameDir / "GRAPHICS";
  std::error_code error;
  // The error code form reports a failure without throwing; a directory that could not be made
  // shows up when the first file is opened.
  std::filesystem::create_directories(dir, error);
  bool ok = true;
  auto write = [&](const std::string& name, const std::optional<std::vector<uint8_t>>& bytes) {
    // Once ok is false, WriteFile is no longer called, so stderr gets one line, for the first file
    // that failed; the remaining pictures are still drawn, as arguments are evaluated before the
    // call.
    ok = ok && WriteFile(dir / name, bytes);
  };
  auto library = [&](const std::string& name, const std::vector<Image>& pictures, const char* stem) {
    write(name + ".lib", LibraryFile(pictures, stem));
  };
  library("option", OptionTiles(), "opt");
  library("klopf", FieldBackgrounds(), "klopf");
  const char* ratNames[kRatKinds] = {"ratte", "ratte2", "ratte3"};
  for (int kind = 0; kind < kRatKinds; ++kind) {
    const SpriteSet set = RatPictures(kind);
    library(ratNames[kind], set.pictures, ratNames[kind]);
    write(std::string(ratNames[kind]) + ".dat", OffsetFile(set.offsets));
  }
  // koepfen holds the black rat's beheading, koepfen2 the one the grey and
  // the brown rat share (the game copies it into both sets).
  const SpriteSet black = BeheadingPictures(2), shared = BeheadingPictures(0);
  library("koepfen", black.pictures, "kopf");
  write("koepfen.dat", OffsetFile(black.offsets));
  library("koepfen2", shared.pictures, "kopf2_");
  write("koepfen2.dat", OffsetFile(shared.offsets));
  library("hammer", HammerSwing(), "hammer");
  library("sense", ScytheMan(), "sense");
  library("zahlen", Digits(), "zahl");
  library("blut", BloodMarks(), "blut");
  write("ham10000.pxf", PictureFile(HammerPortrait()));
  write("ham20000.pxf", PictureFile(CursorHammer()));
  write("sense.pxf", PictureFile(ChargeIcon()));
  write("font1.fnt", graphics::fnt::EncodeFont(TitleFont()));
  write("versuch.fnt", graphics::fnt::EncodeFont(TextFont()));
  return ok;
}

}  // namespace knuffix::mkdata
