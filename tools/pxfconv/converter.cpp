#include "converter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "graphics/pxf_format.h"
#include "library_reader.h"
#include "platform/devices/vga.h"
#include "png_io.h"

namespace knuffix::pxfconv {

namespace pxf = graphics::pxf;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const kUsage =
    "usage: pxfconv [--force] topxf IN.png OUT.pxf | topng IN.pxf OUT.png | "
    "pack OUT.lib IN.png... | unpack IN.lib PREFIX";

namespace {

Outcome Fail(int code, const std::string& message) { return {code, message}; }

// The 8-bit values of a PNG palette as the DAC's 6 bits, rounded, and back.
uint8_t To6(uint8_t v) { return uint8_t((v * 63 + 127) / 255); }
uint8_t To8(uint8_t v) { return uint8_t((v << 2) | (v >> 4)); }

std::optional<Bytes> ReadFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

std::string PxfProblem(pxf::FileStatus status) {
  switch (status) {
    case pxf::FileStatus::TooShort: return "shorter than a PXF header";
    case pxf::FileStatus::BadMagic: return "not a PXF picture";
    case pxf::FileStatus::ZeroSize: return "a PXF picture of width or height 0";
    case pxf::FileStatus::BadRun: return "damaged PXF data (a run of 0 or past the last pixel)";
    case pxf::FileStatus::Truncated: return "the PXF data ends early";
    case pxf::FileStatus::Ok: break;
  }
  return "";
}

// A PNG file into a PXF image with palette.
Outcome PngToImage(const std::string& path, pxf::Image& image) {
  const auto file = ReadFile(path);
  if (!file) return Fail(exit_code::kCannotRead, "cannot read " + path);
  IndexedImage png;
  std::string error;
  if (!ReadPng(*file, png, error)) return Fail(exit_code::kNotAccepted, path + ": " + error);
  image.width = uint16_t(png.width);
  image.height = uint16_t(png.height);
  image.pixels = std::move(png.pixels);
  image.palette.emplace();
  for (size_t i = 0; i < pxf::kPaletteSize; ++i) (*image.palette)[i] = To6(png.palette[i]);
  return {};
}

// PXF bytes into a PNG; a picture without palette gets the VGA's standard one.
Outcome ImageToPng(const Bytes& bytes, const std::string& what, Bytes& png) {
  pxf::Image image;
  if (auto status = pxf::DecodeFile(bytes, image); status != pxf::FileStatus::Ok)
    return Fail(exit_code::kNotAccepted, what + ": " + PxfProblem(status));
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels = std::move(image.pixels);
  const auto& palette = image.palette ? *image.palette : platform::Vga::DefaultPalette();
  for (size_t i = 0; i < 768; ++i) out.palette[i] = To8(uint8_t(palette[i] & 63));
  std::string error;
  if (!WritePng(out, png, error)) return Fail(exit_code::kNotAccepted, what + ": " + error);
  return {};
}

Outcome CheckOutputs(const std::vector<std::string>& outputs, bool force) {
  if (force) return {};
  std::error_code ec;
  for (const std::string& path : outputs)
    if (fs::exists(path, ec)) return Fail(exit_code::kExists, path + " exists (--force overwrites it)");
  return {};
}

Outcome Write(const std::string& path, const Bytes& bytes) {
  if (!WriteFile(path, bytes)) return Fail(exit_code::kCannotWrite, "cannot write " + path);
  return {};
}

Outcome ToPxf(const std::string& in, const std::string& out, bool force) {
  if (Outcome o = CheckOutputs({out}, force); o.code) return o;
  pxf::Image image;
  if (Outcome o = PngToImage(in, image); o.code) return o;
  return Write(out, pxf::EncodeFile(image));
}

Outcome ToPng(const std::string& in, const std::string& out, bool force) {
  if (Outcome o = CheckOutputs({out}, force); o.code) return o;
  const auto file = ReadFile(in);
  if (!file) return Fail(exit_code::kCannotRead, "cannot read " + in);
  Bytes png;
  if (Outcome o = ImageToPng(*file, in, png); o.code) return o;
  return Write(out, png);
}

// The entry's name: the file's name without folder, upper case, at most
// 12 characters.
std::string EntryName(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name.substr(0, archive::kMaxNameLength);
}

Outcome Pack(const std::string& out, const std::vector<std::string>& inputs, bool force) {
  if (inputs.size() > size_t(archive::kMaxEntries))
    return Fail(exit_code::kUsage, "a library holds at most 255 pictures");
  if (Outcome o = CheckOutputs({out}, force); o.code) return o;
  std::vector<archive::ArchiveItem> items;
  for (const std::string& in : inputs) {
    pxf::Image image;
    if (Outcome o = PngToImage(in, image); o.code) return o;
    items.push_back({EntryName(in), pxf::EncodeFile(image)});
  }
  const auto library = archive::WriteArchive(items);
  if (!library) return Fail(exit_code::kNotAccepted, "the pictures do not fit one library (4 GB)");
  return Write(out, *library);
}

std::string NumberedName(const std::string& prefix, size_t i) {
  char number[24];
  std::snprintf(number, sizeof number, "%03zu", i);
  return prefix + number + ".png";
}

Outcome Unpack(const std::string& in, const std::string& prefix, bool force) {
  const auto file = ReadFile(in);
  if (!file) return Fail(exit_code::kCannotRead, "cannot read " + in);
  std::vector<LibraryEntry> entries;
  std::string error;
  if (!ReadLibrary(*file, entries, error)) return Fail(exit_code::kNotAccepted, in + ": " + error);
  std::vector<std::string> outputs;
  for (size_t i = 0; i < entries.size(); ++i) outputs.push_back(NumberedName(prefix, i));
  if (Outcome o = CheckOutputs(outputs, force); o.code) return o;
  // Every entry is converted before anything is written, so a damaged
  // library leaves no half set of files behind.
  std::vector<Bytes> pngs(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Bytes bytes(file->begin() + long(entries[i].offset),
                      file->begin() + long(entries[i].offset + entries[i].size));
    if (Outcome o = ImageToPng(bytes, in + " entry " + std::to_string(i) + " (" + entries[i].name + ")", pngs[i]);
        o.code)
      return o;
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (Outcome o = Write(outputs[i], pngs[i]); o.code) return o;
  return {};
}

}  // namespace

Outcome RunConverter(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  bool force = false;
  for (const std::string& a : all) {
    if (a == "--force" || a == "-f") {
      force = true;
    } else {
      args.push_back(a);
    }
  }
  const std::string command = args.empty() ? "" : args[0];
  if (command == "topxf" && args.size() == 3) return ToPxf(args[1], args[2], force);
  if (command == "topng" && args.size() == 3) return ToPng(args[1], args[2], force);
  if (command == "pack" && args.size() >= 3) return Pack(args[1], {args.begin() + 2, args.end()}, force);
  if (command == "unpack" && args.size() == 3) return Unpack(args[1], args[2], force);
  return Fail(exit_code::kUsage, kUsage);
}

}  // namespace knuffix::pxfconv
