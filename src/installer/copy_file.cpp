// CopyFile: one file copied in pieces through DOS, with a progress bar.
#include <cmath>
#include <vector>

#include "installer/installer.h"
#include "platform/dos/cp437.h"

namespace knuffix::installer {
namespace {

using platform::operator""_cp;

constexpr uint8_t kWhite = 15, kLightGrey = 7;
constexpr uint8_t kBarAttribute = 0x7F;
constexpr int kBarColumn = 12;
constexpr int kBarRow = 13;
constexpr int kBarCells = 55;

}  // namespace

long Installer::ProgressPercent(uint32_t copied, uint32_t size) {
  return copied == 0 ? 0 : std::lround(double(copied) / double(size) * 100.0);
}

void Installer::ShowProgress(long percent) {
  if (percent < 0 || percent > 100) return;
  platform::Crt& crt = board.crt;
  const int keptX = crt.WhereX(), keptY = crt.WhereY();
  const uint8_t keptAttribute = crt.TextAttr();
  crt.SetTextAttr(kBarAttribute);

  const std::string rule(kBarCells, char(boxchar::kHorizontal));
  const long full = std::lround(double(kBarCells) / 100.0 * double(percent));
  std::string bar(static_cast<size_t>(full), static_cast<char>(boxchar::kFullBlock));
  bar.resize(kBarCells, char(boxchar::kLightShade));
  crt.GotoXY(kBarColumn, kBarRow);
  crt.Write(char(boxchar::kTopLeft) + rule + char(boxchar::kTopRight));
  crt.GotoXY(kBarColumn, kBarRow + 1);
  crt.Write(char(boxchar::kVertical) + bar + char(boxchar::kVertical));
  crt.GotoXY(kBarColumn, kBarRow + 2);
  crt.Write(char(boxchar::kBottomLeft) + rule + char(boxchar::kBottomRight));
  const std::string label = std::to_string(percent) + "%";
  crt.GotoXY(kBarColumn + (kBarCells - int(label.size())) / 2, kBarRow);
  crt.Write(label);

  crt.SetTextAttr(keptAttribute);
  crt.GotoXY(keptX, keptY);
}

// The folder part of a DOS name, with its final "\\" ("C:" for "C:NAME").
static std::string FolderOf(const std::string& name) {
  size_t end = name.rfind('\\');
  if (end != std::string::npos) return name.substr(0, end + 1);
  return name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : std::string();
}

void Installer::CopyFile(const std::string& sourceName, const std::string& destinationName, bool append) {
  WindowRecord window;
  windows.SetupWindow(0, kWhite, kLightGrey, 10, 8, 70, 17, " Kopieren ", true, window);
  windows.OpenWindow(window);
  windows.WindowText(2, 1, "Datei wird kopiert:", window);
  windows.WindowText(2, 3, sourceName, window);
  windows.ShowPage(0);
  long shownPercent = 0;
  ShowProgress(shownPercent);
  // Drawing the same percentage again changes no cell, so it is left out.
  auto showProgress = [&](uint32_t copied, uint32_t size) {
    long percent = ProgressPercent(copied, size);
    if (percent != shownPercent) ShowProgress(percent);
    shownPercent = percent;
  };

  platform::Dos& dos = board.dos;
  uint16_t source = 0, destination = 0;
  if (dos.Open(sourceName, platform::OpenMode::Read, source) != 0)
    FailInstall("Quelldatei konnte nicht geöffnet werden."_cp);
  uint32_t size = 0;
  dos.FileSize(source, size);
  // A new file is written under a name of its own in the destination's
  // folder and takes the destination's name only when it is whole: a
  // failed or cancelled copy leaves what stood there as it was, and a link
  // standing under the name is replaced, not written through.
  std::string written = destinationName;
  uint16_t err = 0;
  if (append) {
    uint32_t end = 0;
    err = dos.Open(destinationName, platform::OpenMode::ReadWrite, destination);
    if (err == 0) err = dos.Seek(destination, 0, platform::SeekOrigin::End, end);
  } else {
    err = dos.CreateTemp(FolderOf(destinationName), written, destination);
  }
  if (err != 0) {
    dos.Close(source);
    FailInstall("Zieldatei konnte nicht geöffnet werden."_cp);
  }
  auto discard = [&] {
    dos.Close(source);
    dos.Close(destination);
    if (!append) dos.Delete(written);
  };

  // A failed read or write ends the program, a quit request between two
  // pieces the installation.
  std::vector<uint8_t> piece(kCopyPiece);
  auto readPiece = [&] {
    uint32_t got = 0;
    if (dos.Read(source, piece.data(), kCopyPiece, got) != 0) {
      discard();
      RunTimeFailure(kDiskReadError, "Fehler beim Lesen von " + sourceName + ".");
    }
    return got;
  };
  uint32_t count = readPiece();
  uint32_t copied = count;
  showProgress(copied, size);
  while (count > 0) {
    uint32_t put = 0;
    if (dos.Write(destination, piece.data(), count, put) != 0 || put != count) {
      discard();
      RunTimeFailure(kDiskWriteError, "Fehler beim Schreiben von " + destinationName + ".");
    }
    board.TakeInput();
    if (board.QuitRequested()) {
      discard();
      FailInstall(kCancelledMessage);
    }
    count = readPiece();
    copied += count;
    showProgress(copied, size);
  }

  dos.Close(source);
  dos.Close(destination);
  if (!append && dos.Rename(written, destinationName) != 0) {
    dos.Delete(written);
    FailInstall("Zieldatei konnte nicht geöffnet werden."_cp);
  }
  CloseAndCapture(window);
}

}  // namespace knuffix::installer
