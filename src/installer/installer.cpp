/*
 * Leads the user through the installation: Main sets up the text screen, RunInstallation asks for
 * the target, copies the archive, changes to the target and has the archive unpacked, and
 * ShowFinished says how to start the game and halts. Page 0 is the working screen, page 1 holds
 * what the screen showed before the installer drew on it. A step that cannot go on ends in
 * FailInstall or RunTimeFailure, which do not return, so the steps hand no error back to their
 * callers.
 */
#include "installer/installer.h"

#include "platform/dos/cp437.h"

namespace knuffix::installer {
namespace {

using platform::operator""_cp;

constexpr uint8_t kWhite = 15, kLightGrey = 7;  // the windows: white on light grey (0x7F)
constexpr uint8_t kBackgroundAttribute = 0x71;
constexpr uint8_t kBannerAttribute = 0x4F;
constexpr uint8_t kTitleLineAttribute = 0x1E;
constexpr uint8_t kNormalAttribute = 0x07;
constexpr uint8_t kErrorLineAttribute = 0x4F;

}  // namespace

Installer::Installer(platform::Board& board) : board(board), windows(board) {}

void Installer::Main() {
  // Ctrl+C ends the installation as Esc does, through FailInstall.
  board.SetInterruptRequestsQuit(true);
  if (platform::Host* host = board.GetHost()) host->UseFullScreenText(true);
  windows.InitTextWindows();
  RunInstallation();
  ShowFinished();
}

void Installer::SetCursorVisible(bool on) {
  platform::Regs r;
  if (on) {
    r.ax = 0x0F00;
    board.Int(0x10, r);
    bool monochrome = r.al() == 7;
    r = {};
    r.ax = 0x0100;
    r.cx = monochrome ? 0x0C0D : 0x0607;
  } else {
    r.ax = 0x0100;
    r.cx = 0x2020;
  }
  board.Int(0x10, r);
}

void Installer::ShowBackground() {
  platform::Crt& crt = board.crt;
  // Read before the GotoXY below moves the cursor; ShowFinished returns to this place.
  savedCursorX = uint8_t(crt.WhereX());
  savedCursorY = uint8_t(crt.WhereY());
  windows.ClearPage(0);
  windows.currentAttribute = kBackgroundAttribute;
  windows.FillPage(0, boxchar::kLightShade);

  windows.currentAttribute = kBannerAttribute;
  windows.DrawBox(0, 2, 1, 77, 3, "", true);
  const std::string banner = "\"Knuffix\" Installation";
  windows.WriteAt(0, TextWindows::CentreStart(2, 77, uint8_t(banner.size())), 2, banner);

  std::string titleLine = " \"Knuffix\" Installationsprogramm, Version 1.9";
  // Padded to 80 cells so that the title's colour covers the whole bottom row.
  titleLine.resize(kColumns, ' ');
  windows.currentAttribute = kTitleLineAttribute;
  windows.WriteAt(0, 1, 25, titleLine);

  windows.ShowPage(0);
  crt.GotoXY(kColumns, kRows);
  SetCursorVisible(false);
}

int Installer::ChooseOrFail(uint8_t x, uint8_t y, uint8_t width, const std::vector<std::string>& items,
                            std::string_view title) {
  int choice = windows.ChooseItem(0, x, y, width, items, title);
  if (choice == kChoiceEsc) FailInstall(kCancelledMessage);
  return choice;
}

// CloseWindow restores the video memory only. Without the capture, page 0 would still hold the box
// and the next ShowPage(0) would bring it back.
void Installer::CloseAndCapture(const WindowRecord& window) {
  windows.CloseWindow(window);
  windows.CapturePage(0);
}

void Installer::RunInstallation() {
  // Must come before ShowBackground, which overwrites the screen that ShowFinished shows again
  // from page 1.
  windows.CapturePage(1);
  ShowBackground();

  WindowRecord welcome;
  windows.SetupWindow(0, kWhite, kLightGrey, 10, 7, 70, 15, " \"Knuffix\" Installation ", true, welcome);
  windows.OpenWindow(welcome);
  windows.WindowText(2, 2, "Dieses Programm installiert \"Knuffix\" auf", welcome);
  windows.WindowText(2, 3, "Ihrem Rechner. Dafür werden 4 (später 2) MByte freier"_cp, welcome);
  windows.WindowText(2, 4, "Speicherplatz benötig. Wenn Sie dies nicht wollen,"_cp, welcome);
  windows.WindowText(2, 5, "dann drücken Sie jetzt [Esc], ansonsten drücken Sie nun"_cp, welcome);
  windows.WindowText(2, 6, "[Return].", welcome);
  windows.ShowPage(0);
  ChooseOrFail(0, 18, 10, {"Ok!"}, "");
  CloseAndCapture(welcome);

  ChooseTarget(targetDir);
  if (targetDir.empty() || targetDir.back() != '\\') targetDir += '\\';
  const std::string dirName = targetDir.substr(0, targetDir.size() - 1);

  // Asked for before ChangeToTarget, after which the current directory is the target and no longer
  // the place the archive comes from.
  std::string sourceDir = board.dos.CurrentDirectory();
  if (sourceDir.empty() || sourceDir.back() != '\\') sourceDir += '\\';

  board.dos.MakeDirectory(dirName);  // it may exist already: installing again
  CopyFile(sourceDir + std::string(kArchiveName), targetDir + std::string(kArchiveName), false);
  // UnpackArchive runs and deletes the archive by its bare name, so the target has to be the
  // current directory by then.
  ChangeToTarget(dirName);
  UnpackArchive(kArchiveName);
}

void Installer::ChangeToTarget(const std::string& dirName) {
  // "C:" alone names the current directory of C:, which need not be its
  // root: a target that is a drive's root changes to "C:\".
  const bool driveOnly = dirName.size() == 2 && dirName[1] == ':';
  uint16_t err = board.dos.ChangeDirectory(driveOnly ? dirName + "\\" : dirName);
  // Changing the directory of a drive does not make that drive the current one in DOS, hence the
  // second call. It counts from A: as 0, so "C:" gives 2.
  if (err == 0 && dirName.size() >= 2 && dirName[1] == ':')
    err = board.dos.SetCurrentDrive(uint8_t(dirName[0] - 'A'));  // C: to G:, from ChooseTarget
  if (err != 0) RunTimeFailure(err, "Wechsel in das Verzeichnis " + dirName + " fehlgeschlagen.");
}

void Installer::ChooseTarget(std::string& target) {
  int driveChoice = ChooseOrFail(0, 0, 30, {"C:", "D:", "E:", "F:", "G:"}, " Ziellaufwerk: ");
  const std::string drive = std::string(1, char('C' + driveChoice - 1)) + ":";
  std::string path = "KNUFFIX";

  for (;;) {
    WindowRecord confirm;
    windows.SetupWindow(0, kWhite, kLightGrey, 10, 8, 70, 13, " Zielpfad: ", true, confirm);
    windows.OpenWindow(confirm);
    windows.WindowText(2, 1, "Programm installieren in:", confirm);
    windows.WindowText(2, 2, drive + "\\" + path, confirm);
    windows.ShowPage(0);
    int answer = windows.ChooseItem(0, 0, 16, 30, {"Ja", "Nein"}, " Ist dies korrekt? ");
    CloseAndCapture(confirm);
    if (answer == kChoiceEsc) FailInstall(kCancelledMessage);
    if (answer == 1) break;

    WindowRecord ask;
    windows.SetupWindow(0, kWhite, kLightGrey, 10, 8, 70, 13, " Zielpfad eingeben: ", true, ask);
    windows.OpenWindow(ask);
    windows.WindowText(2, 1, "Neuer Zielpfad:", ask);
    windows.WindowText(2, 2, drive + "\\", ask);
    windows.ShowPage(0);
    SetCursorVisible(true);
    // With the window's left edge at 10, the field runs from screen column 16, just past the
    // drive, to 66. That is inside the right edge at 70; a field reaching beyond it would be
    // refused and the question asked again without any input.
    windows.ReadLineInWindow(path, 6, 2, 50, ask);
    SetCursorVisible(false);
    CloseAndCapture(ask);
    board.crt.GotoXY(kColumns, kRows);
  }

  // "KNUFFIX" becomes "\KNUFFIX\" and, on C:, the target "C:\KNUFFIX\". An empty line becomes a
  // single "\", the drive's root; the front is done first so that back() never meets an empty
  // string.
  if (path.empty() || path.front() != '\\') path.insert(path.begin(), '\\');
  if (path.back() != '\\') path += '\\';
  target = drive + path;
}

void Installer::ShowFinished() {
  WindowRecord done;
  windows.SetupWindow(0, kWhite, kLightGrey, 12, 8, 67, 14, " Meldung: ", true, done);
  windows.OpenWindow(done);
  windows.WindowText(2, 2, "\"Knuffix\" wurde erfolgreich installiert.", done);
  windows.WindowText(2, 4, "Bitte [Return] drücken, um fortzusetzen!"_cp, done);
  windows.ShowPage(0);
  windows.ChooseItem(0, 0, 17, 10, {"Ok!"}, "");  // Esc continues as well

  platform::Crt& crt = board.crt;
  windows.ShowPage(1);
  crt.SetTextAttr(kNormalAttribute);
  SetCursorVisible(true);
  crt.GotoXY(savedCursorX, savedCursorY);
  crt.WriteLn();
  crt.WriteLn("\"knuffix\" [RETURN] tippen, um \"Knuffix\" zu starten,");
  crt.WriteLn("\"readme\" [RETURN] tippen, um die README.DOC-Datei zu lesen.");
  crt.WriteLn();
  board.Halt(0);
}

// The cursor is switched on first because it is hidden while the windows are up. The normal
// attribute is set before ClrScr, which fills the screen with it, and again after the red line so
// that the message itself is plain.
void Installer::FailInstall(std::string_view message) {
  platform::Crt& crt = board.crt;
  SetCursorVisible(true);
  crt.SetTextAttr(kNormalAttribute);
  crt.ClrScr();
  crt.SetTextAttr(kErrorLineAttribute);
  crt.WriteLn("Ein Fehler ist aufgetreten. Bitte führen Sie INSTALL erneut aus !"_cp);
  crt.SetTextAttr(kNormalAttribute);
  crt.WriteLn(message);
  board.Halt(0);
}

void Installer::RunTimeFailure(int code, std::string_view what) {
  platform::Crt& crt = board.crt;
  SetCursorVisible(true);
  crt.SetTextAttr(kNormalAttribute);
  crt.ClrScr();
  crt.WriteLn(what);
  board.dos.RunError(code);
}

}  // namespace knuffix::installer
