#include "art/graphics.h"

#include <cstdio>
#include <stdexcept>

#include "archive/archive_writer.h"

namespace knuffix::mkdata {
namespace art {

std::vector<uint8_t> PictureFile(const Image& image) {
  Image withPalette = image;
  withPalette.palette = GamePalette();
  return graphics::pxf::EncodeFile(withPalette);
}

std::vector<uint8_t> LibraryFile(const std::vector<Image>& pictures, const std::string& stem) {
  std::vector<archive::ArchiveItem> items;
  for (size_t i = 0; i < pictures.size(); ++i)
    items.push_back({stem + std::to_string(i) + ".pxf", PictureFile(pictures[i])});
  std::optional<std::vector<uint8_t>> bytes = archive::WriteArchive(items);
  if (!bytes) throw std::runtime_error("library " + stem + " does not fit the archive format");
  return *bytes;
}

std::vector<uint8_t> OffsetFile(const std::vector<Offset>& offsets) {
  std::vector<uint8_t> out;
  for (const Offset& o : offsets) {
    const uint16_t x = uint16_t(o.x), y = uint16_t(o.y);
    out.insert(out.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), 0, 0, 0, 0});
  }
  return out;
}

}  // namespace art

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WriteGraphics(const std::filesystem::path& gameDir) {
  using namespace art;
  const std::filesystem::path dir = gameDir / "GRAPHICS";
  std::filesystem::create_directories(dir);
  auto library = [&](const char* name, const std::vector<Image>& pictures, const char* stem) {
    WriteFile(dir / (std::string(name) + ".lib"), LibraryFile(pictures, stem));
  };
  library("option", OptionTiles(), "opt");
  library("klopf", FieldBackgrounds(), "klopf");
  const char* ratNames[kRatKinds] = {"ratte", "ratte2", "ratte3"};
  for (int kind = 0; kind < kRatKinds; ++kind) {
    const SpriteSet set = RatPictures(kind);
    library(ratNames[kind], set.pictures, ratNames[kind]);
    WriteFile(dir / (std::string(ratNames[kind]) + ".dat"), OffsetFile(set.offsets));
  }
  // koepfen holds the black rat's beheading, koepfen2 the grey one's (the
  // brown rat borrows it).
  const SpriteSet black = BeheadingPictures(2), grey = BeheadingPictures(0);
  library("koepfen", black.pictures, "kopf");
  WriteFile(dir / "koepfen.dat", OffsetFile(black.offsets));
  library("koepfen2", grey.pictures, "kopf2_");
  WriteFile(dir / "koepfen2.dat", OffsetFile(grey.offsets));
  library("hammer", HammerSwing(), "hammer");
  library("sense", ScytheMan(), "sense");
  library("zahlen", Digits(), "zahl");
  library("blut", BloodMarks(), "blut");
  WriteFile(dir / "ham10000.pxf", PictureFile(HammerPortrait()));
  WriteFile(dir / "ham20000.pxf", PictureFile(CursorHammer()));
  WriteFile(dir / "sense.pxf", PictureFile(ChargeIcon()));
  WriteFile(dir / "font1.fnt", graphics::fnt::EncodeFont(TitleFont()));
  WriteFile(dir / "versuch.fnt", graphics::fnt::EncodeFont(TextFont()));
}

}  // namespace knuffix::mkdata
