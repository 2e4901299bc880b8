// The installer program: asks for a drive and a directory, copies the
// self-extracting archive KNUARJ.EXE there, runs it so that it unpacks the
// game, deletes it and tells the user how to start the game.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "installer/text_windows.h"
#include "platform/pc/board.h"

namespace knuffix::installer {

class Installer {
 public:
  static constexpr uint32_t kCopyPiece = 5120;
  static constexpr std::string_view kArchiveName = "KNUARJ.EXE";
  // What Esc, Ctrl+C and a closed window end the installation with.
  static constexpr std::string_view kCancelledMessage = "Abbruch durch Anwender.";
  // Run-time error codes of a failed read and write while copying.
  static constexpr int kDiskReadError = 100;
  static constexpr int kDiskWriteError = 101;

  explicit Installer(platform::Board& board);

  // The program body: the text-window start-up, RunInstallation, ShowFinished.
  void Main();

  void RunInstallation();
  [[noreturn]] void ShowFinished();
  [[noreturn]] void FailInstall(std::string_view message);
  void ChooseTarget(std::string& target);
  void CopyFile(const std::string& sourceName, const std::string& destinationName, bool append);
  void RunProgram(std::string_view programName, std::string_view parameters);
  void UnpackArchive(std::string_view archiveName);
  void SetCursorVisible(bool on);

  // The background screen, the first step of RunInstallation.
  void ShowBackground();
  // CopyFile's progress: 0 while nothing is copied, else copied / size in
  // whole percent, rounded; the bar is drawn straight to the screen (a
  // percentage above 100 draws nothing).
  static long ProgressPercent(uint32_t copied, uint32_t size);
  void ShowProgress(long percent);

  platform::Board& board;
  TextWindows windows;

  std::string targetDir;
  uint8_t savedCursorX = 1;
  uint8_t savedCursorY = 1;

 private:
  // Ends the program with the run-time library's error report, after a
  // line that names what failed.
  [[noreturn]] void RunTimeFailure(int code, std::string_view what);
  // `ChooseItem` on page 0 with the window's button: Esc ends the installation.
  int ChooseOrFail(uint8_t x, uint8_t y, uint8_t width, const std::vector<std::string>& items,
                   std::string_view title);
  void CloseAndCapture(const WindowRecord& window);
  void ChangeToTarget(const std::string& dirName);
};

}  // namespace knuffix::installer
