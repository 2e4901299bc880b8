// DOS as the programs see it: drives and DOS paths over host folders, file
// handles, the environment and the command line, conventional memory as an
// arena of blocks, EXEC of a host program, and the end of a program with
// its exit code through the exit-procedure chain.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board/host.h"
#include "platform/board/machine.h"
#include "platform/board/memory.h"
#include "platform/board/types.h"

namespace knuffix::platform {

class Crt;

// DOS error numbers the services return (0 = success).
namespace doserr {
constexpr uint16_t kOk = 0;
constexpr uint16_t kInvalidFunction = 1;  // e.g. a seek before the start of a file
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInsufficientMemory = 8;
constexpr uint16_t kInvalidBlock = 9;
constexpr uint16_t kInvalidFormat = 11;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kRemoveCurrentDir = 16;
constexpr uint16_t kWriteFault = 29;
constexpr uint16_t kReadFault = 30;
}  // namespace doserr

enum class OpenMode { Read, Write, ReadWrite };
enum class SeekOrigin { Start, Current, End };

// Thrown to end a program; the program's wrapper catches it, runs the exit
// chain and returns the code. Nothing else uses exceptions.
struct ProgramExit {
  int code;
};

struct DosSetup {
  // Drive letter ('A'-'Z') to host folder. Z: is always "/".
  std::map<char, std::string> drives;
  // The host working directory; the current drive and directory start there.
  std::string hostCwd;
  // Environment in DOS order, "NAME=value".
  std::vector<std::string> environment;
  // Command-line parameters (ParamStr(1) onwards), code page 437.
  std::vector<std::string> params;
  // The host's own PATH, HOME and KNUFFIX_ entries (UTF-8): every program
  // started through EXEC gets them, whatever the DOS environment says.
  std::vector<std::string> hostEntries;
};

class Dos {
 public:
  // The program's own data segment lies below the arena.
  static constexpr uint16_t kDataSegment = 0x0060;
  static constexpr uint32_t kDataSegmentSize = 0x4000;
  static constexpr uint16_t kArenaSegment = kConvArenaSegment;

  // `crt` reports a run-time error; a null `host` prints and runs nothing
  // around EXEC.
  Dos(const MachineConfig& machine, Memory& mem, Crt& crt, Host* host, DosSetup setup);
  ~Dos();

  // --- Drives and paths -------------------------------------------------
  // Turns a DOS name into a host path. Existing components are matched
  // without regard to case, a missing last component keeps its spelling,
  // ".." never climbs above the drive's root.
  uint16_t Resolve(std::string_view name, std::string& hostPath) const;
  uint8_t CurrentDrive() const;  // 0 = A:, 2 = C:
  uint16_t SetCurrentDrive(uint8_t drive);
  // "C:\GAMES\KNUFFIX" style, without a trailing backslash except at the root.
  std::string CurrentDirectory(uint8_t drive = 0xFF) const;
  // Sets the current directory of the drive `name` lies on; as with DOS
  // itself, the current drive stays (SetCurrentDrive switches it).
  uint16_t ChangeDirectory(std::string_view name);
  uint16_t MakeDirectory(std::string_view name);
  uint16_t RemoveDirectory(std::string_view name);

  // --- Files ------------------------------------------------------------
  uint16_t Open(std::string_view name, OpenMode mode, uint16_t& handle);
  uint16_t Create(std::string_view name, uint16_t& handle);  // create or truncate
  // Makes a new file of a name no file has in the folder `folder` (ending
  // in "\\" or not) and opens it read-write, as INT 21h 5Ah does; `name`
  // gets its full DOS name. Nothing standing in the folder is opened or
  // followed, a link neither.
  uint16_t CreateTemp(std::string_view folder, std::string& name, uint16_t& handle);
  uint16_t Read(uint16_t handle, void* dst, uint32_t count, uint32_t& done);
  uint16_t ReadToMemory(uint16_t handle, uint32_t linear, uint32_t count, uint32_t& done);
  // A write that cannot place every byte (a full disk) is a write fault;
  // `done` tells how many bytes reached the file.
  uint16_t Write(uint16_t handle, const void* src, uint32_t count, uint32_t& done);
  uint16_t WriteFromMemory(uint16_t handle, uint32_t linear, uint32_t count, uint32_t& done);
  uint16_t Seek(uint16_t handle, int64_t offset, SeekOrigin origin, uint32_t& position);
  uint16_t FileSize(uint16_t handle, uint32_t& size);
  uint16_t Close(uint16_t handle);
  uint16_t Delete(std::string_view name);
  // Renames a file within its folder's drive. Unlike DOS, a file standing
  // under the new name is replaced, in one step: a program that writes a
  // new file and renames it over the old one never leaves half a file (a
  // link under the new name is replaced, not followed). A file that becomes
  // a program by its new name gets the run bit, as Create gives it.
  uint16_t Rename(std::string_view from, std::string_view to);
  bool Exists(std::string_view name) const;  // a file; a folder is none

  // Writing a file whole or not at all. CreateReplacement opens a new file
  // beside the file `name` stands for (a host link is followed to the file
  // it points to), under a name nobody can know in advance, never through a
  // link; a file or folder without its write bit is refused (access denied)
  // before anything is made. CommitReplacement closes the new file and puts
  // it in that file's place in one step, a link staying a link;
  // DiscardReplacement closes and removes it. A failed commit removes it
  // too and leaves the old file as it was, and so does the end of the board.
  uint16_t CreateReplacement(std::string_view name, uint16_t& handle);
  uint16_t CommitReplacement(uint16_t handle);
  void DiscardReplacement(uint16_t handle);

  // --- Environment and command line ----------------------------------
  std::optional<std::string> GetEnv(std::string_view name) const;
  void SetEnv(std::string_view name, std::string_view value);
  const std::vector<std::string>& Params() const { return params_; }

  // --- Conventional memory ------------------------------------------
  uint16_t Allocate(uint16_t paragraphs, uint16_t& segment);
  uint16_t Release(uint16_t segment);
  uint32_t LargestFreeBlock() const;  // bytes
  // Pascal-style helpers: a block of `bytes`, or a null pointer when it
  // does not fit.
  FarPtr GetMem(uint32_t bytes);
  void FreeMem(FarPtr block);
  // A fixed buffer in the program's data segment (below the arena), for
  // buffers a program keeps in its own data; never freed.
  FarPtr StaticBuffer(uint32_t bytes, uint32_t align = 16);

  // --- Programs -------------------------------------------------------
  // Runs a host program and waits for it: in the current directory's host
  // folder, with the DOS environment (in UTF-8, plus the host entries), its
  // output where the program's text goes. Returns a DOS error number (2 when
  // it does not exist, 5 when it cannot be run) or 0 with the program's
  // exit code in `exitCode`.
  uint16_t Exec(std::string_view program, std::string_view params, int& exitCode);
  // How the program EXEC ran last ended (INT 21h function 4Dh): the code it
  // returned in the low byte (its low 8 bits), in the high byte 0 for a
  // normal end, 1 for an end by Ctrl+C, 2 for one by any other signal (a
  // critical error). As with DOS it is there to be read once; then 0.
  uint16_t ReturnCode();

  // The exit-procedure chain: a module saves the current value, installs
  // its own, and its procedure puts the saved one back first.
  std::function<void()> exitProc;
  [[noreturn]] void Halt(int code);
  // Ends the program with a run-time error report ("Runtime error N").
  // A Halt after it, inside an exit procedure, takes the report back.
  [[noreturn]] void RunError(int code);
  // Runs the exit chain until it is empty; returns the final exit code.
  int RunExitChain(int code);

 private:
  struct Impl;
  Memory& mem_;
  Crt& crt_;
  Host* host_;
  std::vector<std::string> params_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace knuffix::platform
