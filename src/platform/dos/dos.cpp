/*
 * Carries out DOS services on the host's own files, folders and processes, with DOS error numbers
 * as results. A DOS name is first resolved through the drive map to a host path plus facts about
 * what stands there; each service checks those facts in DOS's order of errors before it touches
 * the host. Handles, drives, the memory arena, the environment and the pending replacements all
 * live in one private state object. A program ends by an exception, and RunExitChain then runs the
 * exit procedures and prints a run-time error that still stands.
 */
#include "platform/dos/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <utility>

#include "platform/dos/crt.h"
#include "platform/dos/dos_arena.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_replacement.h"

namespace knuffix::platform {
namespace {

// File transfers between a file and board memory go through a buffer of
// this size.
constexpr uint32_t kTransferChunk = 0x10000;

uint32_t ArenaBytes(uint32_t convBytes) {
  // The arena cannot reach into the video memory above 640 KB.
  uint32_t room = Memory::kConventionalTop - uint32_t(Dos::kArenaSegment) * 16;
  return std::min(convBytes, room);
}

// An entry without '=' comes back whole, since find gives npos and substr then takes everything.
// GetEnv therefore looks for the '=' itself before it trusts the name.
std::string_view EnvName(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// A name DOS would start: extension .EXE or .COM.
bool IsProgramName(std::string_view name) {
  // The last dot counts: "SETUP.OLD.EXE" is a program, "GAME.EXE.BAK" is not.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = name.substr(dot + 1);
  return DosNamesEqual(ext, "EXE") || DosNamesEqual(ext, "COM");
}

// Such a file gets the host's run bit wherever it may be read, so EXEC
// can start it.
void MakeRunnable(const std::string& hostPath) {
  struct stat st {};
  // stat follows links, so the mode read here is that of the file itself. Folders and devices are
  // left alone.
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Each read bit lies two places above the run bit of the same class. Mode 0640 gives readable
  // 0440, shifted 0110, so the file ends up as 0750: others, who may not read it, may not run it
  // either.
  mode_t readable = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  ::chmod(hostPath.c_str(), st.st_mode | (readable >> 2));
}

}  // namespace

struct Dos::Impl {
  Impl(const DosSetup& setup, const MachineConfig& machine)
      : drives(setup.drives, setup.hostCwd),
        files(machine.fileFaults),
        environment(setup.environment),
        hostEntries(setup.hostEntries),
        arena(uint32_t(kArenaSegment) * 16, ArenaBytes(machine.convBytes)),
        dataSegment(kDataSegment, kDataSegmentSize) {}

  // Resolution for file calls: an unknown drive is a path not found.
  uint16_t ResolveFile(std::string_view name, DosName& out) const {
    return Resolve(name, doserr::kPathNotFound, out);
  }
  // A file that a fault made vanish is missing, whatever the host holds.
  uint16_t Resolve(std::string_view name, uint16_t unknownDriveError, DosName& out) const {
    // The caller picks the error for an unknown drive: file calls pass 3 through ResolveFile,
    // directory calls pass 15.
    uint16_t err = drives.Resolve(name, unknownDriveError, out);
    if (err == doserr::kOk && out.isFile && files.faults().Vanished(out.hostPath)) {
      out.exists = false;
      out.isFile = false;
    }
    // A missing name is not an error at this level. Callers must test exists, isFile and
    // isDirectory themselves, which is what lets Create and MakeDirectory use a name that is still
    // free.
    return err;
  }

  DriveMap drives;
  FileTable files;
  // Must stay declared after the file table: members are destroyed in reverse order, so the
  // pending replacements go while the table still exists.
  Replacements replacements;
  std::vector<std::string> environment;
  std::vector<std::string> hostEntries;
  MemoryArena arena;
  DataSegment dataSegment;
  // Set by RunError and cleared by Halt, as the run-time library's error
  // address: only a run-time error that is still standing is reported.
  bool runErrorPending = false;
  // What INT 21h 4Dh answers: how the last program EXEC ran ended.
  uint16_t returnCode = 0;
  // The shift leaves 4096 names to each process number before the next one's begin. Process 0x1234
  // starts at 01234000. Bits of the number above the twentieth are lost in the 32-bit value.
  uint32_t tempCounter = uint32_t(::getpid()) << 12;  // CreateTemp's next name
};

// The memory and the text layer are held by reference and the host by pointer, so they must
// outlive this object.
Dos::Dos(const MachineConfig& machine, Memory& mem, Crt& crt, Host* host, DosSetup setup)
    : mem_(mem),
      crt_(crt),
      host_(host),
      params_(setup.params),
      impl_(std::make_unique<Impl>(setup, machine)) {}

// Defined here and not in the header because unique_ptr can only delete Impl where its type is
// complete.
Dos::~Dos() = default;

// --- Drives and paths ------------------------------------------------------

uint16_t Dos::Resolve(std::string_view name, std::string& hostPath) const {
  DosName n;
  uint16_t err = impl_->Resolve(name, doserr::kInvalidDrive, n);
  // The path is emptied on failure, so a caller's old value cannot be taken for the answer.
  hostPath = err == doserr::kOk ? n.hostPath : std::string();
  return err;
}

uint8_t Dos::CurrentDrive() const { return impl_->drives.CurrentDrive(); }

uint16_t Dos::SetCurrentDrive(uint8_t drive) {
  return impl_->drives.SetCurrentDrive(drive) ? doserr::kOk : doserr::kInvalidDrive;
}

std::string Dos::CurrentDirectory(uint8_t drive) const {
  return impl_->drives.CurrentDirectory(drive == 0xFF ? CurrentDrive() : drive);
}

uint16_t Dos::ChangeDirectory(std::string_view name) {
  if (name.empty()) return doserr::kPathNotFound;
  DosName n;
  // This form, used throughout, relies on kOk being 0: any other number ends the call at once.
  if (uint16_t err = impl_->Resolve(name, doserr::kInvalidDrive, n)) return err;
  if (!n.exists || !n.isDirectory) return doserr::kPathNotFound;
  impl_->drives.SetCurrentDirectory(n.drive, n.components);
  return doserr::kOk;
}

uint16_t Dos::MakeDirectory(std::string_view name) {
  DosName n;
  if (uint16_t err = impl_->Resolve(name, doserr::kInvalidDrive, n)) return err;
  if (n.exists) return doserr::kAccessDenied;
  if (::mkdir(n.hostPath.c_str(), 0777) == 0) return doserr::kOk;
  // Without its parent folder the path is wrong; every other failure, such as a missing
  // permission, is reported as access denied.
  return errno == ENOENT || errno == ENOTDIR ? doserr::kPathNotFound : doserr::kAccessDenied;
}

uint16_t Dos::RemoveDirectory(std::string_view name) {
  DosName n;
  if (uint16_t err = impl_->Resolve(name, doserr::kInvalidDrive, n)) return err;
  if (!n.exists || !n.isDirectory) return doserr::kPathNotFound;
  // Asked before rmdir, because the host would remove an empty folder even while a drive has it as
  // its current directory.
  if (impl_->drives.ContainsCurrentDirectory(n)) return doserr::kRemoveCurrentDir;
  if (::rmdir(n.hostPath.c_str()) == 0) return doserr::kOk;
  return errno == ENOENT ? doserr::kPathNotFound : doserr::kAccessDenied;
}

// --- Files -----------------------------------------------------------------

uint16_t Dos::Open(std::string_view name, OpenMode mode, uint16_t& handle) {
  handle = 0;
  DosName n;
  if (uint16_t err = impl_->ResolveFile(name, n)) return err;
  if (!n.exists) return doserr::kFileNotFound;
  if (n.isDirectory) return doserr::kAccessDenied;
  if (!n.isFile) return doserr::kFileNotFound;  // a pipe or device would block or never end
  return impl_->files.Open(n.hostPath, mode, false, handle);
}

uint16_t Dos::Create(std::string_view name, uint16_t& handle) {
  handle = 0;
  DosName n;
  if (uint16_t err = impl_->ResolveFile(name, n)) return err;
  // A folder, a pipe or a device under the name is not replaced by a file.
  if (n.isDirectory || n.components.empty() || (n.exists && !n.isFile)) return doserr::kAccessDenied;
  uint16_t err = impl_->files.Open(n.hostPath, OpenMode::ReadWrite, true, handle);
  // Resolve hides a file that a fault made vanish, so the fault table is told when its path has
  // been made anew, and only after that has succeeded.
  if (err == doserr::kOk) impl_->files.faults().MadeAgain(n.hostPath);
  if (err == doserr::kOk && IsProgramName(n.components.back())) MakeRunnable(n.hostPath);
  return err;
}

uint16_t Dos::CreateTemp(std::string_view folder, std::string& name, uint16_t& handle) {
  handle = 0;
  name.clear();
  std::string prefix(folder);
  // "C:\TMP" gets a backslash, but "C:" must not: "C:" plus a name means the drive's current
  // directory, "C:\" its root. An empty folder leaves the bare name, which also lies in the
  // current directory.
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
  // Names of eight hex digits from a counter that starts at the process
  // number, so two programs rarely try the same ones; a name taken is
  // passed over.
  for (int attempt = 0; attempt < 256; ++attempt) {
    char digits[9];
    // The counter moves on with every attempt, also a failed one, so a later call starts with a
    // fresh name.
    std::snprintf(digits, sizeof digits, "%08X", unsigned(impl_->tempCounter++));
    DosName n;
    if (uint16_t err = impl_->ResolveFile(prefix + digits, n)) return err;
    if (n.components.empty()) return doserr::kPathNotFound;
    if (n.exists) continue;
    bool taken = false;
    // Both paths are the same because the file already has its final name; CreateReplacement
    // passes two different ones.
    uint16_t err = impl_->files.OpenNew(n.hostPath, n.hostPath, handle, taken);
    if (taken) continue;  // a dangling link, or a file made meanwhile
    if (err == doserr::kOk) name = prefix + digits;
    return err;
  }
  return doserr::kAccessDenied;
}

uint16_t Dos::Read(uint16_t handle, void* dst, uint32_t count, uint32_t& done) {
  return impl_->files.Read(handle, dst, count, done);
}

uint16_t Dos::ReadToMemory(uint16_t handle, uint32_t linear, uint32_t count, uint32_t& done) {
  done = 0;
  // The buffer is never larger than the transfer, and a count of zero makes it empty. The loop
  // tests at its end, so even then one call reaches the file table and its error is returned.
  std::vector<uint8_t> buffer(std::min(count, kTransferChunk));
  do {
    uint32_t piece = std::min(count - done, kTransferChunk);
    uint32_t got = 0;
    // On an error, done keeps the bytes that earlier pieces already put into memory.
    if (uint16_t err = impl_->files.Read(handle, buffer.data(), piece, got)) return err;
    mem_.WriteBlock(linear + done, buffer.data(), got);
    done += got;
    // A short piece means the file has ended. With a count of 0x18000 the pieces are 0x10000 and
    // 0x8000; if the first brings only 0x500 bytes, the loop stops with done at 0x500.
    if (got < piece) break;
  } while (done < count);
  return doserr::kOk;
}

uint16_t Dos::Write(uint16_t handle, const void* src, uint32_t count, uint32_t& done) {
  return impl_->files.Write(handle, src, count, done);
}

uint16_t Dos::WriteFromMemory(uint16_t handle, uint32_t linear, uint32_t count, uint32_t& done) {
  done = 0;
  std::vector<uint8_t> buffer(std::min(count, kTransferChunk));
  do {
    uint32_t piece = std::min(count - done, kTransferChunk);
    mem_.ReadBlock(linear + done, buffer.data(), piece);
    uint32_t put = 0;
    uint16_t err = impl_->files.Write(handle, buffer.data(), piece, put);
    // Added before the error is looked at, so the bytes of a partly written piece count too. The
    // loop has no test for a short write and counts on Write reporting one as an error.
    done += put;
    if (err) return err;
  } while (done < count);
  return doserr::kOk;
}

uint16_t Dos::Seek(uint16_t handle, int64_t offset, SeekOrigin origin, uint32_t& position) {
  return impl_->files.Seek(handle, offset, origin, position);
}

uint16_t Dos::FileSize(uint16_t handle, uint32_t& size) { return impl_->files.Size(handle, size); }

uint16_t Dos::Close(uint16_t handle) { return impl_->files.Close(handle); }

uint16_t Dos::Delete(std::string_view name) {
  DosName n;
  if (uint16_t err = impl_->ResolveFile(name, n)) return err;
  if (!n.exists) return doserr::kFileNotFound;
  if (n.isDirectory) return doserr::kAccessDenied;
  if (!n.isFile) return doserr::kFileNotFound;
  if (::unlink(n.hostPath.c_str()) == 0) return doserr::kOk;
  // The file was there when the name was resolved, so ENOENT means it has gone since.
  return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied;
}

uint16_t Dos::Rename(std::string_view from, std::string_view to) {
  DosName source, target;
  if (uint16_t err = impl_->ResolveFile(from, source)) return err;
  if (!source.exists) return doserr::kFileNotFound;
  if (source.isDirectory) return doserr::kAccessDenied;
  // Resolved only after the source has passed its checks, so when both names are bad the error is
  // the source's.
  if (uint16_t err = impl_->ResolveFile(to, target)) return err;
  if (target.isDirectory || target.components.empty()) return doserr::kAccessDenied;
  if (::rename(source.hostPath.c_str(), target.hostPath.c_str()) == 0) {
    impl_->files.faults().MadeAgain(target.hostPath);
    if (IsProgramName(target.components.back())) MakeRunnable(target.hostPath);
    return doserr::kOk;
  }
  // The source was found above, so ENOENT is put down to the folder of the new name.
  return errno == ENOENT ? doserr::kPathNotFound : doserr::kAccessDenied;
}

uint16_t Dos::CreateReplacement(std::string_view name, uint16_t& handle) {
  handle = 0;
  DosName n;
  if (uint16_t err = impl_->ResolveFile(name, n)) return err;
  if (n.isDirectory || n.components.empty()) return doserr::kAccessDenied;
  // A link that points nowhere yet is no file to DOS, but its file can be made.
  const std::string target = FollowLinks(n.hostPath);
  // The write bit is checked by hand because rename needs rights on the folder only and would
  // replace a read-only file without complaint.
  if (target.empty() || WriteProtected(target)) return doserr::kAccessDenied;
  struct stat old {};
  // A failed stat means there is no old file yet: the commit will then simply create it, with no
  // permissions to carry over.
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return doserr::kAccessDenied;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string newFile = TemporaryNameBeside(target);
    bool taken = false;
    uint16_t err = impl_->files.OpenNew(newFile, target, handle, taken);
    if (taken) continue;
    if (err) return err;
    // The new file keeps the old one's permissions.
    if (replacing) ::chmod(newFile.c_str(), old.st_mode & 07777);
    // Files the two paths under the handle, which is how CommitReplacement and DiscardReplacement
    // find them. Closing such a handle with plain Close would leave the new file under its
    // temporary name.
    impl_->replacements.Add(handle, {newFile, target});
    return doserr::kOk;
  }
  return doserr::kAccessDenied;
}

uint16_t Dos::CommitReplacement(uint16_t handle) {
  Replacements::Pending pending;
  // A handle that did not come from CreateReplacement is refused here and stays open.
  if (!impl_->replacements.Take(handle, pending)) return doserr::kInvalidHandle;
  // Closed before the rename, so an error that shows up only on closing still leaves the old file
  // in place.
  uint16_t err = impl_->files.Close(handle);
  if (err == doserr::kOk && ::rename(pending.newFile.c_str(), pending.target.c_str()) != 0)
    err = doserr::kAccessDenied;
  if (err != doserr::kOk) {
    ::unlink(pending.newFile.c_str());
    return err;
  }
  impl_->files.faults().MadeAgain(pending.target);
  return doserr::kOk;
}

void Dos::DiscardReplacement(uint16_t handle) {
  Replacements::Pending pending;
  if (!impl_->replacements.Take(handle, pending)) return;
  impl_->files.Close(handle);
  ::unlink(pending.newFile.c_str());
}

bool Dos::Exists(std::string_view name) const {
  DosName n;
  return impl_->ResolveFile(name, n) == doserr::kOk && n.exists && n.isFile;
}

// --- Environment -------------------------------------------------------------

std::optional<std::string> Dos::GetEnv(std::string_view name) const {
  for (const auto& entry : impl_->environment)
    if (entry.find('=') != std::string::npos && DosNamesEqual(EnvName(entry), name))
      return entry.substr(entry.find('=') + 1);
  return std::nullopt;
}

void Dos::SetEnv(std::string_view name, std::string_view value) {
  // A name with '=' in it could never be found again, as EnvName cuts at the first one.
  if (name.empty() || name.find('=') != std::string_view::npos) return;
  std::string upper(name);
  for (char& c : upper) c = char(DosUpper(uint8_t(c)));
  auto& env = impl_->environment;
  // A variable that exists is replaced where it stands, so the order of the environment holds; a
  // new one goes to the end.
  auto it = std::find_if(env.begin(), env.end(),
                         [&](const std::string& e) { return DosNamesEqual(EnvName(e), upper); });
  // As with SET, an empty value removes the variable.
  if (value.empty()) {
    if (it != env.end()) env.erase(it);
    return;
  }
  std::string entry = upper + "=" + std::string(value);
  if (it != env.end())
    *it = std::move(entry);
  else
    env.push_back(std::move(entry));
}

// --- Conventional memory -----------------------------------------------------

uint16_t Dos::Allocate(uint16_t paragraphs, uint16_t& segment) {
  // A paragraph is 16 bytes: 0x100 paragraphs ask the arena for 4096 bytes.
  return impl_->arena.Allocate(uint32_t(paragraphs) * 16, segment);
}

uint16_t Dos::Release(uint16_t segment) { return impl_->arena.Release(segment); }

uint32_t Dos::LargestFreeBlock() const { return impl_->arena.LargestFreeBlock(); }

FarPtr Dos::GetMem(uint32_t bytes) {
  uint16_t segment = 0;
  if (impl_->arena.Allocate(bytes, segment) != doserr::kOk) return FarPtr{};
  return FarPtr{segment, 0};
}

void Dos::FreeMem(FarPtr block) {
  // GetMem hands out blocks at offset 0 only, so a null pointer or one into the middle of a block
  // is ignored.
  if (block.off == 0 && !block.IsNull()) impl_->arena.Release(block.seg);
}

FarPtr Dos::StaticBuffer(uint32_t bytes, uint32_t align) { return impl_->dataSegment.Take(bytes, align); }

// --- Programs ----------------------------------------------------------------

uint16_t Dos::Exec(std::string_view program, std::string_view params, int& exitCode) {
  exitCode = 0;
  DosName n;
  if (uint16_t err = impl_->ResolveFile(program, n)) return err;
  if (!n.exists) return doserr::kFileNotFound;
  if (n.isDirectory) return doserr::kAccessDenied;
  if (!n.isFile) return doserr::kFileNotFound;
  // Called only once the program is known to be a file. From here AfterExec follows even when the
  // start fails, so the host sees the two in pairs.
  if (host_) host_->BeforeExec();
  int signal = 0;
  uint16_t err = SpawnAndWait(n.hostPath, SplitParams(params),
                              ChildEnvironment(impl_->environment, impl_->hostEntries),
                              impl_->drives.CurrentHostDirectory(), exitCode, &signal);
  if (host_) host_->AfterExec();
  if (err == doserr::kOk) {
    // An exit code of 3 after a normal end is stored as 0x0003; an end by SIGINT puts 1 in the
    // high byte. When the program could not be started, the earlier value stays.
    const uint16_t howItEnded = signal == 0 ? 0 : signal == SIGINT ? 1 : 2;
    impl_->returnCode = uint16_t(howItEnded << 8 | (exitCode & 0xFF));
  }
  return err;
}

uint16_t Dos::ReturnCode() { return std::exchange(impl_->returnCode, uint16_t(0)); }

void Dos::Halt(int code) {
  // Cleared before the throw: if RunError(200) is followed by Halt(3) in an exit procedure, the
  // chain returns 3 and prints no report.
  impl_->runErrorPending = false;
  throw ProgramExit{code};
}

void Dos::RunError(int code) {
  impl_->runErrorPending = true;
  throw ProgramExit{code};
}

int Dos::RunExitChain(int code) {
  // Each procedure is taken off the chain before it runs, so one that ends
  // the program again only sets a new code and the rest of the chain runs.
  while (exitProc) {
    std::function<void()> proc = std::move(exitProc);
    // A moved-from std::function may still hold something, so it is emptied by hand. The loop goes
    // on only if the procedure installs another one, usually the one it had saved.
    exitProc = nullptr;
    try {
      proc();
    } catch (const ProgramExit& e) {
      code = e.code;
    }
  }
  // Looked at after the whole chain, so the report carries the final code, and the flag is cleared
  // so that it is printed once.
  if (impl_->runErrorPending) {
    impl_->runErrorPending = false;
    crt_.WriteLn("Runtime error " + std::to_string(code) + " at 0000:0000.");
  }
  return code;
}

}  // namespace knuffix::platform
