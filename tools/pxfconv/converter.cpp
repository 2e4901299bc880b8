/*
 * Runs the converter's command line: RunConverter separates options from arguments, loads the
 * palette if one is named and calls the function for the command. That function reads its input
 * through a Command, converts it in memory, queues the results with Output and ends in
 * WriteOutputs, so a refused input leaves no output files. An error is kept in the Command's
 * Outcome and ends the work, while warnings collect there and the work goes on. Unpack and Pack
 * are tied together by the list file in the folder, which carries the order of the pictures.
 */
#include "converter.h"

#include <filesystem>
#include <optional>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "colour_match.h"
#include "entry_names.h"
#include "graphics/pxf_format.h"
#include "library_reader.h"
#include "pictures.h"
#include "platform/devices/vga.h"
#include "png_io.h"
#include "position_table.h"
#include "whole_file.h"

namespace knuffix::pxfconv {

namespace pxf = graphics::pxf;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const kUsage =
    "Aufruf: pxfconv [--force] [--palette DATEI] topxf EIN.png AUS.pxf | topng EIN.pxf AUS.png | "
    "pack AUS.lib EINGABE... | unpack [--pxf] EIN.lib ORDNER | dat2txt EIN.dat AUS.txt | txt2dat EIN.txt AUS.dat";
// Unpack writes the list under this name and pack looks for it there, so the two must agree.
const char* const kListName = "inhalt.txt";

namespace {

struct Options {
  bool force = false;
  bool asPxf = false;
  std::optional<pxf::Palette> palette;
};

// One command's work: what it read, what it will write, what it says.
class Command {
 public:
  // Only a reference is kept, so the options must outlive the Command.
  explicit Command(const Options& options) : options_(options) {}

  // Stores the error and also returns the outcome, so a caller can end with it in one statement.
  // Warnings gathered before stay in it.
  Outcome Fail(int code, const std::string& message) {
    outcome_.code = code;
    outcome_.message = message;
    return outcome_;
  }
  Outcome Done() { return outcome_; }
  void Warn(const std::string& line) { outcome_.warnings.push_back(line); }
  void WarnIfLarge(const std::string& what, const pxf::Image& image) {
    if (auto w = SizeWarning(what, image.width, image.height)) Warn(*w);
  }

  // On failure the error is already stored, so the caller has only to return Done().
  std::optional<Bytes> Read(const std::string& path) {
    auto file = ReadWholeFile(path);
    if (!file) Fail(exit_code::kCannotRead, path + " kann nicht gelesen werden");
    return file;
  }

  // A PNG or PXF file as a picture; false when it is refused.
  bool Picture(const std::string& path, pxf::Image& image) {
    const auto file = Read(path);
    if (!file) return false;
    // The content decides the kind of file, not its extension, so pack can mix both kinds. A
    // palette from --palette is used for PNG input only; a PXF picture is taken as it is.
    const auto refusal = LooksLikePxf(*file)
                             ? PictureFromPxf(*file, image)
                             : PictureFromPng(*file, options_.palette ? &*options_.palette : nullptr, image);
    if (refusal) {
      Fail(refusal->code, path + ": " + refusal->message);
      return false;
    }
    WarnIfLarge(path, image);
    return true;
  }

  // Outputs are written only when every one of them may be.
  void Output(const std::string& path, Bytes bytes) { outputs_.push_back({path, std::move(bytes)}); }
  Outcome WriteOutputs() {
    // This pass writes nothing: if the third of five outputs already exists, the first two are not
    // written either. With --force the check is left out.
    if (!options_.force)
      for (const auto& [path, bytes] : outputs_) {
        std::error_code ec;
        // The link itself is looked at, not its target, so a link that points nowhere also counts
        // as existing.
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
          return Fail(exit_code::kExists, path + " gibt es schon (--force ersetzt es)");
      }
    for (const auto& [path, bytes] : outputs_) {
      std::string problem;
      // A file may have appeared since the first pass, so Exists is still possible here. Outputs
      // written before a failure stay on disk.
      switch (WriteWholeFile(path, bytes, options_.force, problem)) {
        case WriteResult::Ok: break;
        case WriteResult::Exists: return Fail(exit_code::kExists, path + " gibt es schon (--force ersetzt es)");
        case WriteResult::Failed: return Fail(exit_code::kCannotWrite, path + " kann nicht geschrieben werden: " + problem);
      }
    }
    return outcome_;
  }

 private:
  const Options& options_;
  Outcome outcome_;
  std::vector<std::pair<std::string, Bytes>> outputs_;
};

// A PXF picture as a PNG; one without palette gets the VGA's standard one.
std::optional<Bytes> ImageToPng(pxf::Image image) {
  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.pixels = std::move(image.pixels);
  const auto& palette = image.palette ? *image.palette : platform::Vga::DefaultPalette();
  // The loop runs over single colour components, not entries. Each is cut to 6 bits and widened to
  // the full 8-bit range: 32 becomes 130 and 63 becomes 255.
  for (size_t i = 0; i < pxf::kPaletteSize; ++i) out.palette[i] = To8(uint8_t(palette[i] & 63));
  Bytes png;
  std::string error;
  if (!WritePng(out, png, error)) return std::nullopt;
  return png;
}

// The input is read as PNG without asking LooksLikePxf, so unlike pack this command does not take
// a PXF file.
Outcome ToPxf(const Options& options, const std::string& in, const std::string& out) {
  Command c(options);
  const auto file = c.Read(in);
  if (!file) return c.Done();
  pxf::Image image;
  if (auto refusal = PictureFromPng(*file, options.palette ? &*options.palette : nullptr, image))
    return c.Fail(refusal->code, in + ": " + refusal->message);
  c.WarnIfLarge(in, image);
  c.Output(out, pxf::EncodeFile(image));
  return c.WriteOutputs();
}

Outcome ToPng(const Options& options, const std::string& in, const std::string& out) {
  Command c(options);
  const auto file = c.Read(in);
  if (!file) return c.Done();
  pxf::Image image;
  if (auto refusal = PictureFromPxf(*file, image)) return c.Fail(refusal->code, in + ": " + refusal->message);
  const auto png = ImageToPng(std::move(image));
  if (!png) return c.Fail(exit_code::kNotAccepted, in + ": das PNG-Bild kann nicht geschrieben werden");
  c.Output(out, *png);
  return c.WriteOutputs();
}

// The files a folder made by unpack stands for, in the order of its list.
bool ListedFiles(Command& c, const std::string& folder, std::vector<std::string>& files) {
  const std::string list = (fs::path(folder) / kListName).string();
  const auto text = c.Read(list);
  if (!text) return false;
  std::string_view rest(reinterpret_cast<const char*>(text->data()), text->size());
  while (!rest.empty()) {
    // Without a further newline `end` is npos and substr takes all that is left, so a last line
    // without a line end still counts.
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Blank lines and comments are skipped, among them the heading that Unpack writes. A picture
    // whose name starts with # therefore cannot be listed.
    if (line.empty() || line.front() == '#') continue;
    files.push_back((fs::path(folder) / std::string(line)).string());
  }
  return true;
}

Outcome Pack(const Options& options, const std::string& out, const std::vector<std::string>& inputs) {
  Command c(options);
  std::vector<std::string> files;
  for (const std::string& in : inputs) {
    std::error_code ec;
    // A folder is replaced by its listed files at its own place among the inputs: a.png, a folder
    // listing two pictures, then b.png give four entries in that order.
    if (!fs::is_directory(in, ec)) {
      files.push_back(in);
    } else if (!ListedFiles(c, in, files)) {
      return c.Done();
    }
  }
  // Counted after the folders are expanded and before any picture is read, so too long a list is
  // refused early.
  if (files.size() > size_t(archive::kMaxEntries))
    return c.Fail(exit_code::kNotAccepted, "eine Bibliothek fasst höchstens 255 Bilder, hier wären es " +
                                               std::to_string(files.size()));
  std::vector<archive::ArchiveItem> items;
  for (const std::string& file : files) {
    pxf::Image image;
    if (!c.Picture(file, image)) return c.Done();
    items.push_back({EntryNameFor(file), pxf::EncodeFile(image)});
  }
  const auto library = archive::WriteArchive(items);
  if (!library) return c.Fail(exit_code::kNotAccepted, "die Bilder passen nicht in eine Bibliothek (4 GB)");
  c.Output(out, *library);
  return c.WriteOutputs();
}

Outcome Unpack(const Options& options, const std::string& in, const std::string& folder) {
  Command c(options);
  const auto file = c.Read(in);
  if (!file) return c.Done();
  std::vector<LibraryEntry> entries;
  std::string error;
  if (!ReadLibrary(*file, entries, error)) return c.Fail(exit_code::kNotAccepted, in + ": " + error);
  // Returns before the folder is touched, so an empty library does not create one.
  if (entries.empty()) {
    c.Warn(in + " ist eine leere Bibliothek: sie enthält keine Bilder, nichts wurde geschrieben");
    return c.Done();
  }
  std::vector<std::string> names;
  for (const LibraryEntry& e : entries) names.push_back(e.name);
  std::vector<std::string> warnings;
  // The names are handed over together and in entry order, because stems[i] is used for entries[i]
  // below.
  const std::vector<std::string> stems = FileStemsFor(names, warnings);
  for (const std::string& w : warnings) c.Warn(w);
  // Every entry is converted before anything is written, so a damaged
  // library leaves no half set of files behind.
  std::string list = "# Die Bilder von " + fs::path(in).filename().string() +
                     " in ihrer Reihenfolge; pxfconv pack liest sie so.\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string what = in + ", Eintrag " + std::to_string(i) + " (" + Printable(entries[i].name) + ")";
    pxf::Image image;
    // subspan does not check its bounds, so ReadLibrary must accept only entries that lie within
    // the file.
    if (auto refusal = PictureFromPxf(std::span(*file).subspan(entries[i].offset, entries[i].size), image))
      return c.Fail(refusal->code, what + ": " + refusal->message);
    c.WarnIfLarge(what, image);
    const std::string name = stems[i] + (options.asPxf ? ".pxf" : ".png");
    std::optional<Bytes> bytes = options.asPxf ? pxf::EncodeFile(image) : ImageToPng(std::move(image));
    if (!bytes) return c.Fail(exit_code::kNotAccepted, what + ": das PNG-Bild kann nicht geschrieben werden");
    c.Output((fs::path(folder) / name).string(), std::move(*bytes));
    list += name + "\n";
  }
  // Queued last, so the list is written only after all the pictures it names.
  c.Output((fs::path(folder) / kListName).string(), Bytes(list.begin(), list.end()));
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    return c.Fail(exit_code::kCannotWrite, folder + " ist kein Ordner");
  // Only the last part of the path is created; the folder above it must already exist.
  if (!fs::exists(folder, ec) && !fs::create_directory(folder, ec))
    return c.Fail(exit_code::kCannotWrite, "der Ordner " + folder + " kann nicht angelegt werden");
  return c.WriteOutputs();
}

Outcome DatToText(const Options& options, const std::string& in, const std::string& out) {
  Command c(options);
  const auto file = c.Read(in);
  if (!file) return c.Done();
  std::vector<Position> table;
  std::string error;
  std::vector<std::string> warnings;
  if (!ReadPositionTable(*file, table, error, warnings)) return c.Fail(exit_code::kNotAccepted, in + ": " + error);
  // These do not stop the conversion: the text is still written and the warnings go back with the
  // outcome.
  for (const std::string& w : warnings) c.Warn(in + ": " + w);
  const std::string text = PositionsToText(table, fs::path(in).filename().string());
  c.Output(out, Bytes(text.begin(), text.end()));
  return c.WriteOutputs();
}

Outcome TextToDat(const Options& options, const std::string& in, const std::string& out) {
  Command c(options);
  const auto file = c.Read(in);
  if (!file) return c.Done();
  std::vector<Position> table;
  std::string error;
  if (!PositionsFromText({reinterpret_cast<const char*>(file->data()), file->size()}, table, error))
    return c.Fail(exit_code::kNotAccepted, in + ": " + error);
  // The expected count is looked up from the output's name, not from the input. A shorter table
  // brings a warning but is written all the same.
  if (const size_t wanted = RecordsTheGameReads(out); table.size() < wanted)
    c.Warn(out + ": das Spiel liest " + std::to_string(wanted) + " Einträge, hier sind es " +
           std::to_string(table.size()) + "; so bricht es beim Laden ab");
  c.Output(out, WritePositionTable(table));
  return c.WriteOutputs();
}

}  // namespace

Outcome RunConverter(const std::vector<std::string>& all) {
  Options options;
  std::vector<std::string> args;
  // Options may stand before, between or after the arguments, since whatever is not an option is
  // collected in order.
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& a = all[i];
    if (a == "--force" || a == "-f") {
      options.force = true;
    } else if (a == "--pxf") {
      options.asPxf = true;
    } else if (a == "--palette" || a.starts_with("--palette=")) {
      // "--palette=" is 10 characters long, so "--palette=x.png" leaves "x.png". The form without
      // = takes the next argument instead, and the ++i keeps that from being read again as an
      // argument.
      std::string path = a.size() > 9 ? a.substr(10) : "";
      if (a == "--palette") {
        if (i + 1 == all.size()) return {exit_code::kUsage, "--palette braucht eine Datei", {}};
        path = all[++i];
      }
      const auto file = ReadWholeFile(path);
      if (!file) return {exit_code::kCannotRead, path + " kann nicht gelesen werden", {}};
      pxf::Palette palette;
      if (auto refusal = PaletteOf(*file, palette)) return {refusal->code, path + ": " + refusal->message, {}};
      // If --palette is given more than once, the last one counts, though each file must be
      // readable and hold a palette.
      options.palette = palette;
    } else {
      args.push_back(a);
    }
  }
  const std::string command = args.empty() ? "" : args[0];
  const bool colours = command == "topxf" || command == "pack";
  // An option that the command would ignore is refused, so the user does not believe it had an
  // effect.
  if (options.palette && !colours) return {exit_code::kUsage, "--palette gilt nur für topxf und pack", {}};
  if (options.asPxf && command != "unpack") return {exit_code::kUsage, "--pxf gilt nur für unpack", {}};
  if (command == "topxf" && args.size() == 3) return ToPxf(options, args[1], args[2]);
  if (command == "topng" && args.size() == 3) return ToPng(options, args[1], args[2]);
  // At least one input is needed besides the library, hence three arguments with the command
  // itself.
  if (command == "pack" && args.size() >= 3) return Pack(options, args[1], {args.begin() + 2, args.end()});
  if (command == "unpack" && args.size() == 3) return Unpack(options, args[1], args[2]);
  if (command == "dat2txt" && args.size() == 3) return DatToText(options, args[1], args[2]);
  if (command == "txt2dat" && args.size() == 3) return TextToDat(options, args[1], args[2]);
  // Reached without a command, with an unknown one or with the wrong number of arguments.
  return {exit_code::kUsage, kUsage, {}};
}

}  // namespace knuffix::pxfconv
