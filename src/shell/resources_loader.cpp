#include "shell/resources_loader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/dos/cp437.h"

namespace knuffix::shell {

using namespace platform;
using graphics::Picture;

namespace {

// The builds differ in the file name of the last sample only.
#ifdef KNUFFIX_SOFT_REAL
constexpr auto kLastSample = "SOUNDS\\mülla.voc"_cp;
#else
constexpr auto kLastSample = "SOUNDS\\muella.voc"_cp;
#endif

constexpr std::array<std::string_view, Resources::kSampleCount> kSampleFiles = {
    "SOUNDS\\aua1.voc",     "SOUNDS\\aua2.voc",    "SOUNDS\\aua3.voc",   "SOUNDS\\aua4.voc",
    "SOUNDS\\aua5.voc",     "SOUNDS\\aua6.voc",    "SOUNDS\\aua7.voc",   "SOUNDS\\aua8.voc",
    "SOUNDS\\aua9.voc",     "SOUNDS\\aua10.voc",   "SOUNDS\\aua11.voc",  "SOUNDS\\aua12.voc",
    "SOUNDS\\senseman.voc", "SOUNDS\\lache4.voc",  "SOUNDS\\lache2.voc", "SOUNDS\\lache3.voc",
    "SOUNDS\\bok.voc",      "SOUNDS\\annoy1.voc",  "SOUNDS\\annoy2.voc", "SOUNDS\\annoy3.voc",
    kLastSample.view(),
};

constexpr uint32_t kOffsetRecordSize = 8;
constexpr int kHeadSlot = 20;  // first beheading picture of a rat set
constexpr int kHeadPictures = 10;

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  std::string s(name);
  if (s.find('.') == std::string::npos) s += extension;
  return s;
}

int16_t Le16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

}  // namespace

ResourceLoader::ResourceLoader(Board& board, flatmem::FlatMemory& flat, graphics::Graphics& graphics,
                               sound::Sound& sound, archive::Archive& archive, Resources& resources)
    : board_(board), flat_(flat), graphics_(graphics), sound_(sound), archive_(archive), resources_(resources) {}

void ResourceLoader::LoadSoundEffects() {
  sound_.soundError = 0;
  // A failed load does not stop the series; the error is looked at once.
  for (size_t i = 0; i < kSampleFiles.size(); ++i) sound_.LoadSample(kSampleFiles[i], resources_.samples[i]);
  if (sound_.soundError != 0) Stop("Fehler beim Laden der Soundeffekte!"_cp);
}

void ResourceLoader::LoadGraphics() {
  Resources& r = resources_;
  LoadPictureLibrary("GRAPHICS\\option.lib", r.optionPictures, 0);
  LoadPictureLibrary("GRAPHICS\\klopf.lib", r.bgPictures, 0);
  LoadPictureLibrary("GRAPHICS\\ratte.lib", r.ratPictures[0], 0);
  LoadPictureLibrary("GRAPHICS\\ratte2.lib", r.ratPictures[1], 0);
  LoadPictureLibrary("GRAPHICS\\ratte3.lib", r.ratPictures[2], 0);
  LoadPictureLibrary("GRAPHICS\\koepfen.lib", r.ratPictures[2], kHeadSlot);
  LoadPictureLibrary("GRAPHICS\\koepfen2.lib", r.ratPictures[0], kHeadSlot);
  LoadPictureLibrary("GRAPHICS\\hammer", r.hammerPictures, 0);
  LoadPictureLibrary("GRAPHICS\\sense", r.scythePictures, 0);
  LoadPictureLibrary("GRAPHICS\\zahlen", r.digitPictures, 0);
  LoadPictureLibrary("GRAPHICS\\blut", r.bloodPictures, 0);
  // Single pictures and fonts report through graphError only, looked at
  // once after the last of them.
  graphics_.LoadPicture("GRAPHICS\\ham10000.pxf", r.unusedHammerPicture, 0, 0);
  graphics_.LoadPicture("GRAPHICS\\ham20000.pxf", r.cursorPicture, 0, 0);
  graphics_.LoadPicture("GRAPHICS\\sense.pxf", r.chargeIcon, 0, 0);
  LoadOffsetTable("GRAPHICS\\ratte", r.ratOffsets[0], 0, kHeadSlot);
  LoadOffsetTable("GRAPHICS\\ratte2", r.ratOffsets[1], 0, kHeadSlot);
  LoadOffsetTable("GRAPHICS\\ratte3", r.ratOffsets[2], 0, kHeadSlot);
  LoadOffsetTable("GRAPHICS\\koepfen", r.ratOffsets[2], kHeadSlot, kHeadPictures);
  LoadOffsetTable("GRAPHICS\\koepfen2", r.ratOffsets[0], kHeadSlot, kHeadPictures);
  // The second kind of rat loses its head as the first does.
  std::copy_n(r.ratPictures[0].begin() + kHeadSlot, kHeadPictures, r.ratPictures[1].begin() + kHeadSlot);
  std::copy_n(r.ratOffsets[0].begin() + kHeadSlot, kHeadPictures, r.ratOffsets[1].begin() + kHeadSlot);
  r.titleFont = graphics_.LoadFont("GRAPHICS\\font1");
  r.textFont = graphics_.LoadFont("GRAPHICS\\versuch");
  graphics_.SelectFont(r.titleFont);
  if (graphics_.graphError != 0) Stop("Fehler beim Lesen der Daten-Dateien!"_cp);
}

void ResourceLoader::LoadPictureLibrary(std::string_view name, std::span<Picture> table, int firstSlot) {
  const std::string fileName = WithDefaultExtension(name, ".lib");
  if (!archive_.OpenArchive(fileName)) LibraryFailed(fileName, false);
  for (int i = 0;; ++i) {
    uint32_t offset = 0, size = 0;
    if (!archive_.FindArchiveEntry(int16_t(i), "", offset, size)) break;
    const size_t slot = size_t(firstSlot) + size_t(i);
    if (slot >= table.size()) break;  // no room: the rest of the library is left out
    if (size == 0) {
      // An empty entry holds no picture; without this test the loader
      // would read on into whatever follows it.
      graphics_.graphError = graphics::graph_error::kBadFormat;
    } else {
      // Offsets and sizes past 2 GB lie outside any file; LoadPicture
      // refuses the negative values they turn into.
      graphics_.LoadPicture(fileName, table[slot], int32_t(offset), int32_t(size));
    }
    if (graphics_.graphError != 0) LibraryFailed(fileName, true);
  }
}

void ResourceLoader::LoadOffsetTable(std::string_view name, std::span<PictureOffset> table, int firstEntry,
                                     int count) {
  const std::string fileName = WithDefaultExtension(name, ".dat");
  const size_t first = std::min(size_t(std::max(firstEntry, 0)), table.size());
  const size_t records = std::min(size_t(std::max(count, 0)), table.size() - first);
  Dos& dos = board_.dos;
  std::vector<uint8_t> bytes(records * kOffsetRecordSize);
  uint16_t handle = 0;
  bool ok = dos.Open(fileName, OpenMode::Read, handle) == doserr::kOk;
  if (ok) {
    uint32_t done = 0;
    ok = dos.Read(handle, bytes.data(), uint32_t(bytes.size()), done) == doserr::kOk && done == bytes.size();
    // A short file still gives the records it holds, as record-wise reads would.
    for (size_t k = 0; k < done / kOffsetRecordSize; ++k) {
      const uint8_t* rec = bytes.data() + k * kOffsetRecordSize;
      table[first + k] = {Le16(rec), Le16(rec + 2)};
    }
    const bool closed = dos.Close(handle) == doserr::kOk;
    ok = ok && closed;
  }
  if (!ok) Stop(std::string("Fehler beim Laden von "_cp) + fileName + "!");
}

void ResourceLoader::LibraryFailed(const std::string& name, bool shutdownFirst) {
  if (shutdownFirst) flat_.ShutdownFlatMemory();
  Crt& crt = board_.crt;
  crt.WriteLn(std::string("Fehler beim Laden von "_cp) + name + "!");
  crt.WriteLn(graphics_.GraphErrorText(graphics_.TakeGraphError()));
  flat_.ShutdownFlatMemory();
  board_.Halt(0);
}

void ResourceLoader::Stop(std::string_view line) {
  board_.crt.WriteLn(line);
  flat_.ShutdownFlatMemory();
  board_.Halt(0);
}

}  // namespace knuffix::shell
