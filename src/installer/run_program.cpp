// Running the archive: the confirmation, EXEC through DOS, the deletion.
#include <string>

#include "installer/installer.h"
#include "platform/dos/cp437.h"

namespace knuffix::installer {
namespace {

using platform::operator""_cp;

constexpr uint8_t kWhite = 15, kLightGrey = 7;
constexpr uint8_t kNormalAttribute = 0x07;

}  // namespace

void Installer::UnpackArchive(std::string_view archiveName) {
  WindowRecord message;
  windows.SetupWindow(0, kWhite, kLightGrey, 15, 8, 65, 12, " Meldung: ", true, message);
  windows.OpenWindow(message);
  windows.WindowText(2, 1, "Die Daten werden nun entpackt.", message);
  windows.WindowText(2, 2, "Das kann je nach Rechner eine Weile dauern.", message);
  windows.ShowPage(0);
  ChooseOrFail(0, 16, 10, {"Ok!"}, "");
  windows.CloseWindow(message);

  RunProgram(archiveName, "");
  // A quit request while the archive ran (Ctrl+C reaches it too) ends the
  // installation as Esc would; the archive stays where it is.
  if (board.QuitRequested()) FailInstall(kCancelledMessage);
  // So does an archive that did not unpack everything (damaged, refused,
  // no room): its own lines said why, and it stays for another try.
  if (board.dos.ReturnCode() != 0) FailInstall("Die Daten konnten nicht entpackt werden.");

  if (uint16_t err = board.dos.Delete(archiveName))
    RunTimeFailure(err, std::string(archiveName) + std::string(" konnte nicht gelöscht werden."_cp));
}

void Installer::RunProgram(std::string_view programName, std::string_view parameters) {
  platform::Crt& crt = board.crt;
  windows.CapturePage(0);
  crt.SetTextAttr(kNormalAttribute);
  crt.ClrScr();
  SetCursorVisible(true);

  // The board's run-time library takes over no interrupt vectors, so there
  // is nothing to swap around the EXEC.
  int exitCode = 0;  // read afterwards, as DOS programs do, through ReturnCode
  uint16_t dosError = board.dos.Exec(programName, parameters, exitCode);
  if (dosError != 0) {
    crt.ClrScr();
    crt.WriteLn("Dos error #" + std::to_string(dosError));
    board.Halt(dosError);
  }

  SetCursorVisible(false);
  windows.ShowPage(0);
}

}  // namespace knuffix::installer
