/*
 * Keeps host descriptors in a fixed table and presents them as DOS handles: a handle is the slot
 * number plus kFirstHandle, and a slot is free while its fd is negative. Opening takes the lowest
 * free slot and registers the file with the fault switch under the same number. Read and Write ask
 * that switch how much may move, transfer it in a loop and report back the bytes moved.
 */
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"

namespace knuffix::platform {
namespace {

uint16_t OpenError(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO: return doserr::kFileNotFound;  // ENXIO: a pipe without a reader, a device without its unit
    case ENOTDIR: return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE: return doserr::kTooManyOpenFiles;
    default: return doserr::kAccessDenied;  // EACCES, EROFS, EISDIR, EPERM ...
  }
}

}  // namespace

FileTable::~FileTable() {
  for (auto& f : files_)
    if (f.fd >= 0) ::close(f.fd);
}

FileTable::OpenFile* FileTable::Find(uint16_t handle) {
  // Accepts 5 to 24. The check comes before the subtraction, so a smaller handle cannot turn into
  // a wild index.
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxOpen) return nullptr;
  OpenFile& f = files_[handle - kFirstHandle];
  return f.fd >= 0 ? &f : nullptr;
}

uint16_t FileTable::Open(const std::string& hostPath, OpenMode mode, bool create, uint16_t& handle) {
  handle = 0;
  size_t slot = 0;
  while (slot < kMaxOpen && files_[slot].fd >= 0) ++slot;
  if (slot == kMaxOpen) return doserr::kTooManyOpenFiles;

  // Without O_NONBLOCK, open() of a pipe that took the file's place after
  // the name was resolved would wait for a writer for ever.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  bool canRead = true, canWrite = true;
  if (create) {
    // Creating ignores `mode`; the file can be both read and written.
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else if (mode == OpenMode::Read) {
    flags |= O_RDONLY;
    canWrite = false;
  } else if (mode == OpenMode::Write) {
    flags |= O_WRONLY;
    canRead = false;
  } else {
    flags |= O_RDWR;
  }
  int fd = ::open(hostPath.c_str(), flags, 0666);
  // The folder exists (the name was resolved), so a create that finds no
  // place for the file is refused, not missing.
  if (fd < 0) return create && errno == ENOENT ? doserr::kAccessDenied : OpenError(errno);
  struct stat st {};
  // The check is made on the open descriptor, not on the name, so it holds for the very thing that
  // was opened.
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int status = regular ? ::fcntl(fd, F_GETFL) : -1;
  // Anything but a regular file arrives here with -1 and is closed. For a regular file O_NONBLOCK
  // is removed again, and the other status flags are put back because F_SETFL sets them as a
  // whole.
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    // A pipe or device opened as an existing file looks missing to the program; a folder, or
    // something in the way of a create, is refused.
    return create || S_ISDIR(st.st_mode) ? doserr::kAccessDenied : doserr::kFileNotFound;
  }
  files_[slot] = OpenFile{fd, canRead, canWrite};
  faults_.Opened(slot, hostPath);
  handle = uint16_t(kFirstHandle + slot);
  return doserr::kOk;
}

uint16_t FileTable::OpenNew(const std::string& hostPath, const std::string& faultPath, uint16_t& handle,
                            bool& exists) {
  handle = 0;
  exists = false;
  size_t slot = 0;
  while (slot < kMaxOpen && files_[slot].fd >= 0) ++slot;
  if (slot == kMaxOpen) return doserr::kTooManyOpenFiles;
  // O_NONBLOCK is not needed, as O_EXCL keeps an existing pipe from being opened.
  int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    exists = errno == EEXIST;
    // Since the file is to be made here, ENOENT points to its folder and becomes path not found,
    // while Open reports it as access denied on a create.
    return errno == ENOENT || errno == ENOTDIR ? doserr::kPathNotFound : OpenError(errno);
  }
  files_[slot] = OpenFile{fd, true, true};
  // Faults are matched by the base name of `faultPath`, which may differ from the name on the
  // host.
  faults_.Opened(slot, faultPath);
  handle = uint16_t(kFirstHandle + slot);
  return doserr::kOk;
}

uint16_t FileTable::Read(uint16_t handle, void* dst, uint32_t count, uint32_t& done) {
  done = 0;
  OpenFile* f = Find(handle);
  if (!f) return doserr::kInvalidHandle;
  if (!f->canRead) return doserr::kAccessDenied;
  const size_t slot = handle - kFirstHandle;
  bool fails = false;
  const uint32_t allowed = faults_.ReadAllowance(slot, count, fails);
  auto* out = static_cast<uint8_t*>(dst);
  // The host may deliver fewer bytes than asked for, so the loop goes on until the allowance is
  // used up or the file ends.
  while (done < allowed) {
    ssize_t n = ::read(f->fd, out + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return doserr::kReadFault;
    if (n == 0) break;  // end of file: fewer bytes, no error
    done += uint32_t(n);
  }
  faults_.Moved(slot, done, false);
  // The fault shows only once the allowance is used up. If a file of 50 bytes has a fault after
  // 100 and 200 are wanted, the read ends at 50 without an error.
  return fails && done == allowed ? doserr::kReadFault : doserr::kOk;
}

uint16_t FileTable::Write(uint16_t handle, const void* src, uint32_t count, uint32_t& done) {
  done = 0;
  OpenFile* f = Find(handle);
  if (!f) return doserr::kInvalidHandle;
  if (!f->canWrite) return doserr::kAccessDenied;
  const size_t slot = handle - kFirstHandle;
  bool fails = false;
  const uint32_t allowed = faults_.WriteAllowance(slot, count, fails);
  const auto* in = static_cast<const uint8_t*>(src);
  // A coming fault is known before the first byte, yet the allowed part is still written, as on a
  // disk that fills up.
  uint16_t result = fails ? doserr::kWriteFault : doserr::kOk;
  while (done < allowed) {
    ssize_t n = ::write(f->fd, in + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written also counts as a fault; otherwise the loop could go on without progress.
    if (n <= 0) {
      result = doserr::kWriteFault;
      break;
    }
    done += uint32_t(n);
  }
  faults_.Moved(slot, done, true);
  return result;
}

uint16_t FileTable::Seek(uint16_t handle, int64_t offset, SeekOrigin origin, uint32_t& position) {
  position = 0;
  OpenFile* f = Find(handle);
  if (!f) return doserr::kInvalidHandle;
  off_t base = 0;
  if (origin == SeekOrigin::Current) {
    base = ::lseek(f->fd, 0, SEEK_CUR);
  } else if (origin == SeekOrigin::End) {
    struct stat st {};
    base = ::fstat(f->fd, &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) return doserr::kReadFault;
  // DOS positions are 32-bit; a target before the start or past 4 GB is refused.
  int64_t target = int64_t(base) + offset;
  if (target < 0 || target > int64_t(UINT32_MAX)) {
    // The file has not moved, and the caller gets the place where it still stands: from position
    // 10, a step of -20 is refused and reports 10.
    position = uint32_t(::lseek(f->fd, 0, SEEK_CUR));
    return doserr::kInvalidFunction;
  }
  // A target beyond the end is accepted and does not lengthen the file until something is written
  // there.
  if (::lseek(f->fd, off_t(target), SEEK_SET) < 0) return doserr::kReadFault;
  position = uint32_t(target);
  return doserr::kOk;
}

uint16_t FileTable::Size(uint16_t handle, uint32_t& size) {
  size = 0;
  OpenFile* f = Find(handle);
  if (!f) return doserr::kInvalidHandle;
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) return doserr::kReadFault;
  // A size that does not fit in 32 bits is reported as the largest value instead of being cut to
  // its low bits.
  size = st.st_size > off_t(UINT32_MAX) ? UINT32_MAX : uint32_t(st.st_size);
  return doserr::kOk;
}

// Resetting the entry frees the slot for the next open, and a second close of the same handle
// finds it invalid unless the slot has been taken again.
uint16_t FileTable::Close(uint16_t handle) {
  OpenFile* f = Find(handle);
  if (!f) return doserr::kInvalidHandle;
  ::close(f->fd);
  *f = OpenFile{};
  return doserr::kOk;
}

}  // namespace knuffix::platform
