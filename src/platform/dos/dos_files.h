// The DOS file handle table over host file descriptors: handles 5 and up
// (0 to 4 belong to the standard devices), at most 20 files open at once.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos_faults.h"

namespace knuffix::platform {

enum class OpenMode;
enum class SeekOrigin;

class FileTable {
 public:
  static constexpr uint16_t kFirstHandle = 5;
  static constexpr size_t kMaxOpen = 20;

  explicit FileTable(std::vector<FileFault> faults = {}) : faults_(std::move(faults)) {}
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // `create` makes the file or cuts it to length 0 and opens it read-write.
  uint16_t Open(const std::string& hostPath, OpenMode mode, bool create, uint16_t& handle);
  // A new file read-write, made only where nothing stands under the name,
  // not even a link (O_EXCL | O_NOFOLLOW); `exists` tells when something
  // did. The faults named for `faultPath` hit it.
  uint16_t OpenNew(const std::string& hostPath, const std::string& faultPath, uint16_t& handle, bool& exists);
  uint16_t Read(uint16_t handle, void* dst, uint32_t count, uint32_t& done);
  // A write that cannot place every byte (a full disk) is a write fault;
  // `done` tells how many bytes did reach the file.
  uint16_t Write(uint16_t handle, const void* src, uint32_t count, uint32_t& done);
  uint16_t Seek(uint16_t handle, int64_t offset, SeekOrigin origin, uint32_t& position);
  uint16_t Size(uint16_t handle, uint32_t& size);
  uint16_t Close(uint16_t handle);

  FaultSwitch& faults() { return faults_; }
  const FaultSwitch& faults() const { return faults_; }

 private:
  struct OpenFile {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
  };
  OpenFile* Find(uint16_t handle);

  std::array<OpenFile, kMaxOpen> files_{};
  FaultSwitch faults_;
};

}  // namespace knuffix::platform
